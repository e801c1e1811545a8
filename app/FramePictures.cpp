/*
 * Paints the main frame's drawn parts with QPainter: the title strip and its window buttons, and
 * the background with the header band and the four page-button labels. It also draws the logo, two
 * tool buttons, side panel titles and the navigator's backing picture. Each function draws into
 * the painter and rectangle it is given. paintTitleStrip and paintSidePanelTitle leave their pen
 * and font set on the painter, while the others save and restore it. The page-button positions
 * come from one fixed table in pageButtonRect, which places the labels and highlight here and is
 * also offered to callers.
 */
#include "app/FramePictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qelvio::app {

namespace frame {
namespace {

// StripTop and StripBottom are the two ends of the title strip gradient; Ink colours the inactive
// page labels, the logo name and the colour tool letter.
const QColor StripTop(36, 84, 150);
const QColor StripBottom(52, 106, 178);
const QColor Ink(34, 62, 104);

// The family name is given as UTF-8 bytes and defaults to 黑体; sizes are in pixels to match the
// pixel geometry every shape here is drawn in.
QFont uiFont(int pixelSize, bool bold = false, const char *family = "黑体")
{
    QFont font(QString::fromUtf8(family));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

QRect pageButtonRect(int index)
{
    // Two buttons sit inside each of the two frames drawn in paintBackground: indexes 0 and 1 in
    // the left frame (x 5 to 153), and 2 and 3 in the right (x 155 to 303). index must be 0 to 3,
    // the only entries.
    static const QRect rects[] = {QRect(17, 84, 59, 21), QRect(85, 84, 59, 21), QRect(167, 84, 59, 21),
                                  QRect(233, 84, 59, 21)};
    return rects[index];
}

void paintTitleStrip(QPainter &painter, const QRect &rect, const QString &caption)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, StripTop);
    gradient.setColorAt(1, StripBottom);
    painter.fillRect(rect, gradient);
    // A white line at alpha 40 along the top edge gives the strip a faint highlight.
    painter.setPen(QColor(255, 255, 255, 40));
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.setPen(QColor(235, 242, 252));
    painter.setFont(uiFont(12));
    // The caption starts 8 pixels in and is centred vertically.
    painter.drawText(rect.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
}

void paintTitleButton(QPainter &painter, const QRect &rect, TitleButtonKind kind,
                      qelvio::widgets::PictureButton::State state)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The normal state draws no fill, so the strip shows through; only other states get a
    // rectangle.
    if (state != qelvio::widgets::PictureButton::State::Normal) {
        QColor fill;
        // Close turns red, darker when pressed; any other button gets a dark blue when pressed and
        // translucent white otherwise.
        if (kind == TitleButtonKind::Close)
            fill = state == qelvio::widgets::PictureButton::State::Down ? QColor(176, 28, 36)
                                                                        : QColor(224, 52, 58);
        else
            fill = state == qelvio::widgets::PictureButton::State::Down ? QColor(20, 56, 108)
                                                                        : QColor(255, 255, 255, 52);
        painter.fillRect(rect, fill);
    }
    // Every glyph is drawn around the centre within about ±4.5 pixels, so it stays centred
    // whatever the button size.
    const QPointF c = QRectF(rect).center();
    QPen pen(Qt::white, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
    case TitleButtonKind::Close:
        painter.drawLine(QPointF(c.x() - 4.5, c.y() - 4.5), QPointF(c.x() + 4.5, c.y() + 4.5));
        painter.drawLine(QPointF(c.x() + 4.5, c.y() - 4.5), QPointF(c.x() - 4.5, c.y() + 4.5));
        break;
    case TitleButtonKind::Maximise:
        painter.drawRect(QRectF(c.x() - 4.5, c.y() - 4.5, 9, 9));
        painter.drawLine(QPointF(c.x() - 4.5, c.y() - 3.5), QPointF(c.x() + 4.5, c.y() - 3.5));
        break;
    case TitleButtonKind::Restore:
        // Restore draws a front box 7 by 7 at the lower left, and a polyline for only the visible
        // edges of a box behind it, up and to the right, so the back box never crosses the front
        // one.
        painter.drawRect(QRectF(c.x() - 4.5, c.y() - 2.0, 7, 7));
        painter.drawPolyline(QPolygonF({QPointF(c.x() - 2.0, c.y() - 2.0), QPointF(c.x() - 2.0, c.y() - 4.5),
                                        QPointF(c.x() + 5.0, c.y() - 4.5), QPointF(c.x() + 5.0, c.y() + 2.5),
                                        QPointF(c.x() + 2.5, c.y() + 2.5)}));
        break;
    case TitleButtonKind::Minimise:
        painter.drawLine(QPointF(c.x() - 4.5, c.y() + 3.5), QPointF(c.x() + 4.5, c.y() + 3.5));
        break;
    }
    painter.restore();
}

void paintBackground(QPainter &painter, const QRect &rect, int activePage)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect, QColor(243, 246, 250));

    // Header band behind the logo, the date and the tools.
    const QRect header(rect.left(), rect.top(), rect.width(), 110 - rect.top());
    QLinearGradient band(header.topLeft(), header.bottomLeft());
    band.setColorAt(0, QColor(232, 241, 252));
    band.setColorAt(1, QColor(214, 229, 246));
    painter.fillRect(header, band);
    QPainterPath wave;
    // A cubic curve from 18 pixels above the band's bottom on the left to 26 above it on the
    // right, pulled up by one control point and below the bottom by the other, then closed along
    // the bottom and filled with translucent white.
    wave.moveTo(header.left(), header.bottom() - 18);
    wave.cubicTo(header.left() + header.width() * 0.3, header.bottom() - 40,
                 header.left() + header.width() * 0.6, header.bottom() + 6, header.right(),
                 header.bottom() - 26);
    wave.lineTo(header.right(), header.bottom());
    wave.lineTo(header.left(), header.bottom());
    wave.closeSubpath();
    painter.fillPath(wave, QColor(255, 255, 255, 70));
    painter.setPen(QColor(176, 198, 224));
    painter.drawLine(header.bottomLeft(), header.bottomRight());

    // Frames behind the page buttons (Shape1, Shape3) and the labels the buttons show.
    for (const QRect &shape : {QRect(5, 83, 148, 23), QRect(155, 83, 148, 23)}) {
        painter.setPen(QColor(150, 176, 210));
        painter.setBrush(QColor(250, 252, 255));
        painter.drawRoundedRect(QRectF(shape).adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
    }
    // Label i goes with pageButtonRect(i) and with activePage == i, so activePage 0 highlights
    // 年度记事; a value outside 0 to 3 highlights none.
    static const char *labels[] = {"年度记事", "桌面月历", "一般记事", "日 历"};
    painter.setFont(uiFont(12));
    for (int i = 0; i < 4; ++i) {
        // Inset by 1 so the highlight sits inside the button's own rectangle.
        const QRectF box = QRectF(pageButtonRect(i)).adjusted(1, 1, -1, -1);
        if (i == activePage) {
            QLinearGradient fill(box.topLeft(), box.bottomLeft());
            fill.setColorAt(0, QColor(74, 132, 204));
            fill.setColorAt(1, QColor(44, 98, 170));
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(box, 9, 9);
            painter.setPen(Qt::white);
        } else {
            painter.setPen(Ink);
        }
        painter.drawText(box, Qt::AlignCenter, QString::fromUtf8(labels[i]));
    }
    painter.restore();
}

