#pragma once
// Anniversaries as iCalendar events. Reading: an event that repeats, has an alarm
// or was written by us is an anniversary (a yearly RRULE repeats by the solar date, RRULE:RSCALE=CHINESE by
// the lunar date, BYMONTH=5L meaning the leap fifth month; anything else happens
// once; a VALARM with a relative TRIGGER gives the reminder). Writing: explicit
// dates (RDATE) for the years ahead, which every server and client accepts, and
// the lunar rule as X-QELVIO-RRULE for clients that understand it.
#include "store/AnniversaryRow.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <libical/ical.h>
#include <optional>
#include <vector>

namespace qelvio::notes {
struct AnniversaryEntry;
}

namespace qelvio::reminders {

namespace anniversaryics {

// Whether an event of an imported calendar is an anniversary: it repeats, has an
// alarm, or was written by our export. Other events are one day's business and
// go to that day's plan.
bool isAnniversaryEvent(icalcomponent *event);
// The anniversary of one event (the `number`th of its file, for the message); nothing,
// with *error in words for the user, when it has no start date.
std::optional<qelvio::store::AnniversaryRow> readEvent(icalcomponent *event, int number, QString *error);
// Whether two anniversaries are one: the same title and the same rule. A file
// imported twice adds nothing twice.
bool sameAnniversary(const qelvio::store::AnniversaryRow &one, const qelvio::store::AnniversaryRow &other);

// The anniversaries of every VEVENT of a calendar text, none stored yet. False,
// with *error in words for the user, when the file cannot be read whole, holds no
// event, or an event has no start date: then nothing is to be imported.
bool readEvents(const QByteArray &text, std::vector<qelvio::store::AnniversaryRow> *rows, QString *error);

// The event of one anniversary, with its occurrences from `from` on for `years`
// years, its UID made of the row's uid as the sync folder names it; null when
// it has no date. Owned by the caller's calendar once added.
icalcomponent *eventOf(const qelvio::notes::AnniversaryEntry &entry, const QDate &from, int years = 30);
// A calendar of the anniversaries, with their occurrences from `from` on for `years` years.
QByteArray writeCalendar(const std::vector<qelvio::notes::AnniversaryEntry> &entries, const QDate &from,
                         int years = 30);

} // namespace anniversaryics

} // namespace qelvio::reminders
