#include "sync/SyncStore.h"

#include "store/TDM.h"

namespace qelvio::sync {

using namespace qelvio::store;

NoteValue readNote(TDM &store, const NotePlace &place)
{
    NoteValue value;
    const size_t index = size_t(place.number - 1);
    switch (place.kind) {
    case NoteKind::Desk:
        value.rich = store.loadMonthCells(place.key)[index];
        break;
    case NoteKind::DayPlan:
        value.rich = store.loadDayPlan(place.key);
        break;
    case NoteKind::Year:
        value.rich = store.loadYearNotes(place.key.toInt())[index];
        break;
    case NoteKind::General:
    case NoteKind::Calendar: {
        const LineNotes lines =
            place.kind == NoteKind::General ? store.loadGeneralNotes(place.key) : store.loadCalendarNotes();
        value.text = lines.texts[index];
        value.colour = lines.colours[index];
        break;
    }
    case NoteKind::Memo:
        value.text = store.loadMemo()[index];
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
        writes.memoLines.push_back({place.number, value.text});
        break;
    }
}

} // namespace qelvio::sync
