/*
 * Draws the decorations of the password dialog and the lock screen with QPainter: flat fills,
 * vertical gradients, one-pixel borders and a padlock shape that several pictures reuse at
 * different sizes. The helpers in the anonymous namespace fill lines, borders and gradients, and
 * each public paint function draws only inside the rectangle its widget hands over. makePicture
 * wraps any of these functions in a widget that repaints it at its own size. formStyleSheet gives
 * the Qt style sheet text that both windows share for labels, password fields and buttons.
 */
#include "lock/LockPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace qelvio::lock {

namespace lockpictures {
namespace {

// The named frame colours of the two windows and the blues that go with them.
const QColor DialogBorder(152, 168, 182);
const QColor LockFill(220, 231, 255);
const QColor LockBorder(153, 168, 206);
const QColor LockPanelBorder(146, 168, 218);
const QColor FieldPanel(228, 235, 253);
const QColor Accent(86, 124, 200);
// The two strip blues: the lock screen's top strip runs StripTop to StripBottom and its bottom
// strip runs the other way.
const QColor StripTop(132, 164, 226);
const QColor StripBottom(100, 136, 210);

// A one-pixel line along an edge, filled rather than stroked so antialiasing cannot
// smear it over two pixels.
void fillLine(QPainter &painter, const QRect &line, const QColor &colour)
{
    painter.fillRect(line, colour);
}

// The four lines lie inside the area, because QRect's right() and bottom() are left+width-1 and
// top+height-1. The corner pixels are filled twice in the same colour, so no seam shows.
void paintBorder(QPainter &painter, const QRect &area, const QColor &colour)
{
    fillLine(painter, QRect(area.left(), area.top(), area.width(), 1), colour);
    fillLine(painter, QRect(area.left(), area.bottom(), area.width(), 1), colour);
    fillLine(painter, QRect(area.left(), area.top(), 1, area.height()), colour);
    fillLine(painter, QRect(area.right(), area.top(), 1, area.height()), colour);
}

// The gradient runs from the top-left to the bottom-left corner, so the colour changes only from
// top to bottom. Its points are in the painter's coordinates, so it lines up with the area
// wherever the area sits.
void paintVerticalGradient(QPainter &painter, const QRect &area, const QColor &top, const QColor &bottom)
{
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(area, gradient);
}

} // namespace

// save and restore keep the pen and brush set here from leaking into the caller's later drawing.
// All sizes are fractions of the largest centred square, so a 24 by 24 area gives stroke max(1.5,
// 2.88) = 2.88, a body 18.24 wide and 13.44 high starting 10.56 down, and a shackle 11.04 wide.
void paintPadlock(QPainter &painter, const QRectF &area, const QColor &colour, const QColor &keyhole)
{
    painter.save();
    const qreal side = std::min(area.width(), area.height());
    const QRectF square(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    const qreal stroke = std::max<qreal>(1.5, side * 0.12);
    const QRectF body(square.left() + side * 0.12, square.top() + side * 0.44, side * 0.76, side * 0.56);
    const qreal shackleWidth = side * 0.46;
    const QRectF shackleArc(square.center().x() - shackleWidth / 2, square.top() + stroke / 2, shackleWidth,
                            shackleWidth);

    QPainterPath shackle;
    // The shackle's legs start one pixel inside the body's top and use a flat cap, so no gap shows
    // where they meet the body.
    shackle.moveTo(shackleArc.left(), body.top() + 1);
    shackle.lineTo(shackleArc.left(), shackleArc.center().y());
    // The arc starts at 180 degrees, the left side, and sweeps -180 degrees through the top to the
    // right side, which makes the shackle's round top.
    shackle.arcTo(shackleArc, 180, -180);
    shackle.lineTo(shackleArc.right(), body.top() + 1);
    painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shackle);

    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(body, side * 0.09, side * 0.09);

    painter.setBrush(keyhole);
    const qreal radius = side * 0.08;
    // The keyhole is a circle 40% of the way down the body, with a slot 0.9 radius wide running
    // down from its centre for a third of the body's height.
    const QPointF centre(body.center().x(), body.top() + body.height() * 0.40);
    painter.drawEllipse(centre, radius, radius);
    painter.drawRect(QRectF(centre.x() - radius * 0.45, centre.y(), radius * 0.9, body.height() * 0.34));
    painter.restore();
}

void paintDialogFrame(QPainter &painter, const QRect &area)
{
    painter.fillRect(area, Qt::white);
    paintBorder(painter, area, DialogBorder);
}

void paintDialogTitleStrip(QPainter &painter, const QRect &area)
{
    paintVerticalGradient(painter, area, QColor(244, 247, 253), QColor(222, 231, 246));
    fillLine(painter, QRect(area.left(), area.bottom(), area.width(), 1), QColor(198, 210, 228));
}

void paintDialogIcon(QPainter &painter, const QRect &area)
{
    paintPadlock(painter, QRectF(area).adjusted(1, 1, -1, -1), Accent, QColor(236, 242, 252));
}

// The bottom bands, badge and rule are placed at fixed pixel offsets from the area's top-left, so
// they suit the size the dialog gives this body.
void paintDialogBody(QPainter &painter, const QRect &area)
{
    paintVerticalGradient(painter, area, Qt::white, QColor(240, 245, 253));

    // Two soft bands along the bottom, behind the apply button.
    const qreal left = area.left(), right = area.right() + 1, bottom = area.bottom() + 1;
    const qreal height = area.height();
    QPainterPath back;
    back.moveTo(left, bottom - height * 0.20);
    back.cubicTo(left + area.width() * 0.35, bottom - height * 0.34, left + area.width() * 0.62,
                 bottom - height * 0.06, right, bottom - height * 0.26);
    back.lineTo(right, bottom);
    back.lineTo(left, bottom);
    back.closeSubpath();
    // LockFill at alpha 150, and the front band at alpha 140, let the body gradient show through
    // the bands.
    painter.fillPath(back, QColor(LockFill.red(), LockFill.green(), LockFill.blue(), 150));

    QPainterPath front;
    front.moveTo(left, bottom - height * 0.07);
    front.cubicTo(left + area.width() * 0.30, bottom - height * 0.01, left + area.width() * 0.66,
                  bottom - height * 0.20, right, bottom - height * 0.10);
    front.lineTo(right, bottom);
    front.lineTo(left, bottom);
    front.closeSubpath();
    painter.fillPath(front, QColor(196, 213, 246, 140));

    // A badge with a padlock left of the settings.
    const QPointF badge(area.left() + 32, area.top() + 52);
    painter.setPen(QPen(QColor(204, 218, 244), 1));
    painter.setBrush(QColor(230, 238, 252));
    painter.drawEllipse(badge, 22, 22);
    // The padlock is drawn in a 24-pixel square around the centre of the 22-radius badge.
    paintPadlock(painter, QRectF(badge.x() - 12, badge.y() - 13, 24, 24), Accent, Qt::white);

    // A hairline under the title that fades out to the right.
    const QRect rule(area.left() + 63, area.top() + 38, area.width() - 83, 1);
    QLinearGradient fade(rule.topLeft(), rule.topRight());
    fade.setColorAt(0, QColor(152, 168, 182, 170));
    fade.setColorAt(1, QColor(152, 168, 182, 0));
    painter.fillRect(rule, fade);
}

void paintLockFrame(QPainter &painter, const QRect &area)
{
    painter.fillRect(area, LockFill);
    paintBorder(painter, area, LockBorder);
}

void paintLockPanelFrame(QPainter &painter, const QRect &area)
{
    paintBorder(painter, area, LockPanelBorder);
}

void paintLockTopStrip(QPainter &painter, const QRect &area)
{
    paintVerticalGradient(painter, area, StripTop, StripBottom);
    fillLine(painter, QRect(area.left(), area.top(), area.width(), 1), QColor(168, 192, 238));
    // With the lock screen's 22-pixel strip, side is min(16, 14) = 14. The +0.5 makes up for
    // QRect::center rounding (top+bottom)/2 down.
    const int side = std::min(area.height() - 6, 14);
    paintPadlock(painter, QRectF(area.left() + 6, area.center().y() - side / 2.0 + 0.5, side, side),
                 Qt::white, StripBottom);
}

void paintLockBottomStrip(QPainter &painter, const QRect &area)
{
    paintVerticalGradient(painter, area, StripBottom, StripTop);
}

void paintLockSidePicture(QPainter &painter, const QRect &area)
{
    paintVerticalGradient(painter, area, QColor(246, 249, 255), FieldPanel);
    fillLine(painter, QRect(area.right(), area.top(), 1, area.height()), QColor(206, 218, 244));

    // In the lock screen's 66 by 104 picture, the centre falls at x 33 and y 47.84. The padlock's
    // 32-pixel square sits in a 25-radius disc, with two small dots beside it.
    const QPointF centre(area.left() + area.width() / 2.0, area.top() + area.height() * 0.46);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(214, 226, 251));
    painter.drawEllipse(centre, 25, 25);
    painter.setBrush(QColor(200, 215, 248));
    painter.drawEllipse(QPointF(centre.x() + 14, centre.y() + 22), 5, 5);
    painter.drawEllipse(QPointF(centre.x() - 18, centre.y() - 21), 3, 3);
    paintPadlock(painter, QRectF(centre.x() - 16, centre.y() - 17, 32, 32), Accent, Qt::white);
}

