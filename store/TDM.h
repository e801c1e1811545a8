#pragma once
// The data module: the program's one connection to the note database
// (DB3/CalendarD.db) and every load and save the note documents make. Every
// note is a row of its own; each save is one transaction that writes the
// notes it is given and no others. A failure raises StoreError and the caller
// decides whether to report it.
#include "store/AnniversaryRow.h"
#include "store/LineNotes.h"
#include "store/SearchIndex.h"
#include "store/StoreError.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qelvio::store {

class SqliteDatabase;
struct NoteStatements;
struct AnniversaryStatements;

// One note of a set to be written, by its index from 0 (the desk cell, the
// month - 1, the line - 1).
struct RichNoteChange
{
    int index = 0;
    QByteArray content;
};
struct LineNoteChange
{
    int index = 0;
    QString text;
    qint32 colour = 0;
};

// What was last exchanged with one file of the sync folder: the place of its
// note, a hash of the note's value then, and the file's stamp (size and time).
struct SyncRecord
{
    QString file;
    QString place;
    QByteArray hash;
    QString stamp;
};

// Notes of any kind, with records of the sync folder, written together in one
// transaction: all of them or none. Used for what comes from outside (the sync
// folder, an imported file), never on the keystroke path.
struct NoteWrites
{
    std::vector<std::pair<QString, RichNoteChange>> deskNotes;    // by month key
    std::vector<std::pair<QString, QByteArray>> dayPlans;         // by day key
    std::vector<std::pair<int, RichNoteChange>> yearNotes;        // by year
    std::vector<std::pair<QString, LineNoteChange>> generalLines; // by month key
    std::vector<LineNoteChange> calendarLines;
    std::vector<std::pair<int, QString>> memoLines; // line 1..11
    std::vector<SyncRecord> syncRecords;
    std::vector<QString> forgottenSyncFiles;
    std::vector<AnniversaryRow> anniversaries; // new ones, from an import (a uid given is kept)
    // From the sync folder, by uid: the row of that uid replaced (its id, its
    // reminders shown kept) or added; removed with what is known of its reminders.
    std::vector<AnniversaryRow> syncedAnniversaries;
    std::vector<QString> removedAnniversaries;
};

class TDM
{
  public:
    static constexpr int CellCount = 42;
    static constexpr int MonthCount = 12;
    static constexpr int MemoLineCount = 11;
    static constexpr const char *CalendarPageKey = "ihtt9646";
    static constexpr const char *MemoKey = "bwl";

    enum class Creation {
        CreateWhenMissing,
        // For a data folder that should already hold its database: a missing
        // file is then an error, not a new installation.
        RequireExisting,
    };

    // Opens the database, or creates it with the schema and the memo row when
    // the file is missing. A file of an older schema version is upgraded in one
    // transaction, after a copy of it has been written to the folder "backup"
    // beside it (upgradeBackup() names it). Never throws: when the file cannot
    // be opened, cannot be upgraded, is of a newer version, or is not a sound
    // database of ours, isOpen() is false, openError() says why, the file is
    // left exactly as it was, and every later operation throws StoreError.
    explicit TDM(const QString &databaseFile, Creation creation = Creation::CreateWhenMissing);
    ~TDM();
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    bool isOpen() const { return m_database != nullptr; }
    QString openError() const { return m_openError; }
    QString fileName() const { return m_file; }
    // The copy taken before this open upgraded the file; empty when it did not.
    QString upgradeBackup() const { return m_upgradeBackup; }

    // Month key: year and month without leading zeros or separator (20105,
    // 201012); years before 1000 get four digits (0201 + 11) so no two months share a key.
    static QString monthKey(int year, int month);
    // Day key: year-month-day without leading zeros ("2010-5-3"), the same in every locale.
    static QString dayKey(int year, int month, int day);
    // The year and month of a month key, or the day of a day key, written exactly as
    // monthKey and dayKey write them; nothing for any other text.
    static std::optional<std::pair<int, int>> parseMonthKey(const QString &key);
    static std::optional<QDate> parseDayKey(const QString &key);

    // The notes given, each in its own row, in one transaction; notes not
    // given are not touched. Desk cells and lines under their month key (the
    // calendar page's lines under its fixed key), year notes under the year.
    void saveMonthNotes(const QString &monthKey, const std::vector<RichNoteChange> &cells);
    void saveYearNoteMonths(int year, const std::vector<RichNoteChange> &months);
    void saveGeneralLines(const QString &monthKey, const std::vector<LineNoteChange> &lines);
    void saveCalendarLines(const std::vector<LineNoteChange> &lines);
    // Memo lines (line number 1..11, text), each written only when it differs.
    void saveMemoLines(const std::vector<std::pair<int, QString>> &lines);

    // Whole sets: every note of the set is written. Desk page: the 42 cells of
    // the shown month and the day plan of the current day, written together.
    void saveDeskPage(const QString &monthKey, const std::array<QByteArray, CellCount> &cells,
                      const QString &dayKey, const QByteArray &dayPlan);
    void saveMonthCells(const QString &monthKey, const std::array<QByteArray, CellCount> &cells);
    // All empty when the month has no row.
    std::array<QByteArray, CellCount> loadMonthCells(const QString &monthKey);
    void saveDayPlan(const QString &dayKey, const QByteArray &plan);
    // Empty when the day has no plan.
    QByteArray loadDayPlan(const QString &dayKey);

