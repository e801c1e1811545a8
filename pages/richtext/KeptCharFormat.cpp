/*
 * Reads a character format's family, size, colour, bold and underline, accepting the several
 * properties a format may carry each in. keptCharFormat then builds a fresh format holding only
 * those attributes plus italic.
 */
#include "pages/richtext/KeptCharFormat.h"

#include <QBrush>

#include <algorithm>

namespace qelvio::richtext {

namespace {
// Notes are laid out in the pixel sizes of a 96 dots-per-inch screen.
constexpr qreal kPointsPerPixel = 72.0 / 96.0;
} // namespace

QString charFormatFamily(const QTextCharFormat &format)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    // Formats made before font family lists existed (and some HTML imports) still
    // carry the single family under its old property.
    return format.stringProperty(QTextFormat::OldFontFamily);
}

qreal charFormatPointSize(const QTextCharFormat &format)
{
    // A size given only in pixels is converted, so 16 pixels become 12 points; 0 means the format
    // sets no size.
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        return format.fontPointSize();
    if (format.hasProperty(QTextFormat::FontPixelSize) && format.intProperty(QTextFormat::FontPixelSize) > 0)
        return format.intProperty(QTextFormat::FontPixelSize) * kPointsPerPixel;
    return 0;
}

qreal storablePointSize(qreal points)
{
    // Rounds to half points and clamps to the stored range: 10.3 points become 21 half points,
    // which is 10.5.
    return std::clamp(qRound(points * 2), kMinimumHalfPoints, kMaximumHalfPoints) / 2.0;
}

qreal fontPointSize(const QFont &font)
{
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    if (font.pixelSize() > 0)
        return font.pixelSize() * kPointsPerPixel;
    return 0;
}

QColor charFormatColor(const QTextCharFormat &format)
{
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return {};
    const QBrush brush = format.foreground();
    if (brush.style() == Qt::NoBrush)
        return {};
    QColor color = brush.color();
    // Colours are kept fully opaque, and a brush with no style counts as no colour.
    color.setAlpha(255);
    return color.toRgb();
}

bool charFormatBold(const QTextCharFormat &format)
{
    // DemiBold or heavier counts as bold, and keptCharFormat stores it as plain Bold.
    return format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() >= QFont::DemiBold;
}

bool charFormatUnderline(const QTextCharFormat &format)
{
    return format.fontUnderline() || format.underlineStyle() != QTextCharFormat::NoUnderline;
}

QTextCharFormat keptCharFormat(const QTextCharFormat &source)
{
    // Starts empty, so every property of the source not copied below, such as a background, is
    // dropped.
    QTextCharFormat kept;
    const QString family = charFormatFamily(source);
    if (!family.isEmpty())
        kept.setFontFamilies({family});
    const qreal points = charFormatPointSize(source);
    if (points > 0)
        kept.setFontPointSize(storablePointSize(points));
    const QColor color = charFormatColor(source);
    if (color.isValid())
        kept.setForeground(color);
    if (charFormatBold(source))
        kept.setFontWeight(QFont::Bold);
    if (source.fontItalic())
        kept.setFontItalic(true);
    if (charFormatUnderline(source))
        kept.setFontUnderline(true);
    return kept;
}

} // namespace qelvio::richtext
