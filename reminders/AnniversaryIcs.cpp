/*
 * Converts between stored anniversaries and iCalendar VEVENTs through libical. On import,
 * readEvents parses the text, and readEvent builds a Once rule from each event's start date. It
 * then lets our origin date and rule properties (or else a standard RRULE) and the first relative
 * VALARM refine that rule, before rowOf turns it into a row. On export, eventOf lists the
 * occurrences within the window as DTSTART plus RDATEs and stores the origin date and the rule in
 * X-QELVIO properties, so that re-importing rebuilds the same rule. writeCalendar gathers those
 * events into one serialized calendar.
 */
#include "reminders/AnniversaryIcs.h"

#include "calendar/Anniversary.h"
#include "calendar/LunarDate.h"
#include "ical/Ical.h"
#include "notes/AnniversaryDocument.h"
#include "notes/CivilDates.h"

#include <QStringList>
#include <cstdlib>

namespace qelvio::reminders {

namespace anniversaryics {

using namespace qelvio::notes;
using namespace qelvio::store;
namespace calendar = qelvio::calendar;

namespace {

// Our own properties: the rule and the first day, which explicit dates lose.
constexpr const char *RuleProperty = "X-QELVIO-RRULE";
// DTSTART on export is the first occurrence in the window, so the anniversary's own first date
// travels separately here, as yyyyMMdd.
constexpr const char *OriginProperty = "X-QELVIO-ORIGIN";

// libical ends each BY-list with ICAL_RECURRENCE_ARRAY_MAX, so a first entry equal to it means the
// list is empty. The rule passes only if it is yearly, has an interval of 0 or 1, and has no
// COUNT, no UNTIL and none of the listed BY-parts. BYMONTH may hold at most one entry; BYMONTHDAY
// is left to applyRecurrence.
bool isPlainYearly(const icalrecurrencetype &rule)
{
    if (rule.freq != ICAL_YEARLY_RECURRENCE || rule.interval > 1 || rule.count > 0 ||
        !icaltime_is_null_time(rule.until))
        return false;
    for (const short *list : {rule.by_second, rule.by_minute, rule.by_hour, rule.by_day, rule.by_year_day,
                              rule.by_week_no, rule.by_set_pos})
        if (list[0] != ICAL_RECURRENCE_ARRAY_MAX)
            return false;
    return rule.by_month[0] == ICAL_RECURRENCE_ARRAY_MAX || rule.by_month[1] == ICAL_RECURRENCE_ARRAY_MAX;
}

// Fills the repeat of `rule` (dated already) from a recurrence rule.
void applyRecurrence(const icalrecurrencetype &recurrence, calendar::Anniversary &rule)
{
    // Any other rule leaves the repeat as readEvent set it: Once.
    if (!isPlainYearly(recurrence))
        return;
    // rscale may be null. An empty or GREGORIAN scale means the solar date; any other scale but
    // CHINESE leaves the event Once.
    const QString scale = QString::fromUtf8(recurrence.rscale ? recurrence.rscale : "").toUpper();
    if (scale == QLatin1String("CHINESE")) {
        rule.repeat = calendar::Repeat::Lunar;
        // The lunar month and day are first derived from the solar date. An explicit BYMONTH or
        // BYMONTHDAY below overrides that derived value, but cannot undo a fall back to Once.
        if (!calendar::setLunarFromDate(rule))
            rule.repeat = calendar::Repeat::Once;
        // libical encodes a leap month such as 5L inside the one value; the two month helpers
        // split it into the month number and the leap flag.
        if (recurrence.by_month[0] != ICAL_RECURRENCE_ARRAY_MAX) {
            rule.lunarMonth = icalrecurrencetype_month_month(recurrence.by_month[0]);
            rule.lunarLeap = icalrecurrencetype_month_is_leap(recurrence.by_month[0]) != 0;
        }
        // A negative BYMONTHDAY, which counts from the month's end, is ignored, so the derived day
        // stays.
        if (recurrence.by_month_day[0] != ICAL_RECURRENCE_ARRAY_MAX && recurrence.by_month_day[0] > 0)
            rule.lunarDay = recurrence.by_month_day[0];
        // A month outside 1..12 or a day outside 1..30 turns the anniversary into a one-off.
        if (rule.lunarMonth < 1 || rule.lunarMonth > 12 || rule.lunarDay < 1 || rule.lunarDay > 30)
            rule.repeat = calendar::Repeat::Once;
    } else if (scale.isEmpty() || scale == QLatin1String("GREGORIAN")) {
        rule.repeat = calendar::Repeat::Solar;
    }
}

// The reminder from the first VALARM with a relative trigger: its offset from the
// event's start, as days before and a time of day.
void applyAlarm(icalcomponent *event, const icaltimetype &start, calendar::Anniversary &rule)
{
    // The rule starts with no reminder. Alarms with an absolute trigger, which has a non-null
    // time, are skipped, and only the first relative one counts.
    rule.remindDaysBefore = calendar::kNoReminder;
    for (icalcomponent *alarm : ical::children(event, ICAL_VALARM_COMPONENT)) {
        icalproperty *trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!trigger)
            continue;
        const icaltriggertype value = icalproperty_get_trigger(trigger);
        if (!icaltime_is_null_time(value.time))
            continue;
        // An all-day start counts from midnight.
        const QDateTime begin(ical::dayOf(start),
                              start.is_date ? QTime(0, 0) : QTime(start.hour, start.minute, start.second));
        // Example: a trigger of -PT15H on an all-day start lands at 09:00 on the day before,
        // giving one day before and minute 540.
        const QDateTime at = begin.addSecs(icaldurationtype_as_int(value.duration));
        // The days-before count is clamped to 0..kMaxRemindDaysBefore, so a trigger after the
        // start counts as the same day.
        rule.remindDaysBefore =
            int(qBound<qint64>(0, at.date().daysTo(begin.date()), qint64(calendar::kMaxRemindDaysBefore)));
        rule.remindMinute = at.time().hour() * 60 + at.time().minute();
        return;
    }
}

QString eventName(int number, const QString &title)
{
    return title.isEmpty() ? QStringLiteral("第 %1 个事件").arg(number)
                           : QStringLiteral("第 %1 个事件“%2”").arg(number).arg(title);
}

} // namespace

// Any RRULE or any VALARM is enough here, even a rule that applyRecurrence will later reject; such
// an event is then imported as Once.
bool isAnniversaryEvent(icalcomponent *event)
{
    if (icalcomponent_isa(event) != ICAL_VEVENT_COMPONENT)
        return false;
    bool ours = false;
    ical::extensionText(event, OriginProperty, &ours);
    return ours || icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) ||
           icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT);
}