    // Year notes; the row of the year is created by its first save.
    void saveYearNotes(int year, const std::array<QByteArray, MonthCount> &months);
    std::array<QByteArray, MonthCount> loadYearNotes(int year);

    // General notes of a month and the calendar page's notes (one set for all
    // months): texts and colours written in one transaction. A missing row
    // loads as empty texts with colour 0.
    void saveGeneralNotes(const QString &monthKey, const LineNotes &notes);
    LineNotes loadGeneralNotes(const QString &monthKey);
    void saveCalendarNotes(const LineNotes &notes);
    LineNotes loadCalendarNotes();

    // Memo line 1..11 goes to column 1..11. Writes only when the stored text
    // differs, creating the memo row when it is missing; returns whether
    // anything was written.
    bool saveMemoLine(int line, const QString &text);
    std::array<QString, MemoLineCount> loadMemo();

    // The plain text of a stored rich-text note, for the search index. The reader of
    // our RTF lives above the store, so the program installs it before opening a
    // notebook; until then a value that is not RTF is read as UTF-8 text and an RTF
    // value as empty.
    using PlainTextReader = QString (*)(const QByteArray &content);
    static void setPlainTextReader(PlainTextReader reader);
    static QString plainTextOf(const QByteArray &content);

    // Search: every save above also writes the plain text of the notes it writes into
    // the search index, in its own transaction. A notebook from before the index, or
    // whose index was found damaged, needs it built once (every note read, which
    // takes seconds on a notebook of many years); until then search finds nothing
    // and says so (SearchResult::indexReady).
    bool searchIndexNeedsBuilding() const;
    // Builds the index in one transaction; progress(done, total) is called now and then.
    void buildSearchIndex(const std::function<void(int done, int total)> &progress = {});
    // The notes holding every word of the query, newest first, at most `limit`.
    SearchResult search(const QString &query, int limit);
    // The nearest month after / before the given one holding a dated note (a desk or
    // general note, a day plan, a year note); nothing when none does.
    std::optional<std::pair<int, int>> monthWithNotesAfter(int year, int month);
    std::optional<std::pair<int, int>> monthWithNotesBefore(int year, int month);
    // Days of the month whose day plan holds text.
    std::vector<int> daysWithDayPlans(int year, int month);

    // Everything given, in one transaction; throws StoreError and then has
    // written nothing.
    void write(const NoteWrites &writes);
    // Every record of the sync folder.
    std::vector<SyncRecord> loadSyncRecords();

    // A consistent copy of the whole database into targetFile (written beside
    // it first and then renamed over it, so a failed backup leaves an earlier
    // copy intact).
    void backupTo(const QString &targetFile);

    // Anniversaries, in the order they were added. Saving a row without an id
    // adds it and gives it one; saving several is one transaction (an import
    // adds all of them or none).
    std::vector<AnniversaryRow> loadAnniversaries();
    void saveAnniversary(AnniversaryRow &row);
    void saveAnniversaries(std::vector<AnniversaryRow> &rows);
    // Removes the anniversary and what is known of its reminders.
    void deleteAnniversary(qint64 id);
    // Notes that the reminder of an anniversary's occurrence (a day, yyyy-MM-dd) has
    // been shown; false when it already had been, so a reminder is shown at most once.
    bool markReminderShown(qint64 id, const QString &occurrence, const QDateTime &shownAt);
    bool reminderShown(qint64 id, const QString &occurrence);
    // Changes when another connection (`qelvio --import` beside the window) has
    // committed to the file since the last call; this connection's own saves leave it.
    qint64 dataVersion();

    // Where the search index keeps an anniversary, found by its title and notes.
    static std::optional<NoteAddress> anniversaryAddress(qint64 id);
    static QString anniversarySearchText(const QString &title, const QString &notes);

  private:
    NoteStatements &statements();
    void writeMonthNotes(const QString &monthKey, const std::vector<RichNoteChange> &cells);
    void writeLines(const char *sheet, const QString &key, const std::vector<LineNoteChange> &lines);
    void writeLine(const char *sheet, const QString &key, const LineNoteChange &line);
    void writeYearNotes(int year, const std::vector<RichNoteChange> &months);
    LineNotes loadLines(const char *sheet, const QString &key);
    void upgrade(SqliteDatabase &database, qint64 version);
    // Whether saves write the index now (it is there and built); rich text is read
    // for it only then.
    bool indexTakesNotes() const;
    void indexNote(const std::optional<NoteAddress> &address, const QString &plainText);
    bool writeMemoLine(int line, const QString &text);

    QString m_file;
    QString m_openError;
    QString m_upgradeBackup;
    // Declared before the statements so that they are finalized first.
    std::unique_ptr<SqliteDatabase> m_database;
    std::unique_ptr<NoteStatements> m_statements;
    std::unique_ptr<SearchIndex> m_search;
    std::unique_ptr<AnniversaryStatements> m_anniversaryStatements;
    AnniversaryStatements &anniversaryStatements();
    void writeAnniversary(AnniversaryRow &row);
    void removeAnniversary(qint64 id);
    // 0 when no row has it.
    qint64 anniversaryIdOf(const QString &uid);
};

} // namespace qelvio::store
