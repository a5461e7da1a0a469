/*
 * Draws a straight line between two points given in twips, in a widget just large enough for it.
 * The two points are the real state: after a change PlaceWidget derives from them the bounding box
 * in left, top, width and height, and the widget's place in pixels. Painting goes back to the
 * points, because the box no longer tells which way the line slants. Colour, width and style take
 * the same path, which also repaints.
 */
#include "runtime/line.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "numbers/runtime_error.h"
#include "runtime/container.h"
#include "runtime/detail/control_impl.h"
#include "runtime/detail/qt_support.h"
#include "runtime/shape.h"

namespace runtime {

class Line::Impl : public detail::ControlImpl {
public:
    Impl(Container& parent, std::string name);
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Color borderColor = SystemColorWindowText;
    int16_t borderWidth = 1;
    int16_t borderStyle = BorderSolid;

    // The widget covers the line's bounding box and the pen around it.
    int Margin() const { return borderWidth; }
    void PlaceWidget() override {
        left = std::min(x1, x2);
        top = std::min(y1, y2);
        width = std::abs(x2 - x1);
        height = std::abs(y2 - y1);
        QWidget* widget = Widget();
        // The box in twips is already up to date here, so it can be read even without a widget.
        if (!widget) return;
        const int margin = Margin();
        // Each end is turned into pixels by itself, exactly as paintEvent does it. Converting the
        // width instead could round differently and put the line a pixel off its widget.
        const int leftPixel = std::min(detail::PixelsX(x1), detail::PixelsX(x2));
        const int topPixel = std::min(detail::PixelsY(y1), detail::PixelsY(y2));
        const int rightPixel = std::max(detail::PixelsX(x1), detail::PixelsX(x2));
        const int bottomPixel = std::max(detail::PixelsY(y1), detail::PixelsY(y2));
        // Ends at pixels 10 and 50 with a border width of 2 give left 8 and width 40 + 4 + 1 = 45,
        // that is pixels 8 to 52. The 1 is there because both end pixels count; the margin keeps a
        // level or upright line from having an empty widget.
        widget->setGeometry(leftPixel - margin, topPixel - margin, rightPixel - leftPixel + 2 * margin + 1,
                            bottomPixel - topPixel + 2 * margin + 1);
        widget->update();
    }
    // The first point stays and the second moves, on the side where it already was: with x1 = 100
    // and x2 = 40, a new width of 90 gives x2 = 10. Equal coordinates count as running right or
    // down.
    void ResizeTo(float newWidth, float newHeight) override {
        x2 = x1 + (x2 >= x1 ? newWidth : -newWidth);
        y2 = y1 + (y2 >= y1 ? newHeight : -newHeight);
        PlaceWidget();
    }
};

namespace {

class LineWidget : public QWidget {
public:
    LineWidget(Line::Impl& line, QWidget* parent) : QWidget(parent), line_(line) {
        // The box of a slanting line covers far more than the line, so mouse events must pass
        // through to what lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (line_.borderStyle == BorderTransparent) return;
        QPainter painter(this);
        const QPoint origin = pos();
        // The points are in the container's pixels, the painter in the widget's. For ends at 10
        // and 50 and a widget placed at 8, the line runs from 2 to 42.
        const QPointF from(detail::PixelsX(line_.x1) - origin.x(), detail::PixelsY(line_.y1) - origin.y());
        const QPointF to(detail::PixelsX(line_.x2) - origin.x(), detail::PixelsY(line_.y2) - origin.y());
        // A border code that none of the tests below names is drawn solid.
        Qt::PenStyle style = Qt::SolidLine;
        if (line_.borderStyle == BorderDash) style = Qt::DashLine;
        if (line_.borderStyle == BorderDot) style = Qt::DotLine;
        if (line_.borderStyle == 4) style = Qt::DashDotLine;
        if (line_.borderStyle == 5) style = Qt::DashDotDotLine;
        const int width = std::max<int>(1, line_.borderWidth);
        // Flat caps end the stroke at the points themselves; square ones would add half the pen's
        // width at each end.
        QPen pen(detail::ToQColor(line_.borderColor), width, style, Qt::FlatCap);
        painter.setPen(pen);
        // A one-pixel pen covers the pixels from the start to the end; a wider
        // one lies to the right of / below a straight line.
        const QPointF shift(width / 2.0, width / 2.0);
        painter.drawLine(from + shift, to + shift);
    }

private:
    Line::Impl& line_;
};

}  // namespace

Line::Impl::Impl(Container& parent, std::string name) : ControlImpl(parent, std::move(name)) {
    AttachWidget(new LineWidget(*this, &ParentWidget()));
}

Line::Line(Container& parent, std::string name) : Control(std::make_unique<Impl>(parent, std::move(name))) {}

Line::Impl& Line::Stroke() const { return static_cast<Impl&>(Control::Impl()); }

float Line::X1() const { return Stroke().x1; }
void Line::SetX1(float twips) {
    Stroke().x1 = twips;
    Stroke().PlaceWidget();
}
float Line::Y1() const { return Stroke().y1; }
void Line::SetY1(float twips) {
    Stroke().y1 = twips;
    Stroke().PlaceWidget();
}
float Line::X2() const { return Stroke().x2; }
void Line::SetX2(float twips) {
    Stroke().x2 = twips;
    Stroke().PlaceWidget();
}
float Line::Y2() const { return Stroke().y2; }
void Line::SetY2(float twips) {
    Stroke().y2 = twips;
    Stroke().PlaceWidget();
}
Color Line::BorderColor() const { return Stroke().borderColor; }
void Line::SetBorderColor(Color color) {
    Stroke().borderColor = color;
    Stroke().PlaceWidget();
}
int16_t Line::BorderWidth() const { return Stroke().borderWidth; }
void Line::SetBorderWidth(int16_t pixels) {
    // Margin() is this width, so at least 1 also keeps room around the line in its widget.
    if (pixels < 1) throw platform::RuntimeError::InvalidPropertyValue();
    Stroke().borderWidth = pixels;
    Stroke().PlaceWidget();
}
int16_t Line::BorderStyle() const { return Stroke().borderStyle; }
void Line::SetBorderStyle(int16_t style) {
    if (style < 0 || style > 6) throw platform::RuntimeError::InvalidPropertyValue();
    Stroke().borderStyle = style;
    Stroke().PlaceWidget();
}

}  // namespace runtime
