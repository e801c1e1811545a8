#pragma once
// Anniversaries as iCalendar events. Reading: each VEVENT of a calendar is one
// anniversary (a yearly RRULE repeats by the solar date, RRULE:RSCALE=CHINESE by
// the lunar date, BYMONTH=5L meaning the leap fifth month; anything else happens
// once; a VALARM with a relative TRIGGER gives the reminder). Writing: explicit
// dates (RDATE) for the years ahead, which every server and client accepts, and
// the lunar rule as X-QELVIO-RRULE for clients that understand it.
#include "store/AnniversaryRow.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

namespace qelvio::notes {
struct AnniversaryEntry;
}

namespace qelvio::reminders {

namespace anniversaryics {

// The anniversaries of every VEVENT of a calendar text, none stored yet. False,
// with *error in words for the user, when the file cannot be read whole, holds no
// event, or an event has no start date: then nothing is to be imported.
bool readEvents(const QByteArray &text, std::vector<qelvio::store::AnniversaryRow> *rows, QString *error);

// A calendar of the anniversaries, with their occurrences from `from` on for `years` years.
QByteArray writeCalendar(const std::vector<qelvio::notes::AnniversaryEntry> &entries, const QDate &from,
                         int years = 30);

} // namespace anniversaryics

} // namespace qelvio::reminders
