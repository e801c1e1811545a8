/*
 * Sets the look the calendar controls share: title, frame and week-number line shown, week numbers
 * hidden, selection kept visible, bold 12-pixel dates and 12-pixel lunar dates, and a fixed colour
 * scheme. Colours given as numbers go through the note field's conversion; the rest are named
 * constants.
 */
#include "pages/FormCalendarStyle.h"

#include "control/ChnCalendarPicker.h"
#include "pages/LineNoteEdit.h"

namespace qelvio::pages {

using namespace qelvio::control;

namespace {

// A colour value as the form gives it: decimal, low byte red.
QColor colourValue(int value)
{
    // The low byte is red, the next green and the third blue, so 255 gives pure red and 16711680
    // pure blue; a negative value gives the palette's text colour.
    return LineNoteEdit::colourOf(value);
}

// Colours the style uses as they are, without the value conversion.
const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);
const QColor Blue(0, 0, 255);
const QColor Grey(128, 128, 128);
const QColor Black(0, 0, 0);

} // namespace

void applyFormCalendarStyle(TChnCalendar &target)
{
    TChnCalendar *calendar = &target;
    calendar->setShowTitle(true);
    calendar->setShowWeekNum(false);
    calendar->setShowFrame(true);
    calendar->setShowWeekNumLine(true);
    calendar->setHideSelection(false);
    // Pixel sizes keep the date fonts the same size whatever the screen's resolution.
    QFont dateFont(QStringLiteral("黑体"));
    dateFont.setPixelSize(12);
    dateFont.setBold(true);
    calendar->setFontDate(dateFont);
    QFont lunarFont(QStringLiteral("宋体"));
    lunarFont.setPixelSize(12);
    calendar->setFontCnDate(lunarFont);
    calendar->setAlphaBlend(50);
    calendar->setCenter(false);
    // Setters not called here keep the calendar's own values, so the caller's later settings are
    // the only other changes.
    calendar->setColorTitleWeekLine(colourValue(12961221));
    calendar->setColorTitleWeekEnd(Red);
    calendar->setColorTitleWeek(colourValue(5197647));
    calendar->setColorCnDate(Green);
    calendar->setColorDate(colourValue(5197647));
    calendar->setColorHoliday(colourValue(33023));
    calendar->setColorLunarHolDay(colourValue(16733011));
    calendar->setColorCnHolDay(colourValue(33023));
    calendar->setColorSelectedStart(colourValue(5484032));
    calendar->setColorSelectedEnd(colourValue(6673664));
    calendar->setColorSelectedFrame(colourValue(4625152));
    calendar->setColorWeekNum(Grey);
    calendar->setColorShowFrame(Grey);
    calendar->setColorTitleToday(Blue);
    calendar->setColorTitleYear(Blue);
    calendar->setColorTitleSelected(Grey);
    calendar->setColorTitleConstellation(Black);
    calendar->setColorTitleAnimalsYear(Black);
}

} // namespace qelvio::pages
