// Colours, fonts and single-line text drawing for the calendar control, in the
// terms its layout was designed in: TColor values (0x00BBGGRR), font sizes in
// points at 96 dots per inch, and the line metrics of the Windows fonts named in
// the layout. The installed substitutes (Noto CJK, DejaVu) have much taller line
// boxes; placing their glyphs on the baseline the original font would have used
// keeps every text where the fixed pixel layout expects it.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace qelvio::control {

// A TColor value: low byte red, then green, then blue. The top byte (system colours)
// is ignored.
QColor colorFromTColor(quint32 value);
quint32 tcolorFromColor(const QColor &color);

// Points at 96 dots per inch, rounded like the platform's MulDiv: 9 pt = 12 px.
int pointsToPixels(int points);

// A font of the given Windows family at a point size, sized in pixels so the layout
// is the same on every screen. "Arial Black" asks for the heaviest weight.
QFont layoutFont(const QString &family, int points, bool bold = false);

// The control is designed at 313 x 253 pixels; a larger control draws its design
// magnified by a scale of 1 or more. These give a design length, and a design font,
// at that scale.
int scaledPixels(int pixels, qreal scale);
QFont scaledFont(const QFont &font, qreal scale);

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Center, Bottom };

// Ascent and line height, in pixels, that text of this font is placed with.
struct LineMetrics
{
    qreal ascent = 0;
    qreal height = 0;
};
LineMetrics lineMetrics(const QFont &font);

// Width of the text in this font.
int textWidth(const QFont &font, const QString &text);

// Draws one line of text in the rectangle with the painter's current font and pen,
// aligned as asked; text wider than the rectangle ends in an ellipsis. Nothing is
// drawn for an empty text or a rectangle without width.
void drawLineText(QPainter &painter, const QRect &rect, const QString &text, HorizontalAlign horizontal,
                  VerticalAlign vertical);

// A line one pixel wide just inside the rectangle's edges. Lines are filled, not
// stroked, so they cover whole pixels of the layout on screens of any pixel ratio.
void drawFrame(QPainter &painter, const QRect &rect, const QColor &color);

} // namespace qelvio::control
