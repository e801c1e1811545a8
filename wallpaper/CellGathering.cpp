/*
 * Fills the wallpaper's cell table from the database. The month path dates each cell from the
 * grid's first cell, sets its label, holiday mark and note converted from stored rich text to
 * plain text, then flags anniversary days. The notes path copies only the month's general note
 * lines. The overload taking the notes array resets every Anniversary flag, so
 * MarkAnniversaryCells must run after it, as the database overload does.
 */
#include "wallpaper/CellGathering.h"
#include "calendar/Anniversary.h"
#include "calendar/CivilDate.h"
#include "calendar/OfficialHolidays.h"

#include "notes/AnniversaryDocument.h"
#include "notes/CivilDates.h"
#include "pages/richtext/RtfReader.h"
#include "store/TDM.h"
#include "support/NoteText.h"

#include <QTextDocument>

namespace qelvio::wallpaper {

using namespace qelvio::richtext;
using namespace qelvio::store;

namespace {

// The Sunday on or before the 1st of the date's month.
QDate FirstCellDate(const QDate &date)
{
    // Cell k's date is this date plus k days.
    return QDate(date.year(), date.month(), 1)
        .addDays(-qelvio::calendar::firstCellOffset(date.year(), date.month()));
}

QString PlainText(const QByteArray &value)
{
    // An empty value skips the rich-text reader and gives an empty note.
    if (value.isEmpty())
        return {};
    QTextDocument document;
    qelvio::richtext::RtfReader::load(document, value);
    return document.toPlainText();
}

} // namespace

void GatherMonthCells(TDM &database, const QDate &shownDate, CellTable &cells)
{
    GatherMonthCells(database.loadMonthCells(TDM::monthKey(shownDate.year(), shownDate.month())), shownDate,
                     cells);
    MarkAnniversaryCells(database, shownDate, cells);
}

void MarkAnniversaryCells(TDM &database, const QDate &shownDate, CellTable &cells)
{
    const QDate first(shownDate.year(), shownDate.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    // This is the same offset as the grid start, so day d sits in cell offset + d - 1. For
    // example, with offset 3, the 1st is cell 3.
    const int offset = qelvio::calendar::firstCellOffset(first.year(), first.month());
    for (const AnniversaryRow &row : database.loadAnniversaries()) {
        const auto days = qelvio::calendar::occurrencesBetween(
            qelvio::notes::AnniversaryDocument::ruleOf(row), qelvio::notes::civilDate(first),
            qelvio::notes::civilDate(last));
        for (const qelvio::calendar::CivilDate &day : days)
            cells[std::size_t(offset + day.day - 1)].Anniversary = true;
    }
}

void GatherMonthCells(const std::array<QByteArray, CellTableSize> &notes, const QDate &shownDate,
                      CellTable &cells)
{
    const QDate firstCell = FirstCellDate(shownDate);
    for (int k = 0; k < CellTableSize; ++k) {
        const QDate date = firstCell.addDays(k);
        // Only the month number is compared, as the grid never spans a year's same month twice.
        const bool shown = date.month() == shownDate.month();
        // Days of the neighbouring months get the label "S" instead of a number.
        cells[std::size_t(k)].DayLabel = shown ? QString::number(date.day()) : QStringLiteral("S");
        // The neighbouring months' days carry no number in the picture, so no mark either.
        cells[std::size_t(k)].Mark =
            shown ? QString::fromUtf8(qelvio::calendar::arrangementMark(
                        qelvio::calendar::officialArrangement(qelvio::notes::civilDate(date)).kind))
                  : QString();
        cells[std::size_t(k)].NoteText = qelvio::support::trimBlank(PlainText(notes[std::size_t(k)]));
        // Clearing the flag here keeps a previous month's anniversaries from surviving into this
        // table.
        cells[std::size_t(k)].Anniversary = false;
    }
}

void GatherNoteCells(TDM &database, const QDate &shownDate, CellTable &cells)
{
    // Only NoteText is replaced, so DayLabel, Mark and Anniversary keep whatever the table held
    // before.
    const LineNotes notes = database.loadGeneralNotes(TDM::monthKey(shownDate.year(), shownDate.month()));
    for (int k = 0; k < CellTableSize; ++k)
        cells[std::size_t(k)].NoteText = qelvio::support::trimBlank(notes.texts[std::size_t(k)]);
}

} // namespace qelvio::wallpaper
