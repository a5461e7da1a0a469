#pragma once
// The random generator: a standard engine seeded from the clock (in the build
// that runs the tests, from TARNVEL_TEST_RANDOM_SEED when that is set).

namespace runtime {

void Randomize();  // seeds from the clock, or the test build's fixed seed
float Rnd();       // the next number, 0 <= r < 1

}  // namespace runtime
