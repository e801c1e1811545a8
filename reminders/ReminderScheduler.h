#pragma once
// Shows the anniversaries' reminders when they fall due, each one once: the store
// notes a reminder as shown before it goes out, so neither a restart nor a second
// check repeats it. The first check of a run shows what fell due while the program
// was not running ("错过的提醒"), the latest occurrence of each anniversary only.
// The clock is given, so the rules are checked without waiting.
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

namespace qelvio::notes {
class AnniversaryDocument;
struct AnniversaryEntry;
} // namespace qelvio::notes
namespace qelvio::store {
class TDM;
}

namespace qelvio::reminders {

class Notifier;

struct DueReminder
{
    const qelvio::notes::AnniversaryEntry *entry = nullptr;
    QDate occurrence;
    QDateTime due;
};

// The reminders of `entries` due at `now`: for each anniversary with a reminder, the
// latest occurrence whose reminder time has come, if that time is not before the
// day the anniversary was added or last changed.
std::vector<DueReminder> dueReminders(const std::vector<qelvio::notes::AnniversaryEntry> &entries,
                                      const QDateTime &now);

class ReminderScheduler : public QObject
{
    Q_OBJECT
  public:
    using Clock = std::function<QDateTime()>;

    ReminderScheduler(qelvio::notes::AnniversaryDocument &document, qelvio::store::TDM &store,
                      Notifier &notifier, Clock clock = &QDateTime::currentDateTime,
                      QObject *parent = nullptr);

    // While it answers true, a notification says only that there is a reminder.
    void setLocked(std::function<bool()> locked) { m_locked = std::move(locked); }
    // Checks now, then every half minute and after every change of the anniversaries.
    void start();
    // Shows what is due and not yet shown; returns how many were shown. Anniversaries
    // another program added to the file since (an import) are read first.
    int check();

  private:
    qelvio::notes::AnniversaryDocument &m_document;
    qelvio::store::TDM &m_store;
    Notifier &m_notifier;
    Clock m_clock;
    std::function<bool()> m_locked;
    QDateTime m_startedAt;
    qint64 m_dataVersion = -1;
    bool m_reloading = false;
    QTimer m_timer;
};

} // namespace qelvio::reminders
