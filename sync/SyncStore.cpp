/*
 * Translates between a note's sync place and value and the note store's own tables: readNote
 * fetches what the store holds at a place, addWrite queues a value into a NoteWrites batch, and
 * scannedNote turns a row from a store scan into a place and value. Each switches on NoteKind,
 * with place.key choosing the month, day plan, year, general list or anniversary uid, and
 * place.number, counted from 1, choosing the cell or line inside it. Rich kinds use value.rich,
 * line kinds use text and colour, and anniversaries use value.anniversary.
 */
#include "sync/SyncStore.h"

#include "store/NoteScan.h"
#include "store/TDM.h"

#include <map>

namespace qelvio::sync {

using namespace qelvio::store;

NoteValue readNote(TDM &store, const NotePlace &place)
{
    NoteValue value;
    // place.number counts from 1, so note 1 reads element 0 of the loaded array.
    const size_t index = size_t(place.number - 1);
    switch (place.kind) {
    case NoteKind::Desk:
        value.rich = store.loadMonthCells(place.key)[index];
        break;
    case NoteKind::DayPlan:
        value.rich = store.loadDayPlan(place.key);
        break;
    case NoteKind::Year:
        // Year notes keep the year as text in place.key, so it is converted to an int for the
        // store call.
        value.rich = store.loadYearNotes(place.key.toInt())[index];
        break;
    case NoteKind::General:
    case NoteKind::Calendar: {
        // General lines belong to the list named by place.key; the calendar's lines form a single
        // list, so its key is not used.
        const LineNotes lines =
            place.kind == NoteKind::General ? store.loadGeneralNotes(place.key) : store.loadCalendarNotes();
        value.text = lines.texts[index];
        value.colour = lines.colours[index];
        break;
    }
    case NoteKind::Memo:
        value.text = store.loadMemo()[index];
        break;
    case NoteKind::Anniversary:
        // Every row is checked; with no matching uid, value.anniversary stays default-constructed,
        // and with several, the last one wins.
        for (const AnniversaryRow &row : store.loadAnniversaries())
            if (row.uid == place.key)
                value.anniversary = row;
        break;
    }
    return value;
}

void addWrite(NoteWrites &writes, const NotePlace &place, const NoteValue &value)
{
    const int index = place.number - 1;
    switch (place.kind) {
    case NoteKind::Desk:
        writes.deskNotes.push_back({place.key, {index, value.rich}});
        break;
    case NoteKind::DayPlan:
        writes.dayPlans.push_back({place.key, value.rich});
        break;
    case NoteKind::Year:
        writes.yearNotes.push_back({place.key.toInt(), {index, value.rich}});
        break;
    case NoteKind::General:
        writes.generalLines.push_back({place.key, {index, value.text, value.colour}});
        break;
    case NoteKind::Calendar:
        writes.calendarLines.push_back({index, value.text, value.colour});
        break;
    case NoteKind::Memo:
        // Memo lines are queued with place.number itself, not with the 0-based index the other
        // kinds use.
        writes.memoLines.push_back({place.number, value.text});
        break;
    case NoteKind::Anniversary:
        // An empty title marks an anniversary as removed, so only its uid is queued, for deletion.
        if (value.anniversary.title.isEmpty()) {
            writes.removedAnniversaries.push_back(place.key);
        } else {
            AnniversaryRow row = value.anniversary;
            // The uid is always taken from the place, whatever uid the incoming value carried.
            row.uid = place.key;
            row.remindFrom = QDateTime::currentDateTime();
            writes.syncedAnniversaries.push_back(row);
        }
        break;
    }
}

std::optional<std::pair<NotePlace, NoteValue>> scannedNote(const ScannedNote &note)
{
    using Table = ScannedNote::Table;
    // at() throws std::out_of_range for a table missing from this map.
    static const std::map<Table, NoteKind> kinds = {
        {Table::Desk, NoteKind::Desk},
        {Table::DayPlan, NoteKind::DayPlan},
        {Table::Year, NoteKind::Year},
        {Table::GeneralLine, NoteKind::General},
        {Table::CalendarLine, NoteKind::Calendar},
        {Table::Memo, NoteKind::Memo},
        {Table::Anniversary, NoteKind::Anniversary},
    };
    NotePlace place;
    place.kind = kinds.at(note.table);
    place.key = note.key;
    place.number = note.number;
    // Round trip: if the place's text form does not parse back to an equal place, the row is
    // dropped rather than given a place no file could carry.
    if (NotePlace::parse(place.text()) != place)
        return std::nullopt;
    return std::pair{place, NoteValue{note.content, note.text, note.colour, note.anniversary}};
}

} // namespace qelvio::sync
