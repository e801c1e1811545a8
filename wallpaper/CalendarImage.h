// Draws the cell table into the wallpaper's content picture: the month image (a seven-column grid with
// weekday headers, each cell holding its day label and note) or the notes image (a ruled two-column
// list). Both are drawn at fixed pixel sizes with a 12-pixel Song face, so the picture is the same on
// every screen.
#pragma once

#include "wallpaper/CellTable.h"

#include <QImage>
#include <QRect>
#include <QString>

namespace qelvio::wallpaper {

namespace calendarimage {

inline constexpr int MonthWidth = 750;
inline constexpr int MonthHeight = 500;
inline constexpr int NotesWidth = 660;
inline constexpr int NotesHeight = 500;

// The text face: 9 points at 96 dots per inch. Lines are 12 pixels apart with the baseline 10 pixels
// below a line's top, as the Song face's own metrics give.
inline constexpr int FontPixels = 12;
inline constexpr int LinePitch = 12;
inline constexpr int BaselineOffset = 10;

// Texts are black and rules white on white paper, so that only the texts reach the wallpaper (the
// mixing leaves pure white out). Tests draw the rules in a visible colour to check the geometry.
struct Colours
{
    QRgb text = qRgb(0, 0, 0);
    QRgb rules = qRgb(255, 255, 255);
    QRgb paper = qRgb(255, 255, 255);
    // The holiday marks: 休 in the red, 班 in the slate every calendar of the program uses.
    QRgb dayOff = qRgb(222, 61, 45);
    QRgb workDay = qRgb(90, 100, 112);
};

// Header text of weekday column n: 1 "星期一" .. 6 "星期六"; any other n gives the empty string
// (column 0's "星期日" is written by the month image itself).
QString WeekDayName(int n);

// Where cell k's text goes, as a rectangle whose right and bottom edges are outside it.
QRect monthCellTextRect(int k);
QRect notesCellTextRect(int k);

QImage drawMonthImage(const CellTable &cells, const Colours &colours = {});
QImage drawNotesImage(const CellTable &cells, const Colours &colours = {});

} // namespace calendarimage

} // namespace qelvio::wallpaper
