/*
 * Finds the reminders that are due and shows each through the notifier. dueReminders scans each
 * entry's occurrences, newest first, from a look-back start up to today plus the entry's lead
 * days, and keeps the latest occurrence whose reminder time has come. ReminderScheduler::check
 * first reloads the document when the store's data version has moved, then claims each due
 * reminder in the store before showing it, so a reminder the store has already marked is skipped.
 * start records the run's start time and then hooks up the timer and the document's changed
 * signal, which both call check.
 */
#include "reminders/ReminderScheduler.h"

#include "calendar/Anniversary.h"
#include "calendar/CivilDate.h"
#include "notes/AnniversaryDocument.h"
#include "notes/CivilDates.h"
#include "reminders/Notifier.h"
#include "store/StoreError.h"
#include "store/TDM.h"

#include <QTime>

namespace qelvio::reminders {

using namespace qelvio::notes;
namespace calendar = qelvio::calendar;

namespace {

// The longest look back for a missed reminder: the occurrences of the last year.
constexpr int LookBackDays = 400;

QDateTime dueTime(const AnniversaryEntry &entry, const QDate &occurrence)
{
    // Clamped to one day's minutes: 540 gives 09:00, while 1500 becomes 1439, which is 23:59.
    const int minute = qBound(0, entry.row.remindMinute, 24 * 60 - 1);
    // With remindDays 2 and minute 540, an occurrence on the 3rd falls due on the 1st at 09:00.
    return QDateTime(occurrence.addDays(-entry.row.remindDays), QTime(minute / 60, minute % 60));
}

QString whenText(const QDate &occurrence, const QDate &today)
{
    const qint64 days = today.daysTo(occurrence);
    // dayOfWeek runs 1 (Monday) to 7 (Sunday); % 7 turns Sunday into 0 and leaves the other days
    // as they are.
    const QString date = QStringLiteral("%1月%2日 星期%3")
                             .arg(occurrence.month())
                             .arg(occurrence.day())
                             .arg(QString::fromUtf8(calendar::weekdayName(occurrence.dayOfWeek() % 7)));
    if (days == 0)
        return QStringLiteral("今天（%1）").arg(date);
    if (days > 0)
        return QStringLiteral("%1天后（%2）").arg(days).arg(date);
    return QStringLiteral("%1天前（%2）").arg(-days).arg(date);
}

} // namespace

std::vector<DueReminder> dueReminders(const std::vector<AnniversaryEntry> &entries, const QDateTime &now)
{
    std::vector<DueReminder> due;
    const QDate today = now.date();
    for (const AnniversaryEntry &entry : entries) {
        // Covers -1 (no reminder) and any lead longer than the calendar allows.
        if (entry.row.remindDays < 0 || entry.row.remindDays > calendar::kMaxRemindDaysBefore)
            continue;
        // The window starts at the later of 400 days back and the day of remindFrom.
        QDate first = today.addDays(-LookBackDays);
        const QDate from = entry.row.remindFrom.date();
        if (from.isValid() && from > first)
            first = from;
        // Occurrences up to remindDays ahead are scanned: with remindDays 3, an occurrence three
        // days off is already due today.
        const QDate last = today.addDays(entry.row.remindDays);
        const auto days =
            calendar::occurrencesBetween(entry.rule, notes::civilDate(first), notes::civilDate(last));
        // The first occurrence from the newest whose time has come decides the entry, whether it
        // is kept or not, so older occurrences never show.
        for (auto day = days.rbegin(); day != days.rend(); ++day) {
            const QDate occurrence = notes::hostDate(*day);
            const QDateTime time = dueTime(entry, occurrence);
            if (time > now)
                continue;
            // The occurrence is inside the window, but its due time can be earlier: when that time
            // falls before remindFrom's day, nothing is shown.
            if (!from.isValid() || time.date() >= from)
                due.push_back({&entry, occurrence, time});
            break;
        }
    }
    return due;
}

ReminderScheduler::ReminderScheduler(AnniversaryDocument &document, qelvio::store::TDM &store,
                                     Notifier &notifier, Clock clock, QObject *parent)
    : QObject(parent), m_document(document), m_store(store), m_notifier(notifier), m_clock(std::move(clock))
{
    m_timer.setInterval(30 * 1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
}

void ReminderScheduler::start()
{
    m_startedAt = m_clock();
    check();
    connect(&m_document, &AnniversaryDocument::changed, this, [this] {
        if (!m_reloading)
            check();
    });
    m_timer.start();
}

int ReminderScheduler::check()
{
    if (!m_store.isOpen())
        return 0;
    try {
        const qint64 version = m_store.dataVersion();
        // The first check only records the version. A later change reloads, and m_reloading keeps
        // the changed signal of that reload from starting a nested check.
        if (m_dataVersion >= 0 && version != m_dataVersion) {
            m_reloading = true;
            m_document.load();
            m_reloading = false;
        }
        m_dataVersion = version;
    } catch (const qelvio::store::StoreError &error) {
        qWarning("Anniversaries not read again: %s", error.what());
    }
    const QDateTime now = m_clock();
    // check called without start treats its own time as the start.
    if (m_startedAt.isNull())
        m_startedAt = now;
    const bool locked = m_locked && m_locked();
    int shown = 0;
    for (const DueReminder &reminder : dueReminders(m_document.entries(), now)) {
        const AnniversaryEntry &entry = *reminder.entry;
        try {
            // The key is the entry id and the occurrence as yyyy-MM-dd. False means the reminder
            // was already marked, so a restart or an overlapping check does not repeat it.
            if (!m_store.markReminderShown(entry.row.id, reminder.occurrence.toString(Qt::ISODate), now))
                continue;
        } catch (const qelvio::store::StoreError &error) {
            qWarning("Reminder state not stored: %s", error.what());
            continue;
        }
        // Due while the program was not running; one added since then that is already due
        // shows at once as an ordinary reminder.
        const bool missed = reminder.due < m_startedAt && entry.row.remindFrom < m_startedAt;
        Notification notification;
        notification.day = reminder.occurrence;
        // The day is kept, so a click still opens it; the body stays empty.
        if (locked) {
            notification.summary = QStringLiteral("有一条提醒");
        } else {
            notification.summary =
                missed ? QStringLiteral("错过的提醒：%1").arg(entry.row.title) : entry.row.title;
            QString body = whenText(reminder.occurrence, now.date());
            const std::string age =
                calendar::ageText(entry.rule, {reminder.occurrence.year(), reminder.occurrence.month(),
                                               reminder.occurrence.day()});
            if (!age.empty())
                body += QStringLiteral("，") + QString::fromStdString(age);
            notification.body = body;
        }
        m_notifier.show(notification);
        ++shown;
    }
    return shown;
}

} // namespace qelvio::reminders