void paintLogo(QPainter &painter, const QRect &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A small desk calendar: white leaf, red binding strip, two rings.
    const QRectF leaf(rect.left() + 2, rect.top() + 12, 42, 42);
    painter.setPen(QPen(QColor(120, 146, 180), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(leaf, 6, 6);
    QPainterPath top;
    // A 13-high rounded rectangle joined with a plain one over its lower 6 pixels gives round top
    // corners and a square bottom edge; simplified merges them into one outline before filling.
    top.addRoundedRect(QRectF(leaf.left(), leaf.top(), leaf.width(), 13), 6, 6);
    top.addRect(QRectF(leaf.left(), leaf.top() + 7, leaf.width(), 6));
    painter.fillPath(top.simplified(), QColor(206, 58, 52));
    painter.setBrush(QColor(70, 80, 96));
    painter.setPen(Qt::NoPen);
    // The two rings are 4 by 9, start 4 pixels above the leaf and sit 10 pixels in from each side,
    // so they poke over the top edge.
    painter.drawRoundedRect(QRectF(leaf.left() + 10, leaf.top() - 4, 4, 9), 2, 2);
    painter.drawRoundedRect(QRectF(leaf.right() - 14, leaf.top() - 4, 4, 9), 2, 2);
    painter.setPen(QColor(206, 58, 52));
    painter.setFont(uiFont(22, true));
    // The character is centred in the leaf below the first 12 pixels, where the binding strip is.
    painter.drawText(QRectF(leaf.left(), leaf.top() + 12, leaf.width(), leaf.height() - 12), Qt::AlignCenter,
                     QStringLiteral("历"));

    painter.setPen(Ink);
    QFont name = uiFont(24, true, "Arial");
    painter.setFont(name);
    // The name and tagline start right of the leaf, which ends 44 pixels in.
    painter.drawText(QRectF(rect.left() + 54, rect.top() + 10, 120, 30), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Qelvio"));
    painter.setPen(QColor(74, 104, 146));
    painter.setFont(uiFont(14));
    painter.drawText(QRectF(rect.left() + 56, rect.top() + 38, 200, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("桌面月历 · 农历记事本"));
    painter.restore();
}

void paintColourTool(QPainter &painter, const QRect &rect, bool hovered)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovered) {
        painter.setPen(QColor(150, 176, 210));
        painter.setBrush(QColor(255, 255, 255, 160));
        painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    painter.setPen(Ink);
    painter.setFont(uiFont(13, true, "Arial"));
    painter.drawText(QRectF(rect.left(), rect.top(), rect.width(), rect.height() - 4), Qt::AlignCenter,
                     QStringLiteral("A"));
    // w leaves 3 pixels on each side; the four colour bars split it equally in the bottom 3
    // pixels, under the letter drawn in the height less 4.
    const qreal w = rect.width() - 6;
    const QColor colours[] = {QColor(214, 48, 49), QColor(253, 160, 40), QColor(46, 160, 67),
                              QColor(40, 110, 210)};
    for (int i = 0; i < 4; ++i)
        painter.fillRect(QRectF(rect.left() + 3 + i * w / 4, rect.bottom() - 3, w / 4, 3), colours[i]);
    painter.restore();
}

void paintWallpaperTool(QPainter &painter, const QRect &rect, bool hovered)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    // Hovering lightens both gradient stops instead of adding an outline as paintColourTool does.
    fill.setColorAt(0, hovered ? QColor(92, 150, 220) : QColor(74, 132, 204));
    fill.setColorAt(1, hovered ? QColor(60, 116, 190) : QColor(44, 98, 170));
    painter.setPen(QColor(36, 84, 150));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 5, 5);
    // A little monitor showing a landscape.
    const QRectF screen(box.left() + 8, box.top() + 7, 20, 13);
    painter.setPen(QPen(Qt::white, 1.2));
    painter.setBrush(QColor(200, 226, 250));
    painter.drawRoundedRect(screen, 1.5, 1.5);
    QPainterPath hill;
    hill.moveTo(screen.left() + 1, screen.bottom() - 1);
    hill.lineTo(screen.left() + 8, screen.top() + 5);
    hill.lineTo(screen.left() + 13, screen.bottom() - 4);
    hill.lineTo(screen.left() + 16, screen.top() + 7);
    hill.lineTo(screen.right() - 1, screen.bottom() - 1);
    hill.closeSubpath();
    painter.fillPath(hill, QColor(60, 130, 90));
    // The white pen set for the screen border also draws the stand: a 4-pixel neck down from the
    // screen's bottom centre and a 10-pixel foot.
    painter.drawLine(QPointF(screen.center().x(), screen.bottom()),
                     QPointF(screen.center().x(), screen.bottom() + 4));
    painter.drawLine(QPointF(screen.center().x() - 5, screen.bottom() + 4),
                     QPointF(screen.center().x() + 5, screen.bottom() + 4));
    painter.setPen(Qt::white);
    painter.setFont(uiFont(12));
    // The label is centred in the part of the box right of the 32-pixel icon area.
    painter.drawText(box.adjusted(32, 0, -4, 0), Qt::AlignCenter, QStringLiteral("设为壁纸"));
    painter.restore();
}

void paintSidePanelTitle(QPainter &painter, const QRect &rect, const QString &text)
{
    // Uses the same blue pair as the active page button's top stop, so side panels match the page
    // tabs.
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, QColor(74, 132, 204));
    fill.setColorAt(1, QColor(52, 106, 178));
    painter.fillRect(rect, fill);
    painter.setPen(Qt::white);
    painter.setFont(uiFont(13));
    painter.drawText(rect.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

} // namespace frame

QImage frame::navigatorBackground(const QSize &size)
{
    // RGB32 carries no alpha, so the calendar skips a key colour instead of transparent pixels.
    QImage picture(size, QImage::Format_RGB32);
    // The top-left pixel is the key colour the calendar leaves out: keep it white so
    // the corner blends into the frame.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wash(QPointF(0, 0), QPointF(size.width(), size.height()));
    wash.setColorAt(0.0, QColor(255, 255, 255));
    wash.setColorAt(0.45, QColor(226, 237, 250));
    wash.setColorAt(1.0, QColor(206, 224, 246));
    // The wash starts at (1, 1), so all of row 0 and column 0 stay white, the key pixel included.
    painter.fillRect(QRect(QPoint(1, 1), size - QSize(1, 1)), wash);
    // Two soft arcs, like the edge of a turned page.
    painter.setPen(QPen(QColor(190, 212, 240), 1.5));
    // Angles are in sixteenths of a degree: each arc starts at 200° and spans 70° on an ellipse
    // reaching above the top and past the right edge, so only its lower-left part is stroked. That
    // part is a curve from about a third of the way across down towards the lower right.
    painter.drawArc(QRectF(size.width() * 0.35, -size.height() * 0.6, size.width(), size.height() * 1.4),
                    200 * 16, 70 * 16);
    painter.setPen(QPen(QColor(214, 228, 246), 1.0));
    painter.drawArc(QRectF(size.width() * 0.45, -size.height() * 0.5, size.width(), size.height() * 1.4),
                    200 * 16, 70 * 16);
    return picture;
}

} // namespace qelvio::app
