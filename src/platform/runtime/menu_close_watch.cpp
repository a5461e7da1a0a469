/*
 * Notices when a menu is about to close and tells the display layer, while the popup is still
 * shown, which window it is and where the highlight of the item that opened it lies. The watch is
 * a child of its menu and dies with it, so the caller has nothing to keep or release.
 */
#include "runtime/detail/menu_close_watch.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <cmath>

#include "display/display.h"

namespace runtime::detail {

namespace {

// Where the opener's highlight is on the screen, in device pixels; empty when not shown.
display::RECT OpenerArea(const QAction& opener) {
    auto* shownIn = qobject_cast<QWidget*>(opener.parent());
    if (!shownIn || !shownIn->isVisible()) return {};
    // Stays empty for a parent that is neither a menu bar nor a menu.
    QRect area;
    if (auto* bar = qobject_cast<QMenuBar*>(shownIn)) {
        area = bar->actionGeometry(const_cast<QAction*>(&opener));
    } else if (auto* menu = qobject_cast<QMenu*>(shownIn)) {
        area = menu->actionGeometry(const_cast<QAction*>(&opener));
    }
    if (area.isEmpty()) return {};
    const QPoint topLeft = shownIn->mapToGlobal(area.topLeft());
    const qreal ratio = shownIn->devicePixelRatioF();
    // Each edge is rounded from its own position. At a ratio of 1.5, left 101 and width 51 give
    // 152 and 228; adding the rounded width of 77 to 152 would end at 229.
    const auto device = [ratio](int logical) { return static_cast<int32_t>(std::lround(logical * ratio)); };
    return {device(topLeft.x()), device(topLeft.y()), device(topLeft.x() + area.width()),
            device(topLeft.y() + area.height())};
}

class MenuCloseWatch : public QObject {
public:
    MenuCloseWatch(QMenu& menu, QAction& opener) : QObject(&menu), menu_(&menu), opener_(&opener) {
        menu.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The close event comes before the menu is hidden, so its window can still be named.
        // Returning false lets the menu handle the event as usual.
        if (watched == menu_ && event->type() == QEvent::Close) Tell();
        return false;
    }

private:
    void Tell() {
        // A menu that is not on the screen has no popup to report.
        if (!menu_->isVisible() || !menu_->testAttribute(Qt::WA_WState_Created)) return;
        const auto popup = display::HWND(static_cast<uint32_t>(menu_->internalWinId()));
        if (!popup) return;
        // The opener may have been deleted while its menu lives on; the area is then empty.
        display::PopupClosing(popup, opener_ ? OpenerArea(*opener_) : display::RECT{});
        // The chosen item's command runs before the loop is back.
        QTimer::singleShot(0, [] { display::ForgetClosingPopups(); });
    }

    QPointer<QMenu> menu_;
    QPointer<QAction> opener_;
};

}  // namespace

void WatchMenuClosing(QMenu& menu, QAction& opener) { new MenuCloseWatch(menu, opener); }

}  // namespace runtime::detail
