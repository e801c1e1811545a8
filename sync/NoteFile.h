#pragma once
// One note as an iCalendar file of the sync folder: a VJOURNAL whose UID is
// the place's, with DTSTART;VALUE=DATE, SUMMARY (the first line), DESCRIPTION
// (the plain text), the RTF itself as an inline attachment, X-QELVIO-KEY
// naming the place and, for lines, X-QELVIO-COLOUR. Reading takes the RTF back
// unless another program changed the text without it (DESCRIPTION no longer
// matching), in which case the changed text wins as plain text. An
// anniversary is the VEVENT its export writes (reminders/AnniversaryIcs), with
// X-QELVIO-KEY naming it by its uid, so a calendar program shows it.
#include "sync/NotePlace.h"

#include <QByteArray>
#include <QString>
#include <optional>

#include <libical/ical.h>

namespace qelvio::sync {

inline constexpr const char *KeyProperty = "X-QELVIO-KEY";
inline constexpr const char *ColourProperty = "X-QELVIO-COLOUR";

// The plain text of a stored rich value (RTF or plain text).
QString plainTextOf(const QByteArray &rich);
// The text a note shows: plain text for rich notes, the line for lines, an
// anniversary's title and rule in words, then its notes.
QString shownText(const NotePlace &place, const NoteValue &value);
// Whether the note holds nothing a user would keep (or, for an anniversary, has
// no day): its file is then removed.
bool isEmptyNote(const NotePlace &place, const NoteValue &value);

// The VJOURNAL of a note or the VEVENT of an anniversary (owned by the caller's
// calendar once added; null for an anniversary without a date); `text` is its
// shownText when the caller has it already.
icalcomponent *componentOf(const NotePlace &place, const NoteValue &value, const QString *text = nullptr);
// The whole file: one VCALENDAR holding the note's component.
QByteArray noteFileText(const NotePlace &place, const NoteValue &value, const QString *text = nullptr);

struct ReadNote
{
    NotePlace place;
    NoteValue value;
};

// The place and value of a VJOURNAL or VEVENT with our key; null with *error
// set when it has none, it names no place, or names one of the other kind.
std::optional<ReadNote> readComponent(icalcomponent *component, QString *error);
// A whole file of the sync folder: one calendar holding one note.
std::optional<ReadNote> readNoteFile(const QByteArray &text, QString *error);

// Ours kept, theirs appended under the line that says where it came from (for an
// anniversary, to its notes: their title, rule and notes).
inline constexpr const char *OtherComputerLine = "—— 来自另一台电脑的版本 ——";
NoteValue mergeTheirs(const NotePlace &place, const NoteValue &ours, const NoteValue &theirs);
// How many merges a text has been through (the lines it holds).
int mergeCount(const QString &text);

// Two versions of one note that a sync program found changed on both sides
// (vdirsyncer's conflict command): one file, `a` kept and `b` appended, or
// whichever already holds the other. Null, with *error, when they are not two
// versions of the same note of ours.
std::optional<QByteArray> mergeNoteFiles(const QByteArray &a, const QByteArray &b, QString *error);

} // namespace qelvio::sync
