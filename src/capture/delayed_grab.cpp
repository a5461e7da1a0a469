#include "capture/delayed_grab.h"

#include <string>
#include <utility>

#include "display/display.h"
#include "runtime/form.h"
#include "runtime/label.h"
#include "runtime/screen.h"
#include "runtime/shape.h"

namespace tarnvel {

namespace {

constexpr float kCountdownWidth = 2400;  // twips
constexpr float kCountdownHeight = 600;
constexpr float kScreenMargin = 300;
constexpr runtime::Color kCountdownBack = 0x00303030;
constexpr runtime::Color kCountdownText = 0x00FFFFFF;

std::string CountdownText(int seconds) {
    return "Grab in " + std::to_string(seconds) + " s (Esc: cancel)";
}

}  // namespace

// The countdown: a borderless label at the screen's top-right corner, over
// everything, never taking the focus from the window the user means to grab.
class CountdownWindow : public runtime::Form {
public:
    explicit CountdownWindow(std::function<void()> cancel) : runtime::Form("CountdownWindow") {
        SetCaption("Tarnvel countdown");
        SetBorderStyle(runtime::FormBorderNone);
        SetShowInTaskbar(false);
        SetShowWithoutActivating(true);
        SetBackColor(kCountdownBack);
        SetClientSize(kCountdownWidth, kCountdownHeight);
        secondsLabel.Move(120, 150, kCountdownWidth - 240, kCountdownHeight - 300);
        secondsLabel.SetBackStyle(runtime::BackTransparent);
        secondsLabel.SetForeColor(kCountdownText);
        secondsLabel.SetAlignment(2);
        secondsLabel.OnClick = cancel;
        AddShortcut("Escape", cancel);
    }

    void ShowCounting(int seconds) {
        secondsLabel.SetCaption(CountdownText(seconds));
        if (Visible()) return;
        Move(runtime::Screen().Width() - kCountdownWidth - kScreenMargin, kScreenMargin);
        Show();
        display::SetWindowPos(hWnd(), display::HWND_TOPMOST, 0, 0, 0, 0,
                              display::SWP_SHOWWINDOW | display::SWP_NOACTIVATE | display::SWP_NOMOVE |
                                  display::SWP_NOSIZE);
        // No grab shows the countdown, whether or not our other windows are left out.
        display::SetWindowDisplayAffinity(hWnd(), display::WDA_EXCLUDEFROMCAPTURE);
    }

    runtime::Label& secondsLabel = Add<runtime::Label>("secondsLabel");
};

DelayedGrab::DelayedGrab() {
    timer_.SetInterval(1000);
    timer_.OnTimer = [this] { Tick(); };
}

DelayedGrab::~DelayedGrab() {
    timer_.SetEnabled(false);
    if (window_) window_->Unload();
}

void DelayedGrab::Start(int seconds, std::function<void()> grab) {
    Cancel();
    if (seconds <= 0) {
        grab();
        return;
    }
    grab_ = std::move(grab);
    secondsLeft_ = seconds;
    if (!window_) window_ = std::make_unique<CountdownWindow>([this] { Cancel(); });
    window_->ShowCounting(secondsLeft_);
    timer_.SetEnabled(true);
}

void DelayedGrab::Cancel() {
    timer_.SetEnabled(false);
    grab_ = nullptr;
    CloseCountdown();
}

void DelayedGrab::Tick() {
    if (--secondsLeft_ > 0) {
        if (window_) window_->ShowCounting(secondsLeft_);
        return;
    }
    timer_.SetEnabled(false);
    // Taken first: the grab may start another countdown.
    const std::function<void()> grab = std::exchange(grab_, nullptr);
    // The countdown stays up during the grab, left out of it, and goes after.
    struct Closer {
        DelayedGrab& owner;
        ~Closer() {
            if (!owner.Running()) owner.CloseCountdown();
        }
    } closer{*this};
    if (grab) grab();
}

void DelayedGrab::CloseCountdown() {
    // From the countdown's own click or key: it goes with the next turn of the loop.
    if (window_) runtime::DisposeLater(window_);
}

}  // namespace tarnvel
