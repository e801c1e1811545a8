// The decorations of the password dialog and the lock screen, drawn in code: flat
// shapes in the soft blues of the two windows' frames. Each function fills the given
// rectangle of a picture widget.
#pragma once

#include "widgets/PaintedPicture.h"

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace qelvio::lock {

namespace lockpictures {

// One of these decorations as a widget: drawn smooth, named as the tests find it.
qelvio::widgets::PaintedPicture *
makePicture(const QString &objectName, qelvio::widgets::PaintedPicture::Painter painter, QWidget *parent);

// What the lock screen and the password dialog share of their style sheets: labels,
// the password fields and the push buttons. Each window adds its own parts.
QString formStyleSheet();

// A closed padlock fitted into the rectangle: shackle in the colour, body filled with
// it, keyhole in the keyhole colour.
void paintPadlock(QPainter &painter, const QRectF &area, const QColor &colour, const QColor &keyhole);

// Password dialog: frame, title strip, its icon, and the body behind the controls.
void paintDialogFrame(QPainter &painter, const QRect &area);
void paintDialogTitleStrip(QPainter &painter, const QRect &area);
void paintDialogIcon(QPainter &painter, const QRect &area);
void paintDialogBody(QPainter &painter, const QRect &area);

// Lock screen: outer frame, white panel frame, top and bottom strips, the padlock
// picture on the left and the header of the field panel.
void paintLockFrame(QPainter &painter, const QRect &area);
void paintLockPanelFrame(QPainter &painter, const QRect &area);
void paintLockTopStrip(QPainter &painter, const QRect &area);
void paintLockBottomStrip(QPainter &painter, const QRect &area);
void paintLockSidePicture(QPainter &painter, const QRect &area);
void paintLockHeader(QPainter &painter, const QRect &area);

// The close button's cross, in the given colour.
void paintCloseCross(QPainter &painter, const QRectF &area, const QColor &colour);

} // namespace lockpictures

} // namespace qelvio::lock
