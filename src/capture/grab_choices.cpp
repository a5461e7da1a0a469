/*
 * Holds the choices in a function-local static, built with the header's defaults on first use;
 * callers change it through the returned reference.
 */
#include "capture/grab_choices.h"

namespace tarnvel {

GrabChoices& CurrentGrabChoices() {
    static GrabChoices choices;
    return choices;
}

}  // namespace tarnvel
