#pragma once
// Why a grab gave no picture, as the error the grab raises (the sentence and
// its cause), and how the window tells it.

#include <cstdint>
#include <exception>
#include <string>

#include "numbers/runtime_error.h"

namespace tarnvel {

// The sentence of a grab that failed for a reason with no sentence of its own.
extern const char kCouldNotGrab[];

// The desktop does not let us read the screen, in its own words.
platform::RuntimeError ScreenRefused(const std::string& reason);
// No memory for a picture of this many pixels.
platform::RuntimeError NoMemoryForGrab(int32_t width, int32_t height);
// The display gave no pixels, and no reason.
platform::RuntimeError ScreenNotRead();
// An area of no pixel.
platform::RuntimeError NothingToGrab();

// A message box over the window: the sentence, and its cause below it. A
// failure with no sentence of its own (the view had no room) is a grab that
// could not be made.
void ShowGrabFailure(const std::exception& failure);

}  // namespace tarnvel
