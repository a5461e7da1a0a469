#include "runtime/detail/display_request_records.h"

#include <QGuiApplication>
#include <QTimer>

#include <memory>

// Last: its macros would clash with the toolkit's names.
#include <X11/Xlib.h>

namespace runtime::detail {

namespace {

// Often enough that the records stay a handful, seldom enough that an idle
// program does not notice.
constexpr int kRetireEveryMs = 1000;

class DisplayRequestRetirer {
public:
    explicit DisplayRequestRetirer(Display* display) : display_(display), retiredUpTo_(XNextRequest(display)) {
        timer_.setTimerType(Qt::VeryCoarseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { RetireIfSent(); });
        timer_.start(kRetireEveryMs);
    }

private:
    // A round trip only when Xlib has sent something since the last one; the
    // reply to it retires every record before it.
    void RetireIfSent() {
        if (XNextRequest(display_) == retiredUpTo_) return;
        XSync(display_, False);
        retiredUpTo_ = XNextRequest(display_);
    }

    Display* display_;
    unsigned long retiredUpTo_;
    QTimer timer_;
};

std::unique_ptr<DisplayRequestRetirer>& Retirer() {
    static std::unique_ptr<DisplayRequestRetirer> retirer;
    return retirer;
}

}  // namespace

void StartRetiringDisplayRequests() {
    if (Retirer()) return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display()) return;
    Retirer() = std::make_unique<DisplayRequestRetirer>(x11->display());
}

void StopRetiringDisplayRequests() { Retirer().reset(); }

}  // namespace runtime::detail
