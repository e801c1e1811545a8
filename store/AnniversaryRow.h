#pragma once
// An anniversary as the note database keeps it: plain values, read and written
// whole. What they mean (the repeat rules) belongs to the calendar.
#include <QDateTime>
#include <QString>
#include <QUuid>

namespace qelvio::store {

struct AnniversaryRow
{
    qint64 id = 0; // 0 for one not yet stored
    QString title;
    int repeat = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    int lunarMonth = 0;
    int lunarDay = 0;
    bool lunarLeap = false;
    QString notes;
    int remindDays = -1; // -1: no reminder
    int remindMinute = 9 * 60;
    // Reminders fall due from this moment on: the last time the anniversary was
    // added or changed, so a new one never brings back years of old reminders.
    QDateTime remindFrom;
    // The anniversary's name on every computer the notebook is synced to (its
    // file in the sync folder); given when the row is first stored.
    QString uid;

    // A uid for a new row: a UUID.
    static QString newUid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    friend bool operator==(const AnniversaryRow &, const AnniversaryRow &) = default;
};

} // namespace qelvio::store
