#pragma once
// The calendar engine's dates (no Qt) as Qt's and back, for the documents and all that
// shows or stores their days.
#include "calendar/CivilDate.h"

#include <QDate>

namespace qelvio::notes {

inline qelvio::calendar::CivilDate civilDate(const QDate &date)
{
    return {date.year(), date.month(), date.day()};
}

inline QDate hostDate(const qelvio::calendar::CivilDate &date)
{
    return QDate(date.year, date.month, date.day);
}

} // namespace qelvio::notes
