/*
 * Shows an icon either from vectors or from pixels. Setting the path loads it at once into one of
 * two holders, the SVG renderer or the raster image, and asks for a repaint; painting uses
 * whichever is filled and draws nothing when neither is. The widget has no picture state of its
 * own but reads the control's fields through a reference at each paint.
 */
#include "runtime/image.h"

#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

#include "runtime/container.h"
#include "runtime/detail/control_impl.h"
#include "runtime/detail/qt_support.h"
#include "runtime/display_scale.h"

namespace runtime {

class Image::Impl : public detail::ControlImpl {
public:
    Impl(Container& parent, std::string name);
    void Load();

    std::string path;
    bool stretch = false;
    std::unique_ptr<QSvgRenderer> vector;  // a scalable icon
    QImage raster;                         // any other icon
};

namespace {

class ImageWidget : public detail::ControlWidget {
public:
    ImageWidget(Image::Impl& image, QWidget* parent) : ControlWidget(image, parent), image_(image) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (image_.vector) {
            // Drawn from the vectors at the size it is shown, so sharp at any DPI: an
            // icon's own size is in CSS pixels, 96 to the inch.
            const double scale = CurrentDisplayScale().DotsPerInch() / 96.0;
            // At 120 dots per inch the scale is 1.25, so an icon declared 16 x 16 is drawn 20 x
            // 20.
            const QSizeF natural = QSizeF(image_.vector->defaultSize()) * scale;
            image_.vector->render(&painter, image_.stretch ? QRectF(rect()) : QRectF(QPointF(0, 0), natural));
        } else if (!image_.raster.isNull()) {
            if (image_.stretch) {
                // Scaled to the whole rectangle without keeping the icon's proportions.
                painter.drawImage(rect(), image_.raster);
            } else {
                painter.drawImage(QPoint(0, 0), image_.raster);
            }
        }
    }

private:
    Image::Impl& image_;
};

}  // namespace

Image::Impl::Impl(Container& parent, std::string name) : ControlImpl(parent, std::move(name)) {
    width = 480;
    height = 480;
    AttachWidget(new ImageWidget(*this, &ParentWidget()));
}

void Image::Impl::Load() {
    // Both holders are emptied first, so a path that fails to load shows nothing instead of the
    // former icon, and an old vector cannot hide a new raster, since painting tries the vector
    // first.
    vector.reset();
    raster = QImage();
    const QString file = detail::ToQString(path);
    // The ending alone decides, in any letter case: "A.SVG" goes to the renderer, and if it is not
    // valid there it is not tried as a raster.
    if (file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        auto renderer = std::make_unique<QSvgRenderer>(file);
        if (renderer->isValid()) vector = std::move(renderer);
    } else if (!file.isEmpty()) {
        // A failed read gives a null image, which paintEvent skips.
        raster = QImageReader(file).read();
    }
    if (QWidget* widget = Widget()) widget->update();
}

Image::Image(Container& parent, std::string name) : Control(std::make_unique<Impl>(parent, std::move(name))) {}

// The constructor hands Control an Image::Impl, which is what makes this unchecked cast hold.
Image::Impl& Image::Icon() const { return static_cast<Impl&>(Control::Impl()); }

const std::string& Image::Picture() const { return Icon().path; }
void Image::SetPicture(std::string iconPath) {
    // The path is kept even when loading fails, so Picture() returns what was set, not what is
    // shown.
    Icon().path = std::move(iconPath);
    Icon().Load();
}
bool Image::Stretch() const { return Icon().stretch; }
void Image::SetStretch(bool on) {
    Icon().stretch = on;
    if (QWidget* widget = Icon().Widget()) widget->update();
}

}  // namespace runtime
