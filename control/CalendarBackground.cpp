/*
 * Renders the calendar control's background into a cached RGB32 image: white, an optional frame,
 * the year and month as large numbers, and an optional picture blended over the result. update()
 * rebuilds only when the settings differ from the last rendered ones. Within a rebuild, two caches
 * keep repeated work down. Each number's glyph image is kept keyed by text, font, colour, band
 * size and ratio. The placed picture is kept keyed by picture, size, ratio and placement, so a
 * change of year or frame colour does not place the picture again.
 */
#include "control/CalendarBackground.h"

#include "control/CalendarText.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qelvio::control {

bool BackgroundSettings::operator==(const BackgroundSettings &other) const
{
    // Pictures are compared by cacheKey: copies of one QImage match, but two images with equal
    // pixels and separate data do not.
    return size == other.size && devicePixelRatio == other.devicePixelRatio && gridRect == other.gridRect &&
           scale == other.scale && showFrame == other.showFrame && frameColor == other.frameColor &&
           showBackYearMonth == other.showBackYearMonth && year == other.year && month == other.month &&
           yearColor == other.yearColor && monthColor == other.monthColor &&
           picture.cacheKey() == other.picture.cacheKey() && center == other.center &&
           stretch == other.stretch && alphaBlend == other.alphaBlend;
}

bool CalendarBackground::update(const BackgroundSettings &settings)
{
    // Returns false when nothing changed, so callers can skip repainting; the first call always
    // renders.
    if (m_hasRendered && settings == m_rendered)
        return false;
    rebuild(settings);
    return true;
}

void CalendarBackground::rebuild(const BackgroundSettings &settings)
{
    m_rendered = settings;
    m_hasRendered = true;
    const qreal ratio = settings.devicePixelRatio > 0 ? settings.devicePixelRatio : 1.0;
    // The image size is in device pixels, rounded up; negative logical sizes count as zero. Width
    // 100 at ratio 1.5 gives 150 pixels.
    const QSize pixels(int(std::ceil(std::max(0, settings.size.width()) * ratio)),
                       int(std::ceil(std::max(0, settings.size.height()) * ratio)));
    if (m_image.size() != pixels || m_image.devicePixelRatio() != ratio) {
        m_image = QImage(pixels, QImage::Format_RGB32);
        m_image.setDevicePixelRatio(ratio);
    }
    m_image.fill(Qt::white);
    // A zero-sized image cannot be painted on. The settings are still recorded, so the same
    // settings will not retry.
    if (m_image.isNull())
        return;

    QPainter painter(&m_image);
    const QRect client(QPoint(0, 0), settings.size);
    if (settings.showFrame) {
        drawFrame(painter, client, settings.frameColor);
    }
    if (settings.showBackYearMonth) {
        const QRect grid = settings.gridRect;
        // The year sits in the band from the grid's top to half its bottom
        // coordinate (moved down a little), the month from there to the grid's
        // bottom. Each number is clipped to its band, as text drawn into a
        // rectangle is.
        const int half = (grid.y() + grid.height()) / 2;
        const int down = scaledPixels(6, settings.scale);
        const QRect yearRect(QPoint(grid.x(), grid.y() + down),
                             QPoint(grid.x() + grid.width() - 1, half + down - 1));
        const QFont yearFont = scaledFont(layoutFont(QStringLiteral("Arial Black"), 48), settings.scale);
        const QFont monthFont = scaledFont(layoutFont(QStringLiteral("Arial Black"), 90), settings.scale);
        drawNumber(painter, yearRect, QString::number(settings.year), yearFont, settings.yearColor, ratio);
        const QRect monthRect(QPoint(grid.x(), half),
                              QPoint(grid.x() + grid.width() - 1, grid.y() + grid.height() - 1));
        drawNumber(painter, monthRect, QString::number(settings.month), monthFont, settings.monthColor,
                   ratio);
    }
    painter.end();

    // Without a picture the cached placed picture is dropped, so a later picture is placed afresh.
    if (settings.picture.isNull()) {
        m_pictureBitmap = QImage();
        m_pictureKey = 0;
        return;
    }
    // The placed picture depends only on these values, so it is reused across rebuilds that change
    // other settings.
    if (m_pictureBitmap.isNull() || m_pictureKey != settings.picture.cacheKey() ||
        m_pictureSize != settings.size || m_pictureRatio != ratio || m_pictureCenter != settings.center ||
        m_pictureStretch != settings.stretch) {
        m_pictureBitmap =
            placePicture(settings.picture, settings.size, ratio, settings.center, settings.stretch);
        m_pictureKey = settings.picture.cacheKey();
        m_pictureSize = settings.size;
        m_pictureRatio = ratio;
        m_pictureCenter = settings.center;
        m_pictureStretch = settings.stretch;
    }
    blend(m_image, m_pictureBitmap, settings.alphaBlend);
}

