#pragma once
// The anniversaries: every one the notebook holds, loaded at once (they are few),
// each change saved at once in its own transaction as the notes are, so they live in
// the note database and its daily copies. The rules come from the calendar; this
// document pairs them with their stored rows and says which fall on which days.
#include "calendar/Anniversary.h"
#include "store/AnniversaryRow.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace qelvio::store {
class TDM;
}

namespace qelvio::notes {

struct AnniversaryEntry
{
    qelvio::store::AnniversaryRow row;
    qelvio::calendar::Anniversary rule;
};

struct AnniversaryOccurrence
{
    QDate date;
    const AnniversaryEntry *entry = nullptr;
};

class AnniversaryDocument : public QObject
{
    Q_OBJECT
  public:
    explicit AnniversaryDocument(qelvio::store::TDM &store, QObject *parent = nullptr);

    // Reads every anniversary; false (after failed()) leaves the document empty.
    bool load();
    const std::vector<AnniversaryEntry> &entries() const { return m_entries; }
    const AnniversaryEntry *find(qint64 id) const;

    // Adds a row without an id, or replaces the stored one; its reminders count
    // from `now`. False (after failed()) when it could not be stored: nothing changes.
    bool save(qelvio::store::AnniversaryRow row, const QDateTime &now);
    // All or none, in one transaction.
    bool saveAll(std::vector<qelvio::store::AnniversaryRow> rows, const QDateTime &now);
    bool remove(qint64 id);

    // Every occurrence in first..last, by date and then in the order added.
    std::vector<AnniversaryOccurrence> occurrencesBetween(const QDate &first, const QDate &last) const;
    // The titles of the anniversaries on each day of first..last that has one.
    std::map<QDate, QStringList> titlesBetween(const QDate &first, const QDate &last) const;

    // The rule of a row and the row of a rule (the rule's title and dates; the
    // rest of `base` kept). A row without a sound date gives a rule whose date is 0;
    // a lunar row without its lunar day takes that of its date.
    static qelvio::calendar::Anniversary ruleOf(const qelvio::store::AnniversaryRow &row);
    static qelvio::store::AnniversaryRow rowOf(const qelvio::calendar::Anniversary &rule,
                                               qelvio::store::AnniversaryRow base = {});

  signals:
    // After every load and successful change.
    void changed();
    // Rows as they were just stored (with their ids and uids) / the uid of one
    // just removed: a change made here, for the sync folder to carry.
    void saved(const std::vector<qelvio::store::AnniversaryRow> &rows);
    void removed(const QString &uid);
    // A load or save the store refused, in words for the user.
    void failed(const QString &message);

  private:
    qelvio::store::TDM &m_store;
    std::vector<AnniversaryEntry> m_entries;
};

} // namespace qelvio::notes
