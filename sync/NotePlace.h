#pragma once
// Where a note lives, as the sync folder names it: its kind, its key and its
// number. The text form ("desk/20105/3", "dayplan/2010-5-3", "year/2010/5",
// "general/20105/7", "calendar/7", "memo/4", "anniversary/<uid>") is the
// X-QELVIO-KEY of its file;
// the file's name is derived from it, so every computer writes a note under
// the same name and the same UID.
//
// The kinds are one table (NotePlace.cpp): a new kind of item is a row there,
// its reading and writing in SyncStore, and nothing else.
#include "store/AnniversaryRow.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

namespace qelvio::sync {

enum class NoteKind { Desk, DayPlan, Year, General, Calendar, Memo, Anniversary };

// A note's content: RTF (or plain text) for the rich kinds, a text and its
// colour for the one-line kinds, the row of an anniversary (one without a title
// is none: removed).
struct NoteValue
{
    QByteArray rich;
    QString text;
    qint32 colour = 0;
    qelvio::store::AnniversaryRow anniversary = {};

    bool operator==(const NoteValue &) const = default;
};

struct NotePlace
{
    NoteKind kind = NoteKind::Desk;
    // Month key (desk, general), day key (day plan), year, an anniversary's uid;
    // empty otherwise.
    QString key;
    // The note's number from 1 (cell, month, line); 1 for a day plan.
    int number = 1;

    bool operator==(const NotePlace &) const = default;

    // Null when the text names no place a notebook has.
    static std::optional<NotePlace> parse(const QString &text);
    // The place of the anniversary of that uid; null for a uid unfit for a file's name.
    static std::optional<NotePlace> anniversary(const QString &uid);
    QString text() const;
    QString uid() const;
    QString fileName() const;
    // The rich kinds hold RTF; the others a line and its colour, or an anniversary.
    bool isRich() const;
    // The day the note belongs to (the cell's date, the day plan's day, the
    // first day of the month or the year); invalid for the calendar page's lines
    // the memo and anniversaries, which belong to no one day.
    QDate date() const;
};

// A hash of a value as a note of that place holds it, to tell whether it
// changed since it was last exchanged. An anniversary's is of what travels in
// its file (not its row id, nor when its reminders count from).
QByteArray hashOf(const NotePlace &place, const NoteValue &value);

} // namespace qelvio::sync
