/*
 * A one-note document: note 0 holds a day's whole plan, read from and written to the store under
 * the day key.
 */
#include "notes/DayPlanDocument.h"

#include "store/TDM.h"

namespace qelvio::notes {

using namespace qelvio::store;

DayPlanDocument::DayPlanDocument(TDM &store, QObject *parent) : NoteSetDocument(store, 1, parent) {}

void DayPlanDocument::readNotes(const QString &key)
{
    read(0, store().loadDayPlan(key));
}

void DayPlanDocument::writeNotes(const QString &key, const std::vector<int> &)
{
    store().saveDayPlan(key, current(0));
}

} // namespace qelvio::notes
