#pragma once
// FILETIME ticks and POSIX times, both ways.

#include <sys/stat.h>

#include <ctime>

#include "kernel/kernel.h"

namespace kernel {

FILETIME ToFileTime(const timespec& time);
timespec ToTimespec(FILETIME time);

}  // namespace kernel
