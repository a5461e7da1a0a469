/*
 * Keeps the look of a shape control and paints it with Qt. The public setters check a value, store
 * it in Shape::Impl and ask for a repaint; ShapeWidget holds a reference to that same Impl and
 * reads the fields afresh at each paint, so there is no second copy to keep in step. The numeric
 * styles are turned into Qt brushes and pens only while painting.
 */
#include "runtime/shape.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "numbers/runtime_error.h"
#include "runtime/container.h"
#include "runtime/detail/control_impl.h"
#include "runtime/detail/qt_support.h"

namespace runtime {

// The state shared by the public Shape methods, which write it, and ShapeWidget, which reads it.
// The initial values are the defaults a new shape shows.
class Shape::Impl : public detail::ControlImpl {
public:
    Impl(Container& parent, std::string name);
    // Only schedules a paint, so several properties set in a row normally cost one repaint.
    // Without a widget the value is still stored and nothing else happens.
    void Update() {
        if (QWidget* widget = Widget()) widget->update();
    }
    int16_t shape = ShapeRectangle;
    int16_t borderStyle = BorderSolid;
    Color borderColor = SystemColorWindowText;
    int16_t borderWidth = 1;
    int16_t backStyle = BackTransparent;
    Color backColor = SystemColorWindowBackground;
    int16_t fillStyle = FillTransparent;
    Color fillColor = 0;
};

namespace {

// FillTransparent has no case of its own: it falls to the default, and NoBrush tells paintEvent to
// skip the fill.
Qt::BrushStyle HatchFor(int16_t fillStyle) {
    switch (fillStyle) {
        case FillSolid: return Qt::SolidPattern;
        case 2: return Qt::HorPattern;
        case 3: return Qt::VerPattern;
        case 4: return Qt::BDiagPattern;   // upward diagonal
        case 5: return Qt::FDiagPattern;   // downward diagonal
        case 6: return Qt::CrossPattern;
        case FillDiagonalCross: return Qt::DiagCrossPattern;
        default: return Qt::NoBrush;
    }
}

Qt::PenStyle PenFor(int16_t borderStyle) {
    switch (borderStyle) {
        // Both solid styles draw alike, because paintEvent puts the pen inside the figure for
        // every style.
        case BorderSolid: case BorderInsideSolid: return Qt::SolidLine;
        case BorderDash: return Qt::DashLine;
        case BorderDot: return Qt::DotLine;
        case 4: return Qt::DashDotLine;
        case 5: return Qt::DashDotDotLine;
        default: return Qt::NoPen;
    }
}

// Drawn only; the mouse goes to whatever lies below.
class ShapeWidget : public QWidget {
public:
    ShapeWidget(Shape::Impl& shape, QWidget* parent) : QWidget(parent), shape_(shape) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // A transparent border counts as width 0, so the figure then reaches the widget's edges.
        // The explicit <int> is needed because the literal is an int and borderWidth an int16_t.
        const int pen = shape_.borderStyle == BorderTransparent ? 0 : std::max<int>(1, shape_.borderWidth);
        QRectF figure(rect());
        const bool square = shape_.shape == ShapeSquare || shape_.shape == ShapeCircle ||
                            shape_.shape == ShapeRoundedSquare;
        if (square) {
            // The square kinds take the shorter side and sit in the middle: a widget of 120 by 80
            // gives a side of 80 at x = 60 - 40 = 20 and y = 0.
            const double side = std::min(figure.width(), figure.height());
            figure = QRectF(figure.center().x() - side / 2, figure.center().y() - side / 2, side, side);
        }
        // The pen lies inside the figure: half its width in from the edge.
        const QRectF outline = figure.adjusted(pen / 2.0, pen / 2.0, -pen / 2.0, -pen / 2.0);
        QPainterPath path;
        // Corners are rounded by a sixth of the shorter side, about 13.3 for a height of 80. It is
        // measured on the figure, not the outline, so a thicker pen does not change the radius.
        const double radius = std::min(figure.width(), figure.height()) / 6.0;
        switch (shape_.shape) {
            case ShapeOval: case ShapeCircle: path.addEllipse(outline); break;
            case ShapeRoundedRectangle: case ShapeRoundedSquare: path.addRoundedRect(outline, radius, radius); break;
            // Rectangle and square both end here, as the square was already cut to equal sides
            // above.
            default: path.addRect(outline); break;
        }
        // The order matters: background, then fill, then border. A hatch brush paints only its
        // lines, so an opaque background shows between them, and the border must come last to stay
        // on top of both.
        if (shape_.backStyle == BackOpaque) painter.fillPath(path, detail::ToQColor(shape_.backColor));
        const Qt::BrushStyle fill = HatchFor(shape_.fillStyle);
        if (fill != Qt::NoBrush) painter.fillPath(path, QBrush(detail::ToQColor(shape_.fillColor), fill));
        if (pen > 0) {
            // The miter join keeps the corners of rectangles sharp where Qt's default join would
            // bevel them.
            QPen stroke(detail::ToQColor(shape_.borderColor), pen, PenFor(shape_.borderStyle), Qt::SquareCap,
                        Qt::MiterJoin);
            painter.strokePath(path, stroke);
        }
    }

private:
    Shape::Impl& shape_;
};

}  // namespace

