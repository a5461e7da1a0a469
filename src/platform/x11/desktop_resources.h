#pragma once
// What the desktop says in the X resources (the root window's
// RESOURCE_MANAGER, as xrdb sets it).

#include <string>

#include "x11/connection.h"

namespace x11 {

// The DPI the desktop asks programs to draw at (Xft.dpi); 0 when none is set.
double ResourceDotsPerInch(const Connection& connection);

// The same, read from the text of a resource database (one "name: value" a line).
double DotsPerInchFromResources(const std::string& resources);

}  // namespace x11
