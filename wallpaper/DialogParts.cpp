/*
 * Each painting helper takes a QPainter and a target rect, draws at fixed offsets from the rect's
 * top-left corner, and wraps its work in save and restore so the caller's pen, brush and font come
 * back unchanged. CloseButton gives PictureButton a drawing lambda that picks the fill and cross
 * colours from the button state, at a fixed 39 by 20 size.
 */
#include "wallpaper/DialogParts.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QWindow>

namespace qelvio::wallpaper {

namespace dialogparts {

void paintPicSelBackground(QPainter &painter, const QRect &rect)
{
    painter.save();
    // The body gradient runs top to bottom over the whole rect; the band is then painted over its
    // top 46 pixels.
    QLinearGradient body(rect.topLeft(), rect.bottomLeft());
    body.setColorAt(0.0, QColor(226, 238, 250));
    body.setColorAt(0.18, QColor(244, 249, 254));
    body.setColorAt(1.0, QColor(232, 240, 248));
    painter.fillRect(rect, body);
    // The title band the logo and the close button sit on.
    QLinearGradient band(rect.topLeft(), QPoint(rect.left(), rect.top() + 46));
    band.setColorAt(0.0, QColor(72, 128, 184));
    band.setColorAt(1.0, QColor(108, 160, 210));
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 46), band);
    painter.setPen(QColor(52, 98, 148));
    // adjusted(0, 0, -1, -1) keeps the one-pixel border inside rect, since drawRect with a pen
    // reaches one pixel past the width and height.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

void paintPicSelLogo(QPainter &painter, const QRect &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A small framed landscape: the kind of picture the dialog manages.
    const QRectF frame(rect.left() + 4.5, rect.top() + 8.5, 34, 26);
    painter.setPen(QPen(QColor(255, 255, 255), 2));
    painter.setBrush(QColor(150, 196, 232));
    painter.drawRoundedRect(frame, 3, 3);
    QPainterPath hills;
    hills.moveTo(frame.left() + 1, frame.bottom() - 1);
    hills.lineTo(frame.left() + 11, frame.top() + 12);
    hills.lineTo(frame.left() + 18, frame.top() + 18);
    hills.lineTo(frame.left() + 25, frame.top() + 9);
    hills.lineTo(frame.right() - 1, frame.bottom() - 1);
    hills.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(58, 124, 82));
    painter.drawPath(hills);
    painter.setBrush(QColor(255, 214, 92));
    painter.drawEllipse(QPointF(frame.left() + 9, frame.top() + 7), 3.5, 3.5);

    QFont font(QStringLiteral("黑体"));
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255));
    // The title starts 48 pixels in, right of the framed picture, and is centred vertically in the
    // top 42 pixels.
    painter.drawText(QRect(rect.left() + 48, rect.top(), rect.width() - 48, 42),
                     Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("背景图片选择"));
    painter.restore();
}

void paintQuestionMark(QPainter &painter, const QRect &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 2 pixels so the 1-pixel outline stays inside rect; the radial highlight is centred
    // a fifth of the size up and left of the centre.
    const QRectF circle = QRectF(rect).adjusted(2, 2, -2, -2);
    QRadialGradient shade(circle.center() - QPointF(circle.width() / 5, circle.height() / 5),
                          circle.width() * 0.7);
    shade.setColorAt(0.0, QColor(120, 178, 240));
    shade.setColorAt(1.0, QColor(34, 96, 178));
    painter.setPen(QPen(QColor(24, 74, 140), 1));
    painter.setBrush(shade);
    painter.drawEllipse(circle);
    QFont font(QStringLiteral("Arial Black"));
    // The glyph size follows the circle: a circle 24 pixels high gets int(16.8) = 16 pixels.
    font.setPixelSize(int(circle.height() * 0.7));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
    painter.restore();
}

CloseButton::CloseButton(QWidget *parent)
    : qelvio::widgets::PictureButton(
          [](QPainter &painter, const QRect &rect, State state) {
              painter.setRenderHint(QPainter::Antialiasing);
              QColor fill = Qt::transparent;
              QColor cross(232, 240, 250);
              // The normal state keeps a transparent fill, so only the light cross shows;
              // Highlight and Down fill with red shades.
              if (state == State::Highlight) {
                  fill = QColor(226, 72, 64);
                  cross = Qt::white;
              } else if (state == State::Down) {
                  fill = QColor(168, 40, 36);
                  cross = QColor(240, 210, 208);
              }
              painter.fillRect(rect, fill);
              painter.setPen(QPen(cross, 1.6, Qt::SolidLine, Qt::RoundCap));
              const QPointF centre = QRectF(rect).center();
              // Each arm reaches 4.5 pixels from the centre, giving a 9 by 9 pixel cross.
              const double arm = 4.5;
              painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
              painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
          },
          QSize(Width, Height), parent)
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("关闭"));
}

} // namespace dialogparts

} // namespace qelvio::wallpaper
