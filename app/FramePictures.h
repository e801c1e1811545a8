// The pictures of the main window's frame, all painted in code: the title strip, the
// title buttons in their three states, the window background with the page-button
// labels, the logo and the small tool pictures.
#pragma once

#include "widgets/PictureButton.h"

#include <QImage>

#include <QPixmap>
#include <QString>

namespace qelvio::app {

namespace frame {

enum class TitleButtonKind { Close, Maximise, Restore, Minimise };

void paintTitleStrip(QPainter &painter, const QRect &rect, const QString &caption);
void paintTitleButton(QPainter &painter, const QRect &rect, TitleButtonKind kind,
                      qelvio::widgets::PictureButton::State state);
// The window background below the title strip, with the header band, the frames
// behind the page buttons and their labels; activePage is 0..3 in the order
// 年度记事, 桌面月历, 一般记事, 日历 (the order of the buttons on screen).
void paintBackground(QPainter &painter, const QRect &rect, int activePage);
void paintLogo(QPainter &painter, const QRect &rect);
void paintColourTool(QPainter &painter, const QRect &rect, bool hovered);
void paintWallpaperTool(QPainter &painter, const QRect &rect, bool hovered);
void paintSidePanelTitle(QPainter &painter, const QRect &rect, const QString &text);
// The date navigator's background picture: a pale wash behind the month and year.
QImage navigatorBackground(const QSize &size);

// Where the header draws the page-button labels (form coordinates).
QRect pageButtonRect(int index);

} // namespace frame

} // namespace qelvio::app