std::optional<AnniversaryRow> readEvent(icalcomponent *event, int number, QString *error)
{
    const QString title = ical::text(event, ICAL_SUMMARY_PROPERTY).trimmed();
    const icaltimetype start = icalcomponent_get_dtstart(event);
    // An event without a usable start date stops the whole import through readEvents.
    if (icaltime_is_null_time(start) || !ical::dayOf(start).isValid()) {
        *error = QStringLiteral("%1没有开始日期。").arg(eventName(number, title));
        return std::nullopt;
    }
    calendar::Anniversary rule;
    rule.title = (title.isEmpty() ? QStringLiteral("（无标题）") : title).toStdString();
    rule.repeat = calendar::Repeat::Once;
    rule.date = {start.year, start.month, start.day};
    bool ours = false;
    const QString origin = ical::extensionText(event, OriginProperty, &ours);
    // A valid origin replaces the start date; one that does not parse leaves DTSTART as the date.
    if (ours) {
        const QDate day = QDate::fromString(origin, QStringLiteral("yyyyMMdd"));
        if (day.isValid())
            rule.date = notes::civilDate(day);
    }
    // Our own rule takes priority over a standard RRULE, because export writes the lunar rule only
    // into our property.
    const QString ownRule = ical::extensionText(event, RuleProperty, &ours);
    if (ours) {
        // A rule read from text owns its RSCALE name (strdup'ed by libical); one read from
        // a property below only points into that property.
        icalrecurrencetype recurrence = icalrecurrencetype_from_string(ownRule.toUtf8().constData());
        applyRecurrence(recurrence, rule);
        std::free(recurrence.rscale);
    } else if (icalproperty *recurrence = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)) {
        applyRecurrence(icalproperty_get_rrule(recurrence), rule);
    }
    applyAlarm(event, start, rule);
    // The description becomes the row's notes after rowOf, since the rule itself carries no notes.
    AnniversaryRow row = AnniversaryDocument::rowOf(rule);
    row.notes = ical::text(event, ICAL_DESCRIPTION_PROPERTY);
    return row;
}

bool readEvents(const QByteArray &text, std::vector<AnniversaryRow> *rows, QString *error)
{
    const ical::Component calendarFile = ical::parseCalendar(text, error);
    if (!calendarFile)
        return false;
    // Events are read in file order, numbered from 1. The first failure returns at once, leaving
    // *rows untouched, so either every event is imported or none is.
    const std::vector<icalcomponent *> events = ical::children(calendarFile.get(), ICAL_VEVENT_COMPONENT);
    if (events.empty()) {
        *error = QStringLiteral("文件中没有事件（VEVENT），没有可导入的纪念日。");
        return false;
    }
    std::vector<AnniversaryRow> found;
    int number = 0;
    for (icalcomponent *event : events) {
        const std::optional<AnniversaryRow> row = readEvent(event, ++number, error);
        if (!row)
            return false;
        found.push_back(*row);
    }
    *rows = std::move(found);
    return true;
}

