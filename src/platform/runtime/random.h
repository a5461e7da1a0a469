#pragma once
// The random generator: a standard engine seeded from the clock.

namespace runtime {

void Randomize();  // seeds from the clock
float Rnd();       // the next number, 0 <= r < 1

}  // namespace runtime