void CalendarBackground::drawNumber(QPainter &painter, const QRect &band, const QString &text,
                                    const QFont &font, const QColor &color, qreal ratio)
{
    if (!band.isValid())
        return;
    // Band position is not part of the key: the same number in a band of the same size is reused
    // wherever it is drawn.
    auto same = [&](const RenderedNumber &number) {
        return number.text == text && number.font == font && number.color == color &&
               number.bandSize == band.size() && number.ratio == ratio;
    };
    auto found = std::find_if(m_numbers.begin(), m_numbers.end(), same);
    if (found == m_numbers.end()) {
        // Large antialiased glyphs are filled as outlines, which costs more than
        // the rest of the background together: each number is rendered once, on
        // transparency, cut to its glyphs, and only copied afterwards.
        QImage image(band.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter numberPainter(&image);
        numberPainter.setRenderHint(QPainter::TextAntialiasing);
        numberPainter.setFont(font);
        numberPainter.setPen(color);
        const QRect local(QPoint(0, 0), band.size());
        drawLineText(numberPainter, local, text, HorizontalAlign::Center, VerticalAlign::Center);
        numberPainter.end();
        // Only the part that holds ink is kept; offset records where it sat inside the band. A
        // number with no ink gets a null image and draws nothing.
        const QRect ink = inkBounds(image);
        // At most 16 numbers are kept, dropping the oldest first.
        if (m_numbers.size() >= 16)
            m_numbers.erase(m_numbers.begin());
        RenderedNumber number{text, font, color, band.size(), ratio, QPointF(), QImage()};
        if (!ink.isEmpty()) {
            number.image = image.copy(ink);
            number.image.setDevicePixelRatio(ratio);
            number.offset = QPointF(ink.topLeft()) / ratio;
        }
        m_numbers.push_back(number);
        found = m_numbers.end() - 1;
    }
    if (!found->image.isNull())
        painter.drawImage(QPointF(band.topLeft()) + found->offset, found->image);
}

QRect CalendarBackground::inkBounds(const QImage &image)
{
    // Finds the smallest rectangle of pixels with non-zero alpha, reading each line as 32-bit
    // pixels. A fully transparent image gives a null QRect.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Scales the picture to fit the area, keeping its aspect ratio and truncating. A 400x200 picture
// in a 300x300 area becomes 300x150; centred, it moves down 75. Empty pictures give an empty rect.
QRect CalendarBackground::fittedRect(QSize picture, QSize area, bool center)
{
    const int w = picture.width();
    const int h = picture.height();
    const int areaWidth = area.width();
    const int areaHeight = area.height();
    if (w <= 0 || h <= 0)
        return QRect(0, 0, 0, 0);
    const double ratio = double(w) / double(h);
    int width = 0;
    int height = 0;
    if (h < w) {
        width = areaWidth;
        height = int(std::trunc(areaWidth / ratio));
        if (height > areaHeight) {
            height = areaHeight;
            width = int(std::trunc(areaHeight * ratio));
        }
    } else {
        height = areaHeight;
        width = int(std::trunc(areaHeight * ratio));
        if (width > areaWidth) {
            width = areaWidth;
            height = int(std::trunc(areaWidth / ratio));
        }
    }
    QRect rect(0, 0, width, height);
    if (center)
        rect.translate((areaWidth - width) / 2, (areaHeight - height) / 2);
    return rect;
}

QImage CalendarBackground::placePicture(const QImage &picture, QSize size, qreal devicePixelRatio,
                                        bool center, bool stretch)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage bitmap(QSize(int(std::ceil(std::max(0, size.width()) * ratio)),
                        int(std::ceil(std::max(0, size.height()) * ratio))),
                  QImage::Format_RGB32);
    if (bitmap.isNull())
        return bitmap;
    bitmap.setDevicePixelRatio(ratio);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    // The picture's own pixels are logical pixels of the control.
    QImage source = picture;
    // Unscaled, the picture is drawn one picture pixel per logical pixel; on a high-density image
    // it is enlarged by the ratio.
    source.setDevicePixelRatio(1.0);
    if (stretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(fittedRect(source.size(), size, center), source);
    } else if (center) {
        // Centring without stretching can give negative offsets for a picture larger than the
        // control, cutting its edges equally.
        painter.drawImage(QPoint((size.width() - source.width()) / 2, (size.height() - source.height()) / 2),
                          source);
    } else {
        painter.drawImage(QPoint(0, 0), source);
    }
    return bitmap;
}

void CalendarBackground::blend(QImage &background, const QImage &pictureBitmap, int alphaBlend)
{
    if (background.isNull() || pictureBitmap.isNull())
        return;
    // Brings any value into 0..99: -30 becomes 70, and 100 becomes 0, which blends nothing.
    const int alpha = ((alphaBlend % 100) + 100) % 100;
    if (alpha == 0)
        return;
    const QImage picture = pictureBitmap.format() == QImage::Format_RGB32
                               ? pictureBitmap
                               : pictureBitmap.convertToFormat(QImage::Format_RGB32);
    if (background.format() != QImage::Format_RGB32)
        background = background.convertToFormat(QImage::Format_RGB32);
    // The colour of the picture's top-left pixel acts as a transparent key: every pixel of that
    // colour leaves the background unchanged.
    const QRgb key = picture.pixel(0, 0) & 0xFFFFFF;
    const int width = std::min(background.width(), picture.width());
    const int height = std::min(background.height(), picture.height());
    const int keep = 100 - alpha;
    for (int y = 0; y < height; ++y) {
        const QRgb *source = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        QRgb *target = reinterpret_cast<QRgb *>(background.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = source[x] & 0xFFFFFF;
            if (p == key)
                continue;
            const QRgb b = target[x];
            // Blends by percent: alpha 30, background red 200 and picture red 100 give (70*200 +
            // 30*100)/100 = 170.
            const int red = std::min(255, (keep * qRed(b) + alpha * qRed(p)) / 100);
            const int green = std::min(255, (keep * qGreen(b) + alpha * qGreen(p)) / 100);
            const int blue = std::min(255, (keep * qBlue(b) + alpha * qBlue(p)) / 100);
            target[x] = qRgb(red, green, blue);
        }
    }
}

} // namespace qelvio::control
