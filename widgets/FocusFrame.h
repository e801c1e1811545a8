// The frame that marks the note field holding the keyboard focus: the fields are drawn
// without frames of their own, so without it only a thin caret tells where typing goes.
#pragma once

#include <QColor>
#include <QRect>

class QPainter;
class QWidget;

namespace qelvio::widgets {

inline const QColor FocusFrameColour(30, 100, 230);
constexpr int FocusFrameWidth = 2;

// Fills a ring FocusFrameWidth wide just inside the rectangle.
void paintFocusFrame(QPainter &painter, const QRect &rect);

// From now on the field shows the frame inside its edges while it has the focus (a text
// edit on its viewport, over the text).
void showFocusFrame(QWidget *field);

} // namespace qelvio::widgets
