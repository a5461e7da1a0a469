#include "runtime/detail/kept_placement.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>

#include <algorithm>
#include <optional>

#include "runtime/display_scale.h"

namespace runtime::detail {
namespace {

struct KeptPlace {
    QRect inside;    // the window's inside on the screen
    QRect outside;   // with the window manager's frame round it, as it was when kept
};

// The window's place as the placement holds it: where the toolkit puts it
// when it restores the placement, before it moves a lost window back into
// view (a window that needs that is no placement to keep). Its normal place
// when it was kept maximized or full screen.
std::optional<KeptPlace> PlaceIn(const QByteArray& placement) {
    constexpr quint32 kMagic = 0x1D9D0CB;
    QDataStream stream(placement);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    QRect frame, normal, inside;
    qint32 screenNumber = 0, screenWidth = 0;
    quint8 maximized = 0, fullScreen = 0;
    stream >> magic >> major >> minor;
    if (magic != kMagic || major < 1 || major > 3) return std::nullopt;
    stream >> frame >> normal >> screenNumber >> maximized >> fullScreen;
    if (major > 1) stream >> screenWidth;
    if (major > 2) stream >> inside;
    if (stream.status() != QDataStream::Ok) return std::nullopt;
    if (major < 3) inside = normal;
    // The frame's edges as they were round the window then; none where the
    // frame did not reach round it.
    const QMargins edges(std::max(0, inside.left() - frame.left()), std::max(0, inside.top() - frame.top()),
                         std::max(0, frame.right() - inside.right()), std::max(0, frame.bottom() - inside.bottom()));
    const QRect placed = maximized || fullScreen ? normal : inside;
    return KeptPlace{placed, placed.marginsAdded(edges)};
}

}  // namespace

bool PlacementFitsAMonitor(const QByteArray& placement) {
    const std::optional<KeptPlace> place = PlaceIn(placement);
    if (!place) return false;
    const DisplayScale& scale = CurrentDisplayScale();
    if (place->inside.width() < scale.ScaledFrom96(kSmallestPlacedWidthAt96) ||
        place->inside.height() < scale.ScaledFrom96(kSmallestPlacedHeightAt96))
        return false;
    for (const QScreen* monitor : QGuiApplication::screens())
        if (monitor->geometry().contains(place->outside)) return true;
    return false;
}

}  // namespace runtime::detail