Shape::Impl::Impl(Container& parent, std::string name) : ControlImpl(parent, std::move(name)) {
    width = 1215;
    height = 1215;
    // The fields have their initial values before this body runs, so the widget may hold a
    // reference to this object from the start. That reference must stay valid for as long as the
    // widget can paint.
    AttachWidget(new ShapeWidget(*this, &ParentWidget()));
}

Shape::Shape(Container& parent, std::string name) : Control(std::make_unique<Impl>(parent, std::move(name))) {}

// The cast needs no check at run time because the constructor above hands Control a Shape::Impl.
Shape::Impl& Shape::Figure() const { return static_cast<Impl&>(Control::Impl()); }

int16_t Shape::ShapeKind() const { return Figure().shape; }
void Shape::SetShape(int16_t shape) {
    // The check comes before the store, so a refused value leaves both the property and the
    // picture as they were. The setters below keep to the same order. The range relies on the
    // shape constants running without gaps from 0 to 5.
    if (shape < ShapeRectangle || shape > ShapeRoundedSquare) throw platform::RuntimeError::InvalidPropertyValue();
    Figure().shape = shape;
    Figure().Update();
}
int16_t Shape::BorderStyle() const { return Figure().borderStyle; }
void Shape::SetBorderStyle(int16_t style) {
    // 4 and 5 have no named constant but are accepted, and PenFor draws them as dash-dot and
    // dash-dot-dot.
    if (style < 0 || style > 6) throw platform::RuntimeError::InvalidPropertyValue();
    Figure().borderStyle = style;
    Figure().Update();
}
Color Shape::BorderColor() const { return Figure().borderColor; }
void Shape::SetBorderColor(Color color) {
    Figure().borderColor = color;
    Figure().Update();
}
int16_t Shape::BorderWidth() const { return Figure().borderWidth; }
void Shape::SetBorderWidth(int16_t pixels) {
    // Zero is refused; a shape without a border is asked for with BorderTransparent instead.
    if (pixels < 1) throw platform::RuntimeError::InvalidPropertyValue();
    Figure().borderWidth = pixels;
    Figure().Update();
}
int16_t Shape::BackStyle() const { return Figure().backStyle; }
void Shape::SetBackStyle(int16_t style) {
    if (style != BackTransparent && style != BackOpaque) throw platform::RuntimeError::InvalidPropertyValue();
    Figure().backStyle = style;
    Figure().Update();
}
Color Shape::BackColor() const { return Figure().backColor; }
void Shape::SetBackColor(Color color) {
    Figure().backColor = color;
    Figure().Update();
}
int16_t Shape::FillStyle() const { return Figure().fillStyle; }
void Shape::SetFillStyle(int16_t style) {
    // Must match the cases of HatchFor: a new style needs a case there as well as a wider range
    // here, or it would be drawn as transparent.
    if (style < 0 || style > 7) throw platform::RuntimeError::InvalidPropertyValue();
    Figure().fillStyle = style;
    Figure().Update();
}
Color Shape::FillColor() const { return Figure().fillColor; }
void Shape::SetFillColor(Color color) {
    Figure().fillColor = color;
    Figure().Update();
}

}  // namespace runtime
