/*
 * Holds the options in a function-local static, built with the header's defaults on first use.
 */
#include "capture/grab_options.h"

namespace tarnvel {

GrabOptions& CurrentGrabOptions() {
    static GrabOptions options;
    return options;
}

}  // namespace tarnvel
