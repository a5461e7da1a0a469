#include "capture/grab_choices.h"

namespace tarnvel {
namespace {

GrabChoices& Choices() {
    static GrabChoices choices;
    return choices;
}

}  // namespace

const GrabChoices& CurrentGrabChoices() { return Choices(); }
void SetGrabChoices(const GrabChoices& choices) { Choices() = choices; }

}  // namespace tarnvel
