#pragma once
// The start of a bench program whose boxes run on the toolkit's offscreen
// platform with a test desktop: registered benchmarks run, and it returns
// main's exit status.

namespace tarnvel::bench {

int RunOnTestDesktop(int argc, char** argv, int desktopWidth, int desktopHeight);

}  // namespace tarnvel::bench
