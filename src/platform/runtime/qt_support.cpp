/*
 * Translates the runtime's colours, fonts, pointer numbers and twips into what Qt works with.
 * Colours are words with red in the lowest byte, or system colours that ResolveColor looks up in
 * the palette at each call, so a caller that keeps the result does not follow a later change of
 * theme. Pointers come from Qt's own shapes or from a picture, with a drawn hand when no picture
 * can be had. Pointer sizes and twips both go through CurrentDisplayScale.
 */
#include "runtime/detail/qt_support.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

#include "numbers/numbers.h"
#include "numbers/runtime_error.h"
#include "runtime/display_scale.h"
#include "runtime/message_box.h"
#include "runtime/mouse_pointer.h"

namespace runtime {

namespace {

// Without an application object there is no desktop palette to ask for, so a default-built one
// stands in.
QPalette DesktopPalette() {
    return qApp ? QApplication::palette() : QPalette();
}

}  // namespace

// A plain colour only loses its top byte. For a system colour the low byte is an index into the
// table below, and several indexes share a palette role because Qt has fewer of them.
Color ResolveColor(Color color) {
    if (!IsSystemColor(color)) return color & 0x00FFFFFFu;
    const QPalette palette = DesktopPalette();
    QColor resolved;
    switch (color & 0xFFu) {
        case 0x00: resolved = palette.color(QPalette::Window); break;           // scroll bar
        case 0x01: resolved = palette.color(QPalette::Dark); break;             // desktop
        case 0x02: case 0x03: resolved = palette.color(QPalette::Highlight); break;  // captions
        case 0x04: resolved = palette.color(QPalette::Window); break;           // menu
        case 0x05: resolved = palette.color(QPalette::Base); break;             // window background
        case 0x06: resolved = palette.color(QPalette::Shadow); break;           // window frame
        case 0x07: resolved = palette.color(QPalette::WindowText); break;       // menu text
        case 0x08: resolved = palette.color(QPalette::Text); break;             // window text
        case 0x09: resolved = palette.color(QPalette::HighlightedText); break;  // caption text
        case 0x0D: resolved = palette.color(QPalette::Highlight); break;
        case 0x0E: resolved = palette.color(QPalette::HighlightedText); break;
        case 0x0F: resolved = palette.color(QPalette::Button); break;           // button face
        case 0x10: resolved = palette.color(QPalette::Dark); break;             // button shadow
        // Taken from the disabled group, so it is the shade the desktop gives to greyed text.
        case 0x11: resolved = palette.color(QPalette::Disabled, QPalette::Text); break;
        case 0x12: resolved = palette.color(QPalette::ButtonText); break;
        case 0x14: resolved = palette.color(QPalette::Light); break;            // button highlight
        case 0x15: resolved = palette.color(QPalette::Shadow); break;
        case 0x16: resolved = palette.color(QPalette::Midlight); break;
        case 0x17: resolved = palette.color(QPalette::ToolTipText); break;
        case 0x18: resolved = palette.color(QPalette::ToolTipBase); break;      // tooltip background
        // An index the table lacks gives black.
        default: resolved = QColor(0, 0, 0); break;
    }
    // Red goes lowest: red 0x12, green 0x34, blue 0x56 make 0x563412, the reverse of the usual
    // RRGGBB reading.
    return static_cast<Color>(resolved.red()) | (static_cast<Color>(resolved.green()) << 8) |
           (static_cast<Color>(resolved.blue()) << 16);
}

namespace detail {

// Resolves first, so system colours may be passed as well: 0x0000FF comes out as pure red.
QColor ToQColor(Color color) {
    const Color plain = ResolveColor(color);
    return QColor(static_cast<int>(plain & 0xFF), static_cast<int>((plain >> 8) & 0xFF),
                  static_cast<int>((plain >> 16) & 0xFF));
}

// Alpha is dropped. The result is a plain colour, so a system colour sent through ToQColor and
// back does not regain its index.
Color FromQColor(const QColor& color) {
    return static_cast<Color>(color.red()) | (static_cast<Color>(color.green()) << 8) |
           (static_cast<Color>(color.blue()) << 16);
}

QFont ToQFont(const Font& font) {
    QFont result;
    // The layouts name faces that Linux desktops do not ship: the desktop's
    // own sans-serif face at the same point size is used instead.
    if (font.Name.empty() || font.Name == "MS Sans Serif" || font.Name == "Microsoft Sans Serif" ||
        font.Name == "MS Shell Dlg") {
        result.setFamily(QStringLiteral("Sans Serif"));
        // The hint steers Qt to another sans-serif face should the family not be found.
        result.setStyleHint(QFont::SansSerif);
    } else {
        result.setFamily(ToQString(font.Name));
    }
    // Qt accepts only point sizes above zero, so an unset or negative size becomes 8.25.
    result.setPointSizeF(font.Size > 0 ? font.Size : 8.25);
    result.setBold(font.Bold);
    result.setItalic(font.Italic);
    result.setUnderline(font.Underline);
    return result;
}

namespace {

// A pointing hand, its finger tip (11, 2) the hot spot.
constexpr char kCanClickHand[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <path d="M11 2.5c-1.4 0-2.5 1.1-2.5 2.5v11.2l-1.6-1.6c-1-1-2.6-1-3.6 0s-1 2.6 0 3.6l6.6 7.2
           c1.4 1.5 3.3 2.4 5.4 2.4h4.2c3.9 0 7-3.1 7-7v-6.6c0-1.3-1.1-2.4-2.4-2.4s-2.4 1.1-2.4 2.4v-1
           c0-1.3-1.1-2.4-2.4-2.4s-2.4 1.1-2.4 2.4v-0.6c0-1.3-1.1-2.4-2.4-2.4-0.6 0-1.1 0.2-1.5 0.5V5
           c0-1.4-1.1-2.5-2.5-2.5z"
        fill="#ffffff" stroke="#000000" stroke-width="1.4" stroke-linejoin="round"/>
  <path d="M18 14v5M22.8 15v4M13.5 14v5" stroke="#000000" stroke-width="1.2" stroke-linecap="round"/>
</svg>)";

// Pointers are drawn for 96 DPI at 32 pixels; at a higher DPI they are drawn
// larger from the vectors, as the desktop's own pointers are.
int PointerSize() { return CurrentDisplayScale().ScaledFrom96(32); }

QPixmap RenderPointer(QSvgRenderer& renderer) {
    const int size = PointerSize();
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined, so it is cleared before the shape is drawn over it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

// Drawn once, at the first call and at the scale of that moment; later calls share the same
// cursor.
QCursor CanClickCursor() {
    static const QCursor cursor = [] {
        // fromRawData does not copy, which suits an array that lives as long as the program. The 1
        // taken off leaves out the closing zero byte. The hot spot below scales with the picture:
        // at 48 pixels it is (16, 3), fractions cut off.
        QSvgRenderer renderer(QByteArray::fromRawData(kCanClickHand, sizeof kCanClickHand - 1));
        const QPixmap pixmap = RenderPointer(renderer);
        // The finger tip, (11, 2) of 32.
        return QCursor(pixmap, 11 * pixmap.width() / 32, 2 * pixmap.width() / 32);
    }();
    return cursor;
}

// Gives the hand for an empty name, for CanClickIcon and for a file that cannot be read, so the
// caller gets a usable cursor in each case.
QCursor IconCursor(const std::string& icon) {
    if (icon.empty() || icon == CanClickIcon) return CanClickCursor();
    const QString path = ToQString(icon);
    QPixmap pixmap;
    // Vector files are drawn at the pointer size for the display; other pictures keep the size
    // they have in the file. An invalid SVG leaves the pixmap null, which the check below catches.
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        if (renderer.isValid()) pixmap = RenderPointer(renderer);
    } else {
        pixmap.load(path);
    }
    if (pixmap.isNull()) return CanClickCursor();
    // With no hot spot given, Qt uses the picture's centre.
    return QCursor(pixmap);
}

}  // namespace

// The icon name matters only for PointerCustom. A number without a case of its own gives the
// arrow.
QCursor CursorFor(int16_t pointer, const std::string& mouseIcon) {
    switch (pointer) {
        case 2: return QCursor(Qt::CrossCursor);
        case 3: return QCursor(Qt::IBeamCursor);
        case 5: case PointerSizeAll: return QCursor(Qt::SizeAllCursor);
        case 6: return QCursor(Qt::SizeBDiagCursor);
        case PointerSizeNorthSouth: return QCursor(Qt::SizeVerCursor);
        case PointerSizeNorthWestSouthEast: return QCursor(Qt::SizeFDiagCursor);
        case PointerSizeWestEast: return QCursor(Qt::SizeHorCursor);
        case 10: return QCursor(Qt::UpArrowCursor);
        case 11: return QCursor(Qt::WaitCursor);
        case 12: return QCursor(Qt::ForbiddenCursor);
        case 13: return QCursor(Qt::BusyCursor);
        case 14: return QCursor(Qt::WhatsThisCursor);
        case PointerCustom: return IconCursor(mouseIcon);
        default: return QCursor(Qt::ArrowCursor);
    }
}

// These two count device pixels, while PixelsX and PixelsY below give the toolkit's logical ones,
// so where the two kinds differ the results should not be multiplied together.
double TwipsPerPixelX() { return CurrentDisplayScale().TwipsPerPixel(); }
double TwipsPerPixelY() { return CurrentDisplayScale().TwipsPerPixel(); }

int PixelsX(double twips) { return CurrentDisplayScale().LogicalPixels(twips); }
int PixelsY(double twips) { return CurrentDisplayScale().LogicalPixels(twips); }

// Takes any std::exception; TellFailure makes the lines shown from the error and the sentence
// given here.
void ReportEscapedError(const std::exception& error) {
    MsgBox(platform::TellFailure(error, "Tarnvel could not finish what was asked.").Lines(), MsgCritical);
}

}  // namespace detail
}  // namespace runtime