void paintLockHeader(QPainter &painter, const QRect &area)
{
    QLinearGradient band(area.topLeft(), area.topRight());
    band.setColorAt(0, QColor(210, 223, 251));
    band.setColorAt(1, FieldPanel);
    painter.fillRect(area, band);
    fillLine(painter, QRect(area.left(), area.bottom(), area.width(), 1), QColor(206, 218, 244));

    // A small person for the user line below.
    const qreal middle = area.center().y() + 0.5;
    const QPointF head(area.left() + 13, middle - 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Accent);
    painter.drawEllipse(head, 3.2, 3.2);
    QPainterPath shoulders;
    shoulders.moveTo(head.x() - 6, middle + 7);
    shoulders.cubicTo(head.x() - 6, middle + 1, head.x() + 6, middle + 1, head.x() + 6, middle + 7);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
}

void paintCloseCross(QPainter &painter, const QRectF &area, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap));
    // A 30% inset on every side leaves the middle 40% for the cross, so a 20 by 20 area gets an 8
    // by 8 cross from (6, 6) to (14, 14).
    const QRectF cross =
        area.adjusted(area.width() * 0.3, area.height() * 0.3, -area.width() * 0.3, -area.height() * 0.3);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.bottomLeft(), cross.topRight());
    painter.restore();
}