// Notes, reminder, id and uid are not compared, so an edited note does not turn a re-imported
// event into a second anniversary.
bool sameAnniversary(const AnniversaryRow &one, const AnniversaryRow &other)
{
    return one.title == other.title && one.repeat == other.repeat && one.year == other.year &&
           one.month == other.month && one.day == other.day && one.lunarMonth == other.lunarMonth &&
           one.lunarDay == other.lunarDay && one.lunarLeap == other.lunarLeap;
}

icalcomponent *eventOf(const AnniversaryEntry &entry, const QDate &from, int years)
{
    const calendar::Anniversary &rule = entry.rule;
    // The window ends on the day before `from` plus `years`. For example, 2025-03-01 with 30 years
    // ends on 2055-02-28.
    const QDate last = from.addYears(years).addDays(-1);
    const auto days = calendar::occurrencesBetween(rule, notes::civilDate(from), notes::civilDate(last));
    const QDate origin = notes::hostDate(rule.date);
    // With no occurrence in the window, DTSTART falls back to the origin date. An invalid date
    // returns null before anything is allocated.
    const QDate first = days.empty() ? origin : notes::hostDate(days.front());
    if (!first.isValid())
        return nullptr;
    icalcomponent *event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    // The sync folder's name for it (NotePlace), so an exported event and its file are one.
    const QString own = entry.row.uid.isEmpty() ? QString::number(entry.row.id) : entry.row.uid;
    ical::addText(event, ICAL_UID_PROPERTY, QStringLiteral("qelvio-anniversary-") + own);
    icalcomponent_add_property(
        event, icalproperty_new_dtstamp(icaltime_current_time_with_zone(icaltimezone_get_utc_timezone())));
    ical::addText(event, ICAL_SUMMARY_PROPERTY, entry.row.title);
    if (!entry.row.notes.isEmpty())
        ical::addText(event, ICAL_DESCRIPTION_PROPERTY, entry.row.notes);
    icalcomponent_add_property(event, icalproperty_new_dtstart(ical::dateValue(first)));
    // Every occurrence after the first becomes its own RDATE, with a date value and no period.
    for (std::size_t i = 1; i < days.size(); ++i) {
        icaldatetimeperiodtype date{};
        date.time = ical::dateValue(notes::hostDate(days[i]));
        date.period = icalperiodtype_null_period();
        icalcomponent_add_property(event, icalproperty_new_rdate(date));
    }
    // The origin is always written, even for a one-off, so that re-import restores it; an event
    // with neither rule property reads back as Once.
    ical::addExtension(event, OriginProperty, origin.toString(QStringLiteral("yyyyMMdd")));
    // For example, lunar month 5 (leap) on day 3 gives
    // "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=5L;BYMONTHDAY=3".
    if (rule.repeat == calendar::Repeat::Lunar)
        ical::addExtension(event, RuleProperty,
                           QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=%1%2;BYMONTHDAY=%3")
                               .arg(rule.lunarMonth)
                               .arg(rule.lunarLeap ? QStringLiteral("L") : QString())
                               .arg(rule.lunarDay));
    else if (rule.repeat == calendar::Repeat::Solar)
        ical::addExtension(event, RuleProperty, QStringLiteral("FREQ=YEARLY"));
    // Only a value of zero or more gets an alarm.
    if (rule.remindDaysBefore >= 0) {
        icalcomponent *alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        ical::addText(alarm, ICAL_DESCRIPTION_PROPERTY, entry.row.title);
        icaltriggertype trigger{};
        trigger.time = icaltime_null_time();
        // The offset is in seconds from the start. One day before at 09:00 gives (540 − 1440) × 60
        // = −54000, which applyAlarm reads back as one day before, minute 540.
        trigger.duration =
            icaldurationtype_from_int((rule.remindMinute - rule.remindDaysBefore * 24 * 60) * 60);
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_component(event, alarm);
    }
    return event;
}

QByteArray writeCalendar(const std::vector<AnniversaryEntry> &entries, const QDate &from, int years)
{
    // Events without a date are left out, and the calendar takes ownership of each event it adds.
    ical::Component calendarFile = ical::newCalendar();
    for (const AnniversaryEntry &entry : entries)
        if (icalcomponent *event = eventOf(entry, from, years))
            icalcomponent_add_component(calendarFile.get(), event);
    return ical::serialize(calendarFile.get());
}

} // namespace anniversaryics

} // namespace qelvio::reminders
