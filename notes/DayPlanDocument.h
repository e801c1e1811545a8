#pragma once
// The plan of one day (RTF), under the day key ("2010-5-3").
#include "notes/NoteDocument.h"

#include <QByteArray>

namespace qelvio::notes {

class DayPlanDocument : public NoteSetDocument<QByteArray>
{
  public:
    explicit DayPlanDocument(qelvio::store::TDM &store, QObject *parent = nullptr);

    const QByteArray &plan() const { return current(0); }
    void setPlan(const QByteArray &rtf) { setCurrent(0, rtf); }

  protected:
    void readNotes(const QString &key) override;
    void writeNotes(const QString &key, const std::vector<int> &notes) override;
};

} // namespace qelvio::notes
