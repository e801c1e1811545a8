// What a screen reader finds in the calendar control's grid: a table of six weeks by seven
// days whose cells read their whole date ("2026年2月14日 星期六 农历腊月廿七 情人节 调休上班"),
// with the selected day marked selected, so that the grid is read as a calendar and not as a
// picture.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace qelvio::control {

// The interface for a CalendarGridView, for QAccessible::installFactory.
QAccessibleInterface *calendarGridAccessible(const QString &className, QObject *object);

} // namespace qelvio::control
