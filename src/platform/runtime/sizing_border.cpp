/*
 * Puts a draggable ring over the edges of a form's client area and turns drags on it into new
 * window sizes. The ring is a child widget of the client, masked to its border, that watches the
 * client to keep its size and stay on top. A left press works out which edges are meant and first
 * offers the drag to the window system; if that declines, the widget remembers the starting
 * rectangle and later mouse moves resize the form through Form::Move.
 */
#include "runtime/sizing_border.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "runtime/detail/form_impl.h"
#include "runtime/detail/qt_support.h"
#include "runtime/display_scale.h"
#include "runtime/form.h"

namespace runtime {
namespace detail {
namespace {

// How far from a corner along the ring a press sizes both ways.
constexpr int kCornerReachAt96 = 12;
// The least distance between opposite edges. QRect's right() is left + width - 1, so a distance of
// 1 leaves a width of 2 pixels.
constexpr int kMinimumPixels = 1;

// The edges_, pressedAt_ and startOuter_ fields have meaning only while resizing_ is true;
// mousePressEvent sets them together for the ring's own resize.
class SizingBorderWidget : public QWidget {
public:
    SizingBorderWidget(runtime::Form& form, QWidget* client, int thickness)
        : QWidget(client), form_(form), thickness_(std::max(1, thickness)) {
        setObjectName(QStringLiteral("SizingBorder"));
        // Without tracking, moves arrive only while a button is held, and the cursor could not
        // change as the mouse passes over the ring.
        setMouseTracking(true);
        // The widget learns of the client's resizes and new children only through this filter.
        // FollowClient is then called directly to fit the size the client has already.
        client->installEventFilter(this);
        FollowClient();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget()) {
            if (event->type() == QEvent::Resize) FollowClient();
            // Controls made later would lie over the ring.
            if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ZOrderChange) raise();
        }
        // The client's events are only watched, never swallowed, so the client still handles them
        // itself.
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect all = rect();
        painter.fillRect(all, palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::Shadow));
        // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle, so it
        // is shrunk by 1 to keep them visible.
        painter.drawRect(all.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::Mid));
        // The inner line lies on the ring's innermost pixels: with a thickness of 4 and a width of
        // 100 it runs from x = 3 to x = 96.
        painter.drawRect(all.adjusted(thickness_ - 1, thickness_ - 1, -thickness_, -thickness_));
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!resizing_) {
            setCursor(CursorFor(EdgesAt(event->position().toPoint())));
            return;
        }
        // Measured from the press, not from the last move, so clamping and rounding do not add up.
        // Screen coordinates are needed because the ring itself shifts when the left or top edge
        // moves.
        ResizeBy(event->globalPosition().toPoint() - pressedAt_);
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const Qt::Edges edges = EdgesAt(event->position().toPoint());
        if (!edges) return;
        QWindow* native = window()->windowHandle();
        // The window manager's own resize where it offers one.
        if (native && native->startSystemResize(edges)) return;
        // Reached only when the system resize was not taken; otherwise resizing_ stays false and
        // mouseMoveEvent does not resize a second time.
        resizing_ = true;
        edges_ = edges;
        pressedAt_ = event->globalPosition().toPoint();
        startOuter_ = form_.Impl().OuterPixels();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) resizing_ = false;
    }

