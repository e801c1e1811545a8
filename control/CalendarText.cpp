#include "control/CalendarText.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qelvio::control {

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
    struct Known
    {
        QString family;
        EmMetrics metrics;
    };
    static const std::vector<Known> known = [] {
        const struct
        {
            const char *family;
            EmMetrics metrics;
        } table[] = {
            {"宋体", {0.859, 0.141}},          {"新宋体", {0.859, 0.141}},      {"SimSun", {0.859, 0.141}},
            {"NSimSun", {0.859, 0.141}},       {"黑体", {0.859, 0.141}},        {"SimHei", {0.859, 0.141}},
            {"楷体", {0.859, 0.141}},          {"楷体_GB2312", {0.859, 0.141}}, {"KaiTi", {0.859, 0.141}},
            {"幼圆", {0.859, 0.141}},          {"YouYuan", {0.859, 0.141}},     {"Arial", {0.905, 0.212}},
            {"Arial Black", {1.100, 0.310}},   {"Verdana", {1.005, 0.210}},     {"Tahoma", {1.000, 0.207}},
            {"MS Sans Serif", {0.813, 0.187}},
        };
        std::vector<Known> list;
        for (const auto &entry : table)
            list.push_back({QString::fromUtf8(entry.family), entry.metrics});
        return list;
    }();
    for (const Known &entry : known) {
        if (family.compare(entry.family, Qt::CaseInsensitive) == 0) {
            metrics = entry.metrics;
            return true;
        }
    }
    return false;
}

// One line of text shaped once and kept: a month repaint draws the same few
// hundred short texts (day numbers, lunar days, festivals, weekday names) over and
// over, and shaping CJK text with font fallback costs several times more than
// drawing the shaped glyphs. Longer texts (the status line, a new one for every
// date) are shaped where they are drawn. Painting happens on the user-interface
// thread only.
struct ShapedText
{
    QList<QGlyphRun> runs; // positioned relative to the baseline
    qreal width = 0;
};

constexpr qsizetype LongestKeptText = 8;

ShapedText shape(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    ShapedText shaped;
    if (line.isValid()) {
        shaped.width = line.naturalTextWidth();
        shaped.runs = line.glyphRuns();
        const qreal ascent = line.ascent();
        for (QGlyphRun &run : shaped.runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF &position : positions)
                position.ry() -= ascent;
            run.setPositions(positions);
        }
    }
    return shaped;
}

const ShapedText &keptShapedText(const QFont &font, const QString &text)
{
    // Per font (a calendar uses a handful), the texts drawn in it.
    struct FontTexts
    {
        QFont font;
        QHash<QString, ShapedText> texts;
    };
    static std::vector<FontTexts> cache;
    auto fontEntry = std::find_if(cache.begin(), cache.end(), [&](const FontTexts &entry) {
        return entry.font == font && entry.font.resolveMask() == font.resolveMask();
    });
    if (fontEntry == cache.end()) {
        // Only fonts set by hand again and again get here often; start afresh then.
        if (cache.size() >= 32)
            cache.clear();
        cache.push_back({font, {}});
        fontEntry = cache.end() - 1;
    }
    QHash<QString, ShapedText> &texts = fontEntry->texts;
    auto found = texts.constFind(text);
    if (found != texts.constEnd())
        return *found;
    // The texts of a calendar are few; this many means unusual texts: start afresh.
    if (texts.size() > 4096)
        texts.clear();
    return *texts.insert(text, shape(font, text));
}

ShapedText shapedText(const QFont &font, const QString &text)
{
    return text.size() <= LongestKeptText ? keptShapedText(font, text) : shape(font, text);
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
    return int(std::ceil(shapedText(font, text).width));
}

void drawLineText(QPainter &painter, const QRect &rect, const QString &text, HorizontalAlign horizontal,
                  VerticalAlign vertical)
{
    if (text.isEmpty() || rect.width() <= 0)
        return;
    const QFont &font = painter.font();
    QString shown = text;
    ShapedText shaped = shapedText(font, text);
    if (shaped.width > rect.width()) {
        shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
        if (shown.isEmpty())
            return;
        shaped = shapedText(font, shown);
    }
    const LineMetrics line = lineMetrics(font);
    qreal x = rect.left();
    if (horizontal == HorizontalAlign::Center)
        x = rect.left() + std::floor((rect.width() - shaped.width) / 2);
    else if (horizontal == HorizontalAlign::Right)
        x = rect.left() + rect.width() - shaped.width;
    qreal top = rect.top();
    if (vertical == VerticalAlign::Center)
        top = rect.top() + std::floor((rect.height() - line.height) / 2);
    else if (vertical == VerticalAlign::Bottom)
        top = rect.top() + rect.height() - line.height;
    const QPointF baseline(x, top + line.ascent);
    // Glyph runs carry no decoration; the rare underlined text ("今天") is drawn whole.
    if (font.underline() || font.strikeOut() || font.overline()) {
        painter.drawText(baseline, shown);
        return;
    }
    for (const QGlyphRun &run : shaped.runs)
        painter.drawGlyphRun(baseline, run);
}

void drawFrame(QPainter &painter, const QRect &rect, const QColor &color)
{
    if (rect.isEmpty())
        return;
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), color);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), color);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), color);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), color);
}

} // namespace qelvio::control
