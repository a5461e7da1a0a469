#pragma once
// The toolkit for a run that shows no window, such as a grab straight to a
// file: the fonts that text on a bitmap is drawn in (PrintOnBitmap) and the
// event loop the desktop portal answers through. It opens no connection of
// its own to the display and makes no window, so it starts in a few
// milliseconds and works whatever toolkit platform or theme the environment
// names; like any run that shows no window, it starts no session bus.
// The display's scale is the one a window would have (the desktop's DPI and
// the scale asked of the toolkit), so text comes out at a window's size.
//
// One per process, made instead of an Application, before any text is drawn
// or the portal is asked.

#include <memory>

namespace runtime {

class WindowlessApplication {
public:
    WindowlessApplication();
    ~WindowlessApplication();
    WindowlessApplication(const WindowlessApplication&) = delete;
    WindowlessApplication& operator=(const WindowlessApplication&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace runtime
