#pragma once
// Turning pixels held in memory: the exact quarter turns, done in tiles so
// both sides stay in cache, and a turn by any other angle about the centres.
//
// Both buffers hold 32-bit pixels (Bgrx32) and must not overlap. Pixels of
// the destination that no source pixel maps to are left as they are.

#include <cstdint>
#include <vector>

#include "gdi/gdi.h"

namespace tarnvel {

enum class QuarterTurn {
    Clockwise,      // result (x, y) = source (y, H - 1 - x)
    Anticlockwise,  // result (x, y) = source (W - 1 - y, x)
};

// The result is H wide and W high; a destination of another size receives
// the part of the turned picture that falls inside it.
void TurnQuarter(const gdi::PixelBuffer& source, const gdi::PixelBuffer& destination, QuarterTurn direction);

// How a tile is turned: in 4 x 4 blocks in SSE2 registers where the build
// targets SSE2, or pixel by pixel on any processor. Both give the same pixels.
enum class TurnKernel { Plain, Sse2Blocks };
// The twins this build has; TurnQuarter uses the first (the plain one when
// the build asked for plain code).
std::vector<TurnKernel> BuiltTurnKernels();
void TurnQuarter(const gdi::PixelBuffer& source, const gdi::PixelBuffer& destination, QuarterTurn direction,
                 TurnKernel kernel);

// The destination pixel at offset (u, v) from its centre takes the source
// pixel at the source's centre plus (u, v) turned by radians (the nearest
// one, halves to even): on screen, with y growing down, the picture turns by
// -radians. Destination pixels whose source lies outside stay as they are.
void TurnAboutCentre(const gdi::PixelBuffer& source, const gdi::PixelBuffer& destination, double radians);

}  // namespace tarnvel
