#pragma once
// Conversions between the runtime's values and Qt's: colours, strings, fonts,
// pointers and the twips of the primary screen. Runtime-internal.

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QString>

#include <cstdint>
#include <exception>
#include <string>

#include "runtime/colors.h"
#include "runtime/font.h"

namespace runtime::detail {

inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }
inline std::string ToStdString(const QString& text) { return text.toStdString(); }

QColor ToQColor(Color color);            // system colours resolved
Color FromQColor(const QColor& color);

// The one place where the font names the layouts give become desktop fonts.
QFont ToQFont(const Font& font);

// The pointer for a MousePointer code (and MouseIcon for 99).
QCursor CursorFor(int16_t pointer, const std::string& mouseIcon);

// Twips per device pixel at the display's DPI (15 at 96, 7.5 at 192), from
// the one DisplayScale. Widgets are laid out in toolkit pixels, which the
// Application keeps equal to device pixels.
double TwipsPerPixelX();
double TwipsPerPixelY();
int PixelsX(double twips);  // rounded half to even
int PixelsY(double twips);

// Runs an event handler of the program; a failure that escapes it is shown
// as a message instead of tearing through the toolkit's event loop.
template <class Handler, class... Arguments>
void RaiseEvent(const Handler& handler, Arguments... arguments);
// The sentence and cause of a failure no handler of the program caught: no
// number, no text meant for a programmer.
void ReportEscapedError(const std::exception& error);

}  // namespace runtime::detail

#include "runtime/detail/raise_event.h"
