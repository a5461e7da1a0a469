/*
 * Paints a made-up desktop from back to front: a gradient, six windows with text, then a noisy
 * patch written straight into the pixels. One random generator drives the window places, the words
 * and the noise, so adding or moving a draw changes everything after it.
 */
#include "screen_pixels.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

namespace tarnvel::bench {

QImage DrawScreen(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient desktop(0, 0, width, height);
    desktop.setColorAt(0, QColor(30, 60, 110));
    desktop.setColorAt(1, QColor(120, 40, 90));
    painter.fillRect(image.rect(), desktop);

    // The fixed seed repeats the same picture from run to run, which keeps timings comparable.
    QRandomGenerator random(20261218);
    QFont font("DejaVu Sans", 9);
    painter.setFont(font);
    const QColor syntax[] = {Qt::black, QColor(0, 0, 200), QColor(160, 0, 0), QColor(0, 120, 0), QColor(130, 0, 130)};
    for (int window = 0; window < 6; ++window) {
        // On a 3840-wide screen the left edge is 0 to 1919 and the width 1280 to 2239, so a window
        // can run past the right edge, where the painter clips it.
        const QRect frame(random.bounded(width / 2), random.bounded(height / 2), width / 3 + random.bounded(width / 4),
                          height / 3 + random.bounded(height / 4));
        painter.fillRect(frame, QColor(250, 250, 250));
        painter.fillRect(QRect(frame.topLeft(), QSize(frame.width(), 24)), QColor(60, 90, 160));
        painter.setPen(Qt::white);
        painter.drawText(frame.adjusted(8, 4, 0, 0), "Window " + QString::number(window));
        painter.setPen(QColor(200, 200, 200));
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        // The first baseline lies 40 pixels down, clear of the 24-pixel title bar.
        for (int line = 0, y = frame.top() + 40; y < frame.bottom() - 8; ++line, y += 15) {
            painter.setPen(syntax[line % 5]);
            QString text;
            const int words = 4 + random.bounded(12);
            for (int w = 0; w < words; ++w) text += QString("word%1 ").arg(random.bounded(1000));
            painter.drawText(frame.left() + 10, y, text.left(frame.width() / 6));
        }
    }
    // A photo-like patch: what JPEG was made for.
    const QRect photo(width * 2 / 3, height * 2 / 3, width / 4, height / 4);
    for (int y = photo.top(); y < photo.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Red steps by 3 from pixel to pixel, so no two neighbours in a row are equal.
        for (int x = photo.left(); x < photo.right(); ++x)
            row[x] = qRgb((x * 3 + y) & 0xFF, (x ^ y) & 0xFF, (int(random.bounded(40)) + y / 4) & 0xFF);
    }
    return image;
}

}  // namespace tarnvel::bench
