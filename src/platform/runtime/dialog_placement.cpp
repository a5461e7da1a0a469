#include "runtime/detail/dialog_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "runtime/detail/form_impl.h"
#include "runtime/form.h"

namespace runtime::detail {

QWidget* MainFormWindow() {
    for (runtime::Form* form : LoadedFormList()) {
        QWidget* window = form->Impl().window;
        if (window && window->isVisible() && !window->isMinimized()) return window;
    }
    return nullptr;
}

void PlaceOverMainWindow(QWidget& dialog) {
    QWidget* main = MainFormWindow();
    if (!main || &dialog == main) return;
    const QRect owner = main->frameGeometry();
    // The window manager's frame goes round the dialog too: the main window's is the best guess.
    const QMargins frame(main->geometry().left() - owner.left(), main->geometry().top() - owner.top(),
                         owner.right() - main->geometry().right(), owner.bottom() - main->geometry().bottom());
    const QSize outer = dialog.size().grownBy(frame);
    const QScreen* screen = QGuiApplication::screenAt(owner.center());
    if (!screen) screen = main->screen();
    const QRect monitor = screen ? screen->availableGeometry() : owner;

    QPoint topLeft = owner.center() - QPoint(outer.width() / 2, outer.height() / 2);
    // Wholly on the monitor where it fits; its top-left corner on it where it does not.
    topLeft.setX(std::max(monitor.left(), std::min(topLeft.x(), monitor.right() + 1 - outer.width())));
    topLeft.setY(std::max(monitor.top(), std::min(topLeft.y(), monitor.bottom() + 1 - outer.height())));
    // Qt's move places the frame's corner for a top-level window.
    dialog.move(topLeft);
}

}  // namespace runtime::detail
