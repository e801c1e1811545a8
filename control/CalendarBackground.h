// The calendar control's background: white, an optional frame, the year and month
// of the shown date as large faint numbers behind the grid, and an optional picture
// blended in with a fixed opacity. It is rendered once per date or property change
// and every paint of the control and its grid copies from it.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>

#include <vector>

class QPainter;

namespace qelvio::control {

struct BackgroundSettings
{
    QSize size;                   // the control, in logical pixels
    qreal devicePixelRatio = 1.0; // of the screen the control is on
    QRect gridRect;               // the grid, in control coordinates
    qreal scale = 1.0;            // of the design (see scaledFont)
    bool showFrame = true;
    QColor frameColor;
    bool showBackYearMonth = true;
    int year = 0;
    int month = 0;
    QColor yearColor;
    QColor monthColor;
    QImage picture; // null: no background picture
    bool center = false;
    bool stretch = false;
    int alphaBlend = 50;

    bool operator==(const BackgroundSettings &other) const;
};

class CalendarBackground
{
  public:
    // Renders the background when any input differs from the last rendering; true
    // when it did. The placed picture is kept while the picture, its placement and
    // the size stay the same.
    bool update(const BackgroundSettings &settings);
    // Renders whatever the inputs.
    void rebuild(const BackgroundSettings &settings);

    const QImage &image() const { return m_image; }
    // The picture placed on white at the control's size; null without a picture.
    const QImage &pictureBitmap() const { return m_pictureBitmap; }

    // The rectangle a w x h picture is stretched into inside a W x H area: as large
    // as fits with the picture's proportions, at the top left or centred.
    static QRect fittedRect(QSize picture, QSize area, bool center);
    // The picture drawn on white at `size` as `center` and `stretch` place it.
    static QImage placePicture(const QImage &picture, QSize size, qreal devicePixelRatio, bool center,
                               bool stretch);
    // Mixes the picture bitmap into the background: opacity alphaBlend mod 100
    // percent, and pixels of the colour of the picture bitmap's top-left pixel left
    // out. Both images are RGB32 of the same size.
    static void blend(QImage &background, const QImage &pictureBitmap, int alphaBlend);

  private:
    // Draws a number centred in its band, clipped to it, from a rendering kept
    // for the next rebuild.
    void drawNumber(QPainter &painter, const QRect &band, const QString &text, const QFont &font,
                    const QColor &color, qreal ratio);
    static QRect inkBounds(const QImage &image);

    struct RenderedNumber
    {
        QString text;
        QFont font;
        QColor color;
        QSize bandSize;
        qreal ratio;
        QPointF offset; // of the image in the band, in logical pixels
        QImage image;   // the glyphs' pixels only
    };
    std::vector<RenderedNumber> m_numbers;

    QImage m_image;
    QImage m_pictureBitmap;
    BackgroundSettings m_rendered;
    bool m_hasRendered = false;
    // Inputs of m_pictureBitmap.
    qint64 m_pictureKey = 0;
    QSize m_pictureSize;
    qreal m_pictureRatio = 0;
    bool m_pictureCenter = false;
    bool m_pictureStretch = false;
};

} // namespace qelvio::control
