#include "CalendarText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qelvio::calendar {

QColor colorFromTColor(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 tcolorFromColor(const QColor &color)
{
    const QRgb rgb = color.rgb();
    return quint32(qRed(rgb)) | (quint32(qGreen(rgb)) << 8) | (quint32(qBlue(rgb)) << 16);
}

int pointsToPixels(int points)
{
    const int product = points * 96;
    return product >= 0 ? (product + 36) / 72 : (product - 36) / 72;
}

QFont layoutFont(const QString &family, int points, bool bold)
{
    QFont font(family);
    font.setPixelSize(std::max(1, pointsToPixels(points)));
    if (family.compare(QLatin1String("Arial Black"), Qt::CaseInsensitive) == 0)
        font.setWeight(QFont::Black);
    else
        font.setBold(bold);
    return font;
}

int scaledPixels(int pixels, qreal scale)
{
    return int(std::lround(pixels * scale));
}

QFont scaledFont(const QFont &font, qreal scale)
{
    if (scale == 1.0)
        return font;
    QFont scaled = font;
    if (font.pixelSize() > 0)
        scaled.setPixelSize(std::max(1, scaledPixels(font.pixelSize(), scale)));
    else if (font.pointSizeF() > 0)
        scaled.setPointSizeF(font.pointSizeF() * scale);
    return scaled;
}

namespace {

struct EmMetrics
{
    qreal ascent;
    qreal descent;
};

// Ascent and descent, in ems, of the Windows fonts the layout names. The CJK faces
// share one em-box design; their substitutes draw ideographs in the same box.
bool windowsFontMetrics(const QString &family, EmMetrics &metrics)
{
    static const struct
    {
        const char *family;
        EmMetrics metrics;
    } known[] = {
        {"宋体", {0.859, 0.141}},          {"新宋体", {0.859, 0.141}},      {"SimSun", {0.859, 0.141}},
        {"NSimSun", {0.859, 0.141}},       {"黑体", {0.859, 0.141}},        {"SimHei", {0.859, 0.141}},
        {"楷体", {0.859, 0.141}},          {"楷体_GB2312", {0.859, 0.141}}, {"KaiTi", {0.859, 0.141}},
        {"幼圆", {0.859, 0.141}},          {"YouYuan", {0.859, 0.141}},     {"Arial", {0.905, 0.212}},
        {"Arial Black", {1.100, 0.310}},   {"Verdana", {1.005, 0.210}},     {"Tahoma", {1.000, 0.207}},
        {"MS Sans Serif", {0.813, 0.187}},
    };
    for (const auto &entry : known) {
        if (family.compare(QString::fromUtf8(entry.family), Qt::CaseInsensitive) == 0) {
            metrics = entry.metrics;
            return true;
        }
    }
    return false;
}

} // namespace

LineMetrics lineMetrics(const QFont &font)
{
    EmMetrics em;
    if (font.pixelSize() > 0 && windowsFontMetrics(font.family(), em)) {
        const qreal size = font.pixelSize();
        // GDI rounds ascent and descent to whole pixels separately.
        const qreal ascent = std::round(em.ascent * size);
        return {ascent, ascent + std::round(em.descent * size)};
    }
    const QFontMetricsF metrics(font);
    return {std::round(metrics.ascent()), std::round(metrics.ascent()) + std::round(metrics.descent())};
}

int textWidth(const QFont &font, const QString &text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

void drawLineText(QPainter &painter, const QRect &rect, const QString &text, HorizontalAlign horizontal,
                  VerticalAlign vertical)
{
    if (text.isEmpty() || rect.width() <= 0)
        return;
    const QFont &font = painter.font();
    const QFontMetricsF metrics(font);
    QString shown = text;
    qreal width = metrics.horizontalAdvance(shown);
    if (width > rect.width()) {
        shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
        width = metrics.horizontalAdvance(shown);
        if (shown.isEmpty())
            return;
    }
    const LineMetrics line = lineMetrics(font);
    qreal x = rect.left();
    if (horizontal == HorizontalAlign::Center)
        x = rect.left() + std::floor((rect.width() - width) / 2);
    else if (horizontal == HorizontalAlign::Right)
        x = rect.left() + rect.width() - width;
    qreal top = rect.top();
    if (vertical == VerticalAlign::Center)
        top = rect.top() + std::floor((rect.height() - line.height) / 2);
    else if (vertical == VerticalAlign::Bottom)
        top = rect.top() + rect.height() - line.height;
    painter.drawText(QPointF(x, top + line.ascent), shown);
}

} // namespace qelvio::calendar
