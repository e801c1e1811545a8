#pragma once
// iCalendar files without a server: the notes written out as one calendar
// (选项 → 导出 iCalendar…) and a calendar file read in (qelvio --import):
// our VJOURNALs go back to the place their X-QELVIO-KEY names, events that
// repeat or carry an alarm become anniversaries, other journals, to-dos and
// events become lines of the day plan of their date. Nothing stored is overwritten: text that is already
// there is not added again (so importing a file twice adds nothing twice), and a place that holds another
// text keeps it, with the imported one appended under OtherComputerLine.
#include "store/AnniversaryRow.h"
#include "sync/NoteFile.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

namespace qelvio::store {
class TDM;
} // namespace qelvio::store

namespace qelvio::sync {

// Every note of the notebook in `databaseFile` (read through a connection of
// its own). Throws StoreError.
QByteArray exportAllNotes(const QString &databaseFile, int *count = nullptr);
// The notes of these places that hold something. Throws StoreError.
QByteArray exportNotes(qelvio::store::TDM &store, const std::vector<NotePlace> &places, int *count = nullptr);
// The places a page shows: a desk month (its 42 cells and the day plans of its
// days), a year's notes, a month's general notes, the calendar page's lines.
std::vector<NotePlace> deskMonthPlaces(int year, int month);
std::vector<NotePlace> yearPlaces(int year);
std::vector<NotePlace> generalPlaces(int year, int month);
std::vector<NotePlace> calendarPlaces();

// What becomes of one component of an imported calendar. Every kind of
// component is decided here and nowhere else.
struct ImportDecision
{
    enum class Action {
        // The value goes to the place.
        ToPlace,
        // The line is appended to the day plan of `day`.
        ToDayPlan,
        // A new anniversary, unless the notebook has it already.
        ToAnniversary,
        Skip,
    };
    Action action = Action::Skip;
    NotePlace place;
    NoteValue value;
    QDate day;
    QString line;
    qelvio::store::AnniversaryRow anniversary;
    // Why it was skipped, for the user.
    QString reason;
};
// `number` counts the component in its file, for messages.
ImportDecision decideImport(icalcomponent *component, int number = 0);
// Whether importing the text would change notes (not only anniversaries): the
// open window keeps the notes it shows and would write them over the import.
bool importWritesNotes(const QByteArray &text);

struct ImportResult
{
    int added = 0;         // notes or lines written
    int unchanged = 0;     // already there
    int skipped = 0;       // nothing we could place
    int anniversaries = 0; // of those added
    // The places whose notes were written and the anniversaries added, so a sync
    // folder can follow.
    std::vector<std::pair<NotePlace, NoteValue>> written;
    QStringList skipReasons;
};

// Reads the whole calendar and writes everything in one transaction, or
// nothing: false with *error in words for the user.
bool importCalendar(qelvio::store::TDM &store, const QByteArray &text, ImportResult *result, QString *error);

} // namespace qelvio::sync
