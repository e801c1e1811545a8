#pragma once
// The plan of one day (RTF), under the day key ("2010-5-3").
#include "NoteDocument.h"

#include <QByteArray>

class DayPlanDocument : public NoteDocument
{
  public:
    explicit DayPlanDocument(TDM &store, QObject *parent = nullptr);

    const QByteArray &plan() const { return m_plan.current(0); }
    // Ignored while the document is not loaded.
    void setPlan(const QByteArray &rtf);
    bool isModified(int) const override { return m_plan.differs(0); }
    using NoteDocument::isModified;

  protected:
    void readNotes(const QString &key) override;
    void writeNotes(const QString &key, const std::vector<int> &notes) override;
    void acceptWritten(const std::vector<int> &notes) override { m_plan.accept(notes); }
    void clearNotes() override { m_plan.clear(); }

  private:
    NoteValues<QByteArray> m_plan{1};
};