// The picture is parented to the given widget, and the painter function is moved into it.
// Antialiasing is switched on for every picture made here.
qelvio::widgets::PaintedPicture *
makePicture(const QString &objectName, qelvio::widgets::PaintedPicture::Painter painter, QWidget *parent)
{
    auto *picture = new qelvio::widgets::PaintedPicture(std::move(painter), parent);
    picture->setObjectName(objectName);
    picture->setAntialiased(true);
    return picture;
}

// Each window appends its own rules after this text; the lock screen appends its two panel
// backgrounds.
QString formStyleSheet()
{
    return QStringLiteral(R"(
QLabel { color: rgb(44, 56, 78); }
QLineEdit {
    border: 1px solid rgb(160, 180, 218); border-radius: 2px; background: white; padding: 0 2px;
    selection-background-color: rgb(86, 124, 200);
    lineedit-password-character: 42;
}
QLineEdit:focus { border-color: rgb(86, 124, 200); }
QPushButton {
    color: rgb(30, 58, 104); border: 1px solid rgb(146, 168, 218); border-radius: 3px;
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 white, stop: 1 rgb(222, 232, 254));
}
QPushButton:hover, QPushButton:focus { border-color: rgb(86, 124, 200); }
QPushButton:hover {
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 white, stop: 1 rgb(207, 222, 252));
}
QPushButton:pressed { background: rgb(203, 218, 250); }
)");
}

} // namespace lockpictures

} // namespace qelvio::lock
