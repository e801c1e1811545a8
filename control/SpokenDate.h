// Dates as a screen reader speaks them to the user: the Gregorian date, the weekday and
// the lunar date, in the words the calendar itself shows ("12月13日 星期日 农历冬月初五").
#pragma once

#include <QDate>
#include <QString>

namespace qelvio::control {

// "12月13日 星期日 农历冬月初五"; with the year first ("2026年12月13日 ...") when asked.
// The lunar date is left out where the engine gives none.
QString spokenDate(const QDate &date, bool withYear = false);

} // namespace qelvio::control
