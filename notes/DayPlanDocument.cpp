#include "DayPlanDocument.h"

#include "TDM.h"

DayPlanDocument::DayPlanDocument(TDM &store, QObject *parent) : NoteDocument(store, 1, parent) {}

void DayPlanDocument::setPlan(const QByteArray &rtf)
{
    if (isLoaded())
        m_plan.setCurrent(0, rtf);
}

void DayPlanDocument::readNotes(const QString &key)
{
    m_plan.read(0, store().loadDayPlan(key));
}

void DayPlanDocument::writeNotes(const QString &key, const std::vector<int> &)
{
    store().saveDayPlan(key, m_plan.current(0));
}