private:
    void FollowClient() {
        QWidget* client = parentWidget();
        setGeometry(client->rect());
        const QRegion outer(rect());
        const QRegion inner(rect().adjusted(thickness_, thickness_, -thickness_, -thickness_));
        // The mask cuts the middle out for painting and for the mouse alike, so the controls
        // inside stay visible and can be clicked. It must be made again at each size.
        setMask(outer.subtracted(inner));
        raise();
        show();
    }

    Qt::Edges EdgesAt(const QPoint& point) const {
        const QRect all = rect();
        Qt::Edges edges;
        // A third of the side at most, so that a stretch for one edge alone remains between the
        // corners: at 96 DPI a width of 200 gives a reach of 12, a width of 20 only 6. It is never
        // less than the thickness, or a press on the ring might match no edge.
        const int reachX = std::max(thickness_, std::min(cornerReach_, all.width() / 3));
        const int reachY = std::max(thickness_, std::min(cornerReach_, all.height() / 3));
        const bool onLeft = point.x() < thickness_, onRight = point.x() >= all.width() - thickness_;
        const bool onTop = point.y() < thickness_, onBottom = point.y() >= all.height() - thickness_;
        // The point must lie on the ring before the corner reach counts. With a thickness of 4 and
        // a reach of 12, (8, 2) means top and left, (50, 2) top alone, and (8, 8) nothing.
        if (!(onLeft || onRight || onTop || onBottom)) return edges;
        if (point.x() < reachX) edges |= Qt::LeftEdge;
        if (point.x() >= all.width() - reachX) edges |= Qt::RightEdge;
        if (point.y() < reachY) edges |= Qt::TopEdge;
        if (point.y() >= all.height() - reachY) edges |= Qt::BottomEdge;
        return edges;
    }

    static QCursor CursorFor(Qt::Edges edges) {
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        if (horizontal && vertical) {
            // Top-left has both edges and bottom-right has neither, so equal answers mean the
            // diagonal that falls to the right.
            const bool falling = bool(edges & Qt::LeftEdge) == bool(edges & Qt::TopEdge);
            return QCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        }
        if (horizontal) return QCursor(Qt::SizeHorCursor);
        if (vertical) return QCursor(Qt::SizeVerCursor);
        return QCursor(Qt::ArrowCursor);
    }

    // Our own resize, for a display without a window manager that does it.
    void ResizeBy(const QPoint& moved) {
        QRect outer = startOuter_;
        // Each edge moves alone and stops short of the opposite one, which stays put. With left
        // 100 and right 299, a drag of +250 gives min(350, 298) = 298.
        if (edges_ & Qt::LeftEdge) outer.setLeft(std::min(outer.left() + moved.x(), outer.right() - kMinimumPixels));
        if (edges_ & Qt::RightEdge) outer.setRight(std::max(outer.right() + moved.x(), outer.left() + kMinimumPixels));
        if (edges_ & Qt::TopEdge) outer.setTop(std::min(outer.top() + moved.y(), outer.bottom() - kMinimumPixels));
        if (edges_ & Qt::BottomEdge) {
            outer.setBottom(std::max(outer.bottom() + moved.y(), outer.top() + kMinimumPixels));
        }
        // The rectangle is in pixels while Form::Move is given twips, so each axis is converted
        // with its own factor.
        const double twipsX = TwipsPerPixelX(), twipsY = TwipsPerPixelY();
        form_.Move(static_cast<float>(outer.left() * twipsX), static_cast<float>(outer.top() * twipsY),
                   static_cast<float>(outer.width() * twipsX), static_cast<float>(outer.height() * twipsY));
    }

    runtime::Form& form_;
    int thickness_;
    int cornerReach_ = CurrentDisplayScale().ScaledFrom96(kCornerReachAt96);
    bool resizing_ = false;
    Qt::Edges edges_;
    QPoint pressedAt_;
    QRect startOuter_;
};

}  // namespace
}  // namespace detail

void AddSizingBorder(Form& form, int32_t pixels) {
    QWidget* client = form.Impl().client;
    // The ring is recognised by the object name its constructor sets; the two strings must stay
    // equal. A second call leaves the first ring's thickness as it is. The client, as Qt parent,
    // owns and deletes the ring.
    if (client->findChild<QWidget*>(QStringLiteral("SizingBorder"), Qt::FindDirectChildrenOnly)) return;
    // The thickness is for 96 DPI; the ring grows with the DPI like the rest of the frame.
    new detail::SizingBorderWidget(form, client, CurrentDisplayScale().ScaledFrom96(pixels));
}

}  // namespace runtime
