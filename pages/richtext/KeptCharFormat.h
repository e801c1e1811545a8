// The character formats a note keeps: font family, size, colour, bold, italic and
// underline. The RTF writer stores exactly these, and pasted text is reduced to them,
// so nothing shows on screen that a save would drop.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextCharFormat>

namespace qelvio::richtext {

// The family a format asks for, or an empty string when it leaves the family to the
// document's default font.
QString charFormatFamily(const QTextCharFormat &format);

// The size a format asks for in points (pixel sizes converted at 96 dots per inch),
// or 0 when it leaves the size to the document's default font.
qreal charFormatPointSize(const QTextCharFormat &format);

// RTF stores sizes in half points; sizes outside what a font can sensibly be drawn
// at are clamped so a damaged value cannot make the layout allocate huge glyphs.
inline constexpr int kMinimumHalfPoints = 2;
inline constexpr int kMaximumHalfPoints = 3276;

// A point size rounded to the half points RTF stores and clamped to the range above.
qreal storablePointSize(qreal points);

// The size of a font in points, pixel sizes converted at 96 dots per inch; 0 when unknown.
qreal fontPointSize(const QFont &font);

// The explicit text colour of a format, or an invalid colour when it has none.
QColor charFormatColor(const QTextCharFormat &format);

bool charFormatBold(const QTextCharFormat &format);
bool charFormatUnderline(const QTextCharFormat &format);

// A new format holding only the kept properties of the source, with a pixel size
// turned into points and any brush into its plain colour.
QTextCharFormat keptCharFormat(const QTextCharFormat &source);

} // namespace qelvio::richtext
