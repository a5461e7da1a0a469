#pragma once
// An Xvfb of the test's own on a free display number. Another run may take a
// number between the check that it is free and our start; its server then
// answers there in ours' place, and ours exits. So a display counts as ours
// only once the server's lock file names our own server.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "outside_programs.h"

namespace e2etest {

struct PrivateXvfb {
    std::unique_ptr<BackgroundProgram> server;
    std::string display;  // ":N"
};

// Xvfb :N followed by the arguments, on the first number from first to last
// that our server holds and answers on; none when no number became ours.
std::optional<PrivateXvfb> StartPrivateXvfb(int first, int last, const std::vector<std::string>& arguments);

}  // namespace e2etest
