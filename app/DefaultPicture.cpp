/*
 * Paints the default picture entirely with QPainter. A vertical sky gradient runs down to the
 * horizon at 62% of the height, with a sun and its radial glow. Three ridge layers follow, from
 * back to front. The finished upper part is then mirrored below the horizon as a lake, darkened,
 * and streaked with ripples and a band of sun glints. Nothing random goes in, so the drawing
 * depends only on width and height.
 */
#include "app/DefaultPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace qelvio::app {

namespace {

// A mountain ridge as a sum of slow sine waves: deterministic, smooth and irregular
// enough to read as a landscape.
QPainterPath ridge(int width, int height, double base, double amplitude, double phase, double roughness)
{
    QPainterPath path;
    // The path starts and ends on the bottom edge, so filling it covers everything below the ridge
    // line.
    path.moveTo(0, height);
    for (int x = 0; x <= width; x += 4) {
        // t runs from 0 to 1 across the width, so each layer has the same number of waves at any
        // image size; samples are taken every 4 pixels, and the closing lineTo reaches the right
        // edge even when the width is not a multiple of 4.
        const double t = double(x) / width;
        // The three sines weigh 0.55, 0.3 and roughness, so the ridge rises at most amplitude ×
        // (0.85 + roughness) above base; for the nearest layer at height 768 that is 46.08 × 0.97,
        // about 45 pixels.
        const double y =
            base - amplitude * (0.55 * std::sin(t * 5.1 + phase) + 0.3 * std::sin(t * 11.7 + phase * 2.3) +
                                roughness * std::sin(t * 29.0 + phase * 3.1));
        path.lineTo(x, y);
    }
    path.lineTo(width, height);
    path.closeSubpath();
    return path;
}

} // namespace

QImage drawDefaultPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double horizon = height * 0.62;

    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0.0, QColor(58, 96, 138));
    sky.setColorAt(0.55, QColor(142, 176, 204));
    sky.setColorAt(0.85, QColor(236, 206, 180));
    sky.setColorAt(1.0, QColor(248, 222, 196));
    // horizon + 1 also covers the row that the fractional horizon falls in, so no unpainted line
    // is left between sky and lake.
    painter.fillRect(QRectF(0, 0, width, horizon + 1), sky);

    const QPointF sun(width * 0.68, horizon - height * 0.07);
    QRadialGradient glow(sun, height * 0.35);
    glow.setColorAt(0.0, QColor(255, 244, 220, 230));
    glow.setColorAt(0.08, QColor(255, 236, 205, 200));
    glow.setColorAt(0.4, QColor(255, 220, 190, 60));
    glow.setColorAt(1.0, QColor(255, 220, 190, 0));
    // The glow fades to alpha 0 at its radius, so the sky gradient shows through beyond it.
    painter.fillRect(QRectF(0, 0, width, horizon), glow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 248, 232));
    painter.drawEllipse(sun, height * 0.028, height * 0.028);

    struct Layer
    {
        double base, amplitude, phase, roughness;
        QColor colour;
    };
    // Listed far to near: each layer sits lower, is darker and is rougher, and is drawn later so
    // it overlaps those behind. At height 768 the horizon is 476.16 and the bases are about 353,
    // 407 and 453.
    const Layer layers[] = {
        {horizon - height * 0.16, height * 0.09, 0.7, 0.08, QColor(150, 164, 186)},
        {horizon - height * 0.09, height * 0.08, 2.1, 0.10, QColor(112, 130, 158)},
        {horizon - height * 0.03, height * 0.06, 4.0, 0.12, QColor(74, 94, 122)},
    };
    for (const Layer &layer : layers) {
        painter.setBrush(layer.colour);
        painter.save();
        // Clipped to the sky, so the ridge fills, which reach down to int(horizon) + 1, cannot
        // spill into the lake.
        painter.setClipRect(QRectF(0, 0, width, horizon));
        painter.drawPath(
            ridge(width, int(horizon) + 1, layer.base, layer.amplitude, layer.phase, layer.roughness));
        painter.restore();
    }

    // The lake mirrors the sky and the hills, a little darker and softer.
    const QImage upper = image.copy(0, 0, width, int(horizon));
    painter.save();
    // Translating by twice the horizon and flipping y sends row y to 2·horizon − y. At height 768
    // only rows from about 184 down to the horizon land inside the image, so the lake mirrors the
    // lower sky and the hills.
    painter.translate(0, 2 * horizon);
    painter.scale(1, -1);
    painter.setOpacity(0.8);
    painter.drawImage(QPointF(0, 0), upper);
    painter.restore();
    QLinearGradient water(0, horizon, 0, height);
    water.setColorAt(0.0, QColor(40, 62, 92, 70));
    water.setColorAt(1.0, QColor(28, 44, 70, 190));
    painter.fillRect(QRectF(0, horizon, width, height - horizon), water);

    // Gentle ripples: thin light strokes that fade towards the shore.
    for (int i = 0; i < 40; ++i) {
        // The 1.6 power crowds ripples just below the horizon and spreads them towards the bottom
        // edge.
        const double y = horizon + 6 + std::pow(i / 40.0, 1.6) * (height - horizon - 10);
        // fmod scatters the start x along 90% of the width without randomness; a stroke running
        // past the right edge is simply cut off.
        const double x = std::fmod(i * 379.0, width * 0.9);
        const double length = 30 + std::fmod(i * 53.0, 140.0);
        // Alpha drops from 70 to 31 as i grows, so the lower ripples are the faintest.
        painter.setPen(QPen(QColor(255, 240, 220, 70 - i), 1.2));
        painter.drawLine(QPointF(x, y), QPointF(x + length, y));
    }
    painter.setPen(QPen(QColor(255, 236, 210, 120), 2));
    // Eight glints under the sun, 9 pixels apart, each 8 pixels narrower than the one above: from
    // 80 wide down to 24.
    for (int i = 0; i < 8; ++i) {
        const double y = horizon + 8 + i * 9;
        const double half = 40 - i * 4;
        painter.drawLine(QPointF(sun.x() - half, y), QPointF(sun.x() + half, y));
    }
    painter.end();
    return image;
}

} // namespace qelvio::app
