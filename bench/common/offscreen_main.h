#pragma once
// The start of a bench program that draws a screen-sized scene of its own on
// the toolkit's offscreen platform: the toolkit made, the --screen=WIDTHxHEIGHT
// argument read, the program's own arguments handed to it, and the rest to
// Google Benchmark.

#include <QGuiApplication>

#include <functional>
#include <memory>
#include <vector>

#include "screen_size.h"

namespace tarnvel::bench {

class OffscreenMain {
public:
    // ownArgument sees every other argument first and says whether it took it.
    OffscreenMain(int argc, char** argv, const std::function<bool(const char*)>& ownArgument = {});
    ~OffscreenMain();
    OffscreenMain(const OffscreenMain&) = delete;
    OffscreenMain& operator=(const OffscreenMain&) = delete;

    FrameSize Size() const { return size_; }

private:
    int argc_;
    FrameSize size_;
    std::vector<char*> rest_;
    std::unique_ptr<QGuiApplication> application_;
};

}  // namespace tarnvel::bench
