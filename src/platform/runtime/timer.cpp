#include "runtime/timer.h"

#include <QObject>
#include <QTimer>

namespace runtime {

struct Timer::Impl {
    QTimer timer;
};

Timer::Timer() : impl_(std::make_unique<Impl>()) {
    QObject::connect(&impl_->timer, &QTimer::timeout, [this] {
        // A handler may stop or destroy the timer; a copy keeps the call whole.
        const std::function<void()> handler = OnTimer;
        if (handler) handler();
    });
}

Timer::~Timer() = default;

int32_t Timer::Interval() const { return impl_->timer.interval(); }
void Timer::SetInterval(int32_t milliseconds) { impl_->timer.setInterval(milliseconds < 0 ? 0 : milliseconds); }
bool Timer::Enabled() const { return impl_->timer.isActive(); }

void Timer::SetEnabled(bool on) {
    if (on) {
        impl_->timer.start();
    } else {
        impl_->timer.stop();
    }
}

}  // namespace runtime
