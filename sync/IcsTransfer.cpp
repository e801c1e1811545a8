/*
 * Converts between the notebook and iCalendar text. The place lists name every note of a desk
 * month, a year, a general month or the calendar page; the two exports turn notes into components
 * of one calendar, read either from an open TDM or by scanning the database file. decideImport
 * classifies one component (anniversary, exact place, day plan line or skip), and both
 * importCalendar and importWritesNotes rely on it, so they agree on what a file would change.
 * importCalendar gathers every change in memory first and then issues a single store write.
 */
#include "sync/IcsTransfer.h"

#include "ical/Ical.h"
#include "pages/richtext/RtfReader.h"
#include "pages/richtext/RtfWriter.h"
#include "reminders/AnniversaryIcs.h"
#include "store/NoteScan.h"
#include "store/StoreError.h"
#include "store/TDM.h"
#include "support/NoteText.h"
#include "sync/SyncStore.h"

#include <QDateTime>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <map>

namespace qelvio::sync {

using namespace qelvio::reminders;
using namespace qelvio::richtext;
using namespace qelvio::store;

namespace {

NotePlace placeOf(NoteKind kind, const QString &key, int number)
{
    NotePlace place;
    place.kind = kind;
    place.key = key;
    place.number = number;
    return place;
}

QString monthKeyOf(int year, int month)
{
    return TDM::monthKey(year, month);
}

QByteArray calendarText(ical::Component &calendar)
{
    return ical::serialize(calendar.get());
}

// Whether every non-blank line of `text` is already a line of `stored`.
bool alreadyHolds(const QString &stored, const QString &text)
{
    // The trimmed text must appear somewhere within `stored`. Text that is blank after trimming
    // counts as held, so an empty line is never appended.
    const QString wanted = support::trimBlank(text);
    if (wanted.isEmpty())
        return true;
    return stored.contains(wanted);
}

// The RTF is loaded into a scratch document, the line is added and the document is written back. A
// new block is opened only when the document already has text, so an empty day plan gets the line
// as its first paragraph with no blank one before it.
QByteArray appendLine(const QByteArray &rich, const QString &line)
{
    QTextDocument document;
    RtfReader::load(document, rich);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    if (!document.toPlainText().isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
    return RtfWriter::write(document);
}

// Gives a start time as a prefix with a trailing space, e.g. 9:05 gives "09:05 ", so an event
// reads "09:05 Meeting". A date-only (all-day), null or missing DTSTART gives an empty prefix.
QString timeOf(icalcomponent *component)
{
    icalproperty *property = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
    if (!property)
        return {};
    const struct icaltimetype time = icalproperty_get_dtstart(property);
    if (time.is_date || icaltime_is_null_time(time))
        return {};
    return QStringLiteral("%1:%2 ")
        .arg(time.hour, 2, 10, QLatin1Char('0'))
        .arg(time.minute, 2, 10, QLatin1Char('0'));
}

// The start date is preferred; DUE is read only when no valid start date exists, and a null DUE
// leaves the day invalid.
QDate dueOrStart(icalcomponent *component)
{
    QDate day = ical::startDate(component);
    if (!day.isValid())
        if (icalproperty *due = icalcomponent_get_first_property(component, ICAL_DUE_PROPERTY)) {
            const struct icaltimetype time = icalproperty_get_due(due);
            if (!icaltime_is_null_time(time))
                day = ical::dayOf(time);
        }
    return day;
}

} // namespace

// Desk cells 1 to 42 under the month's key come first, then one DayPlan per day. February 2024
// therefore gives 42 + 29 = 71 places.
std::vector<NotePlace> deskMonthPlaces(int year, int month)
{
    std::vector<NotePlace> places;
    for (int cell = 1; cell <= 42; ++cell)
        places.push_back(placeOf(NoteKind::Desk, monthKeyOf(year, month), cell));
    const QDate first(year, month, 1);
    for (int day = 1; day <= first.daysInMonth(); ++day)
        places.push_back(placeOf(NoteKind::DayPlan, TDM::dayKey(year, month, day), 1));
    return places;
}

std::vector<NotePlace> yearPlaces(int year)
{
    std::vector<NotePlace> places;
    // Keyed by the year alone, with the month as the number.
    for (int month = 1; month <= 12; ++month)
        places.push_back(placeOf(NoteKind::Year, QString::number(year), month));
    return places;
}

std::vector<NotePlace> generalPlaces(int year, int month)
{
    std::vector<NotePlace> places;
    for (int line = 1; line <= 42; ++line)
        places.push_back(placeOf(NoteKind::General, monthKeyOf(year, month), line));
    return places;
}

std::vector<NotePlace> calendarPlaces()
{
    std::vector<NotePlace> places;
    // Calendar places carry an empty key and are told apart only by their number.
    for (int line = 1; line <= 42; ++line)
        places.push_back(placeOf(NoteKind::Calendar, QString(), line));
    return places;
}

// Reads rows straight from the database file through scanNotes rather than through a TDM. Empty
// notes, and those componentOf turns into no component, are left out and not counted; `count` may
// be null.
QByteArray exportAllNotes(const QString &databaseFile, int *count)
{
    ical::Component calendar = ical::newCalendar();
    int written = 0;
    scanNotes(databaseFile, [&](const ScannedNote &scanned) {
        const auto note = scannedNote(scanned);
        if (note && !isEmptyNote(note->first, note->second))
            if (icalcomponent *component = componentOf(note->first, note->second)) {
                icalcomponent_add_component(calendar.get(), component);
                ++written;
            }
        return true;
    });
    if (count)
        *count = written;
    return calendarText(calendar);
}

// Like exportAllNotes, but only the listed places are read, from the open store.
QByteArray exportNotes(TDM &store, const std::vector<NotePlace> &places, int *count)
{
    ical::Component calendar = ical::newCalendar();
    int written = 0;
    for (const NotePlace &place : places) {
        const NoteValue value = readNote(store, place);
        if (!isEmptyNote(place, value))
            if (icalcomponent *component = componentOf(place, value)) {
                icalcomponent_add_component(calendar.get(), component);
                ++written;
            }
    }
    if (count)
        *count = written;
    return calendarText(calendar);
}

// Anniversary events are tried first. Every other component is classified by its kind, and the
// action stays as constructed unless a later step sets it.
ImportDecision decideImport(icalcomponent *component, int number)
{
    ImportDecision decision;
    if (anniversaryics::isAnniversaryEvent(component)) {
        if (const auto row = anniversaryics::readEvent(component, number, &decision.reason)) {
            decision.action = ImportDecision::Action::ToAnniversary;
            decision.anniversary = *row;
            // One of ours (a sync folder's file, or an export, whose UID is the file's)
            // keeps its name, so the notebook and the folder know it as one. Exports
            // of older versions named it by its row id, which is no name elsewhere.
            const QString uid = ical::text(component, ICAL_UID_PROPERTY);
            const QString prefix = QStringLiteral("qelvio-anniversary-");
            // The text after the prefix must be at least 32 characters long to be taken as the
            // name; otherwise the key property is parsed instead. Either way the name is used only
            // when it resolves to an anniversary place.
            const auto place = uid.startsWith(prefix) && uid.size() >= prefix.size() + 32
                                   ? NotePlace::anniversary(uid.mid(prefix.size()))
                                   : NotePlace::parse(ical::extensionText(component, KeyProperty));
            if (place && place->kind == NoteKind::Anniversary)
                decision.anniversary.uid = place->key;
        }
        return decision;
    }
    const QString summary = ical::text(component, ICAL_SUMMARY_PROPERTY);
    switch (icalcomponent_isa(component)) {
    case ICAL_VJOURNAL_COMPONENT: {
        bool hasKey = false;
        ical::extensionText(component, KeyProperty, &hasKey);
        // A journal whose key property names a readable note goes back to that exact place with
        // its full value.
        if (hasKey) {
            QString error;
            if (const auto note = readComponent(component, &error)) {
                decision.action = ImportDecision::Action::ToPlace;
                decision.place = note->place;
                decision.value = note->value;
                return decision;
            }
            // A key naming no place: the journal still has a date and a text.
        }
        decision.day = ical::startDate(component);
        const QString description = ical::text(component, ICAL_DESCRIPTION_PROPERTY);
        // The description is preferred, and the summary is used only when there is none.
        decision.line = description.isEmpty() ? summary : description;
        break;
    }
    case ICAL_VTODO_COMPONENT:
        decision.day = dueOrStart(component);
        decision.line = QStringLiteral("待办：") + summary;
        break;
    case ICAL_VEVENT_COMPONENT:
        decision.day = ical::startDate(component);
        decision.line = timeOf(component) + summary;
        break;
    // Kinds other than journal, to-do and event return with no reason, so the caller counts them
    // as skipped without a message.
    default:
        return decision;
    }
    // Both checks return before the action is set, leaving the reason for the caller's skip list.
    if (!decision.day.isValid()) {
        decision.reason = QStringLiteral("“%1”没有日期").arg(summary);
        return decision;
    }
    if (support::trimBlank(decision.line).isEmpty()) {
        decision.reason = QStringLiteral("%1年%2月%3日的一项没有文字")
                              .arg(decision.day.year())
                              .arg(decision.day.month())
                              .arg(decision.day.day());
        return decision;
    }
    decision.action = ImportDecision::Action::ToDayPlan;
    // Every dated item lands in note 1 of that day's plan.
    decision.place = placeOf(NoteKind::DayPlan,
                             TDM::dayKey(decision.day.year(), decision.day.month(), decision.day.day()), 1);
    return decision;
}

bool importCalendar(TDM &store, const QByteArray &text, ImportResult *result, QString *error)
{
    // On a parse failure the error comes from parseCalendar and nothing is read or written.
    const ical::Component calendar = ical::parseCalendar(text, error);
    if (!calendar)
        return false;
    // Every place touched, as it will be: several items may go to one day plan.
    std::map<QString, std::pair<NotePlace, NoteValue>> touched;
    std::map<QString, NoteValue> before;
    try {
        // The first touch of a place reads it from the store and keeps a copy in `before`; later
        // touches return the same in-memory value. Two events on one day therefore both append to
        // one plan, and the plan is read only once.
        const auto valueAt = [&](const NotePlace &place) -> NoteValue & {
            auto found = touched.find(place.text());
            if (found == touched.end()) {
                const NoteValue stored = readNote(store, place);
                before[place.text()] = stored;
                found = touched.emplace(place.text(), std::pair{place, stored}).first;
            }
            return found->second.second;
        };
        NoteWrites writes;
        std::vector<std::pair<NotePlace, NoteValue>> anniversaries;
        // Loaded once. Duplicates are checked against these rows and against rows queued earlier
        // in this file, so an anniversary listed twice is added only once.
        const std::vector<AnniversaryRow> stored = store.loadAnniversaries();
        const QDateTime now = QDateTime::currentDateTime();
        int number = 0;
        for (icalcomponent *component = icalcomponent_get_first_component(calendar.get(), ICAL_ANY_COMPONENT);
             component; component = icalcomponent_get_next_component(calendar.get(), ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind kind = icalcomponent_isa(component);
            // Time zones are not counted, so a file holding only time zones ends with `number` at
            // zero.
            if (kind == ICAL_VTIMEZONE_COMPONENT)
                continue;
            // The ordinal of this component among non-timezone components is handed to readEvent.
            const ImportDecision decision = decideImport(component, ++number);
            switch (decision.action) {
            case ImportDecision::Action::ToAnniversary: {
                const auto same = [&](const AnniversaryRow &row) {
                    return anniversaryics::sameAnniversary(row, decision.anniversary) ||
                           (!row.uid.isEmpty() && row.uid == decision.anniversary.uid);
                };
                if (std::any_of(stored.begin(), stored.end(), same) ||
                    std::any_of(writes.anniversaries.begin(), writes.anniversaries.end(), same)) {
                    ++result->unchanged;
                } else {
                    AnniversaryRow row = decision.anniversary;
                    // Reminders for imported anniversaries count from the moment of import.
                    row.remindFrom = now;
                    // Named here, not by the store, so a sync folder can follow.
                    if (row.uid.isEmpty())
                        row.uid = AnniversaryRow::newUid();
                    writes.anniversaries.push_back(row);
                    anniversaries.push_back({*NotePlace::anniversary(row.uid), NoteValue()});
                    anniversaries.back().second.anniversary = row;
                    ++result->added;
                    ++result->anniversaries;
                }
                break;
            }
            case ImportDecision::Action::Skip:
                ++result->skipped;
                if (!decision.reason.isEmpty())
                    result->skipReasons << decision.reason;
                break;
            case ImportDecision::Action::ToPlace: {
                NoteValue &value = valueAt(decision.place);
                // Equal values, or text already contained in the note, change nothing. An empty
                // note is replaced outright; otherwise the two are merged.
                if (value == decision.value || alreadyHolds(shownText(decision.place, value),
                                                            shownText(decision.place, decision.value))) {
                    ++result->unchanged;
                } else if (isEmptyNote(decision.place, value)) {
                    value = decision.value;
                    ++result->added;
                } else {
                    value = mergeTheirs(decision.place, value, decision.value);
                    ++result->added;
                }
                break;
            }
            case ImportDecision::Action::ToDayPlan: {
                NoteValue &value = valueAt(decision.place);
                // Matched against the plan's plain text, so importing the same file twice appends
                // nothing the second time.
                if (alreadyHolds(plainTextOf(value.rich), decision.line)) {
                    ++result->unchanged;
                } else {
                    value.rich = appendLine(value.rich, decision.line);
                    ++result->added;
                }
                break;
            }
            }
        }
        // Returns before any write, so the store stays untouched.
        if (number == 0) {
            *error = QStringLiteral("文件中没有事件、待办或日志，没有可导入的内容。");
            return false;
        }
        // Only places whose final value differs from the value read before are written. A day
        // whose line was already held is left out of both the store write and `written`.
        for (const auto &[text, entry] : touched) {
            if (entry.second == before[text])
                continue;
            addWrite(writes, entry.first, entry.second);
            result->written.push_back(entry);
        }
        // Notes and anniversaries go to the store in one call. Anniversaries are added to
        // `written` only after that call returns.
        store.write(writes);
        result->written.insert(result->written.end(), anniversaries.begin(), anniversaries.end());
    } catch (const StoreError &failure) {
        *error =
            QStringLiteral("记事数据库未能写入，什么也没有导入：%1").arg(QString::fromUtf8(failure.what()));
        // Cleared on failure, so the caller finds nothing to record.
        result->written.clear();
        return false;
    }
    return true;
}

// Parses and classifies like importCalendar but never opens a store. It returns true at the first
// component bound for a place or a day plan; an anniversary-only or unreadable file gives false.
bool importWritesNotes(const QByteArray &text)
{
    QString error;
    const ical::Component calendar = ical::parseCalendar(text, &error);
    if (!calendar)
        return false;
    for (icalcomponent *component = icalcomponent_get_first_component(calendar.get(), ICAL_ANY_COMPONENT);
         component; component = icalcomponent_get_next_component(calendar.get(), ICAL_ANY_COMPONENT)) {
        const ImportDecision::Action action = decideImport(component).action;
        if (action == ImportDecision::Action::ToPlace || action == ImportDecision::Action::ToDayPlan)
            return true;
    }
    return false;
}

} // namespace qelvio::sync
