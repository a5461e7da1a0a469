#pragma once
// A screen-like test picture: windows, title bars, lines of small text,
// coloured syntax, a gradient and a photo-like patch, drawn with Qt so the
// encoders see what a real grab shows.

#include <QImage>

namespace tarnvel::bench {

QImage DrawScreen(int width, int height);

}  // namespace tarnvel::bench
