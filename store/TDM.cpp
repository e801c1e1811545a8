/*
 * Opens, checks, upgrades and then serves the note database. The constructor either ends holding a
 * connection, its prepared statements and the search index, or holds none of them and keeps the
 * reason in m_openError instead of throwing. Every later operation calls statements() first, which
 * raises that reason when the open failed. Each save runs in a SqliteTransaction, binds through
 * the cached statements under Use guards, and feeds each written note to the search index when it
 * is built, so notes and index commit or roll back together. buildSearchIndex refills the index
 * from every table, and a failed search drops it.
 */
#include "store/TDM.h"

#include "store/AnniversaryStatements.h"
#include "store/Backup.h"
#include "store/DatabaseCopy.h"
#include "store/DatabaseFileCheck.h"
#include "store/NoteSchema.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"
#include "store/SqliteTransaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>
#include <sqlite3.h>
#include <vector>

namespace qelvio::store {

// Every statement the documents run, prepared once when the database opens.
// A statement that does not compile means the file lacks a table or column of
// ours, which makes the open fail.
struct NoteStatements
{
    // Members are initialised in declaration order and each compiles its SQL here, so a missing
    // table or column throws out of this constructor and, in TDM's constructor, makes the open
    // fail before anything is written.
    explicit NoteStatements(SqliteDatabase &database)
        : saveDeskNote(database, NoteSchema::upsertDeskNote()),
          loadDeskNotes(database, NoteSchema::selectDeskNotes()),
          saveDayPlan(database, NoteSchema::upsert(NoteSchema::dayPlans())),
          loadDayPlan(database, NoteSchema::select(NoteSchema::dayPlans())),
          saveYearNote(database, NoteSchema::upsertYearNote()),
          loadYearNotes(database, NoteSchema::selectYearNotes()),
          saveLineNote(database, NoteSchema::upsertLineNote()),
          loadLineNotes(database, NoteSchema::selectLineNotes()),
          loadMemo(database, NoteSchema::select(NoteSchema::memo())),
          saveSyncState(database, NoteSchema::upsertSyncState()),
          loadSyncStates(database, NoteSchema::selectSyncStates()),
          forgetSyncState(database, NoteSchema::deleteSyncState())
    {
        // One statement per memo column: saveMemoLine[i] writes column i, which writeMemoLine uses
        // for line i + 1.
        for (int column = 0; column < NoteSchema::MemoLineCount; ++column)
            saveMemoLine.push_back(std::make_unique<SqliteStatement>(
                database, NoteSchema::upsertOneColumnWhenDifferent(NoteSchema::memo(), column)));
    }

    SqliteStatement saveDeskNote;
    SqliteStatement loadDeskNotes;
    SqliteStatement saveDayPlan;
    SqliteStatement loadDayPlan;
    SqliteStatement saveYearNote;
    SqliteStatement loadYearNotes;
    SqliteStatement saveLineNote;
    SqliteStatement loadLineNotes;
    SqliteStatement loadMemo;
    SqliteStatement saveSyncState;
    SqliteStatement loadSyncStates;
    SqliteStatement forgetSyncState;
    // Held through unique_ptr because SqliteStatement can be neither copied nor moved, which a
    // vector of values would require.
    std::vector<std::unique_ptr<SqliteStatement>> saveMemoLine;
};

namespace {

// Builds a new database under a temporary name in the target folder and
// renames it into place only when complete, so an interrupted creation never
// leaves a half-made file that a later start would refuse as damaged. The
// rename never replaces an existing file.
void createDatabaseFile(const QString &file)
{
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder))
        throw StoreError(QStringLiteral("文件夹“%1”不存在。").arg(QDir::toNativeSeparators(folder)));
    if (!QFileInfo(folder).isDir())
        throw StoreError(QStringLiteral("“%1”不是文件夹。").arg(QDir::toNativeSeparators(folder)));
    // Made in the target folder itself, so the final rename stays within one file system;
    // QTemporaryFile replaces XXXXXX with a unique part, so two creations never share a name.
    QTemporaryFile temporary(folder + QLatin1Char('/') + info.fileName() + QStringLiteral(".XXXXXX.new"));
    if (!temporary.open())
        throw StoreError(QStringLiteral("无法在文件夹“%1”中创建数据库：%2")
                             .arg(QDir::toNativeSeparators(folder), temporary.errorString()));
    // Closed so SQLite opens the still empty file itself; SQLite treats an empty file as an empty
    // database, which is why ExistingFile suffices.
    temporary.close();
    {
        // The inner block closes the connection before the rename, so nothing holds the file under
        // its temporary name.
        SqliteDatabase database(temporary.fileName(), SqliteDatabase::OpenMode::ExistingFile);
        // The whole creation script runs as one transaction, so a failing statement leaves no
        // partial schema behind.
        const QByteArray script =
            QStringLiteral("BEGIN;\n%1COMMIT;\n").arg(NoteSchema::creationScript()).toUtf8();
        database.execute(script.constData());
    }
    // When the rename fails, the file is still under its .new name, and QTemporaryFile's
    // auto-removal deletes it as `temporary` leaves scope.
    if (!QFile::rename(temporary.fileName(), file))
        throw StoreError(QStringLiteral("无法创建数据库文件“%1”。").arg(QDir::toNativeSeparators(file)));
}

// The first row of every table: the few pages from each root to its first leaf,
// a millisecond on a cold disk whatever the notebook's size. It catches a file
// whose pages are garbage all through (the whole-file check runs with the daily
// backup), so nothing is ever written into one.
void probeTables(SqliteDatabase &database)
{
    try {
        // Every table the schema names is read, each name quoted as an identifier.
        for (const QString &table : NoteSchema::tableNames())
            database.queryText(
                QStringLiteral("SELECT 1 FROM \"%1\" LIMIT 1").arg(table).toUtf8().constData());
    } catch (const StoreError &error) {
        qWarning("Note database failed its first read: %s", error.what());
        throw StoreError(QStringLiteral("数据库文件已损坏（记事表无法读取）。"));
    }
}

void switchToWriteAheadLog(SqliteDatabase &database)
{
    // The log lets a save append and sync one file; FULL makes every commit
    // durable, since each keystroke's save is the only copy of the text.
    if (database.queryText("PRAGMA journal_mode=WAL").compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw StoreError(QStringLiteral("数据库无法切换到预写日志模式。"));
    database.execute("PRAGMA synchronous=FULL");
}

} // namespace

TDM::TDM(const QString &databaseFile, Creation creation) : m_file(databaseFile)
{
    try {
        // QFileInfo::exists is false for a link whose target is missing; the isSymLink test sends
        // such a link on to the checks below instead of creating a new database at its path.
        if (!QFileInfo::exists(m_file) && !QFileInfo(m_file).isSymLink()) {
            if (creation == Creation::RequireExisting)
                throw StoreError(QStringLiteral("文件不存在。"));
            createDatabaseFile(m_file);
        }
        // A non-empty result is the reason the file is refused, raised before any connection is
        // opened.
        const QString damage = findDatabaseFileDamage(m_file);
        if (!damage.isEmpty())
            throw StoreError(damage);
        // Checked before SQLite reads the file: a read-only connection to a
        // file in WAL mode leaves -wal and -shm files behind that it cannot remove.
        if (!QFileInfo(m_file).isWritable())
            throw StoreError(QStringLiteral("文件是只读的，记事无法保存。"));
        // A log left by a program that was killed holds its last saves. If the
        // file is refused below, closing must not copy that log into it and
        // delete it: both stay as they are for whoever repairs the file. (An
        // empty log holds nothing; closing then only removes the files
        // SQLite made beside the database.)
        const bool logHoldsSaves = QFileInfo(m_file + QStringLiteral("-wal")).size() > 0;
        // The locals are declared connection first, statements after, so when a later step throws
        // they are destroyed in reverse: the statements are finalized before the connection
        // closes.
        auto database = std::make_unique<SqliteDatabase>(m_file, SqliteDatabase::OpenMode::ExistingFile);
        if (logHoldsSaves)
            database->setCheckpointOnClose(false);
        checkIsNoteDatabase(*database);
        if (database->isReadOnly())
            throw StoreError(QStringLiteral("文件是只读的，记事无法保存。"));
        // Only an older version is upgraded, and before the statements compile, since they are
        // written for the current schema.
        if (const qint64 version = database->queryInteger("PRAGMA user_version");
            version < NoteSchema::Version)
            upgrade(*database, version);
        // Compiling the statements checks every table and column, still
        // without writing; only then may the journal mode change the header.
        auto statements = std::make_unique<NoteStatements>(*database);
        auto anniversaryStatements = std::make_unique<AnniversaryStatements>(*database);
        // Runs after the statements compile, so a missing table is reported by their failure
        // rather than by this probe.
        probeTables(*database);
        switchToWriteAheadLog(*database);
        // From here on the file is accepted, and closing may copy the log back and remove it
        // again.
        database->setCheckpointOnClose(true);
        m_search = SearchIndex::open(*database);
        // The members take the connection only after every step succeeded; on any failure they
        // stay empty, which statements() turns into m_openError.
        m_database = std::move(database);
        m_statements = std::move(statements);
        m_anniversaryStatements = std::move(anniversaryStatements);
    } catch (const std::exception &error) {
        // Every exception, not only StoreError, ends here, so a failed open is reported through
        // m_openError alone.
        QString reason = explainInChinese(QString::fromUtf8(error.what()));
        // SQLite needs to create its log beside the database; in a read-only
        // folder it only says "attempt to write a readonly database".
        const QFileInfo folder(QFileInfo(m_file).absolutePath());
        // Only when the folder exists and cannot be written; the explained reason stays in
        // parentheses after the folder's message.
        if (folder.isDir() && !folder.isWritable())
            reason = QStringLiteral("数据文件夹“%1”是只读的（%2）。")
                         .arg(QDir::toNativeSeparators(folder.absoluteFilePath()), reason);
        m_openError =
            QStringLiteral("无法打开记事数据库“%1”：%2").arg(QDir::toNativeSeparators(m_file), reason);
    }
}

TDM::~TDM() = default;

void TDM::upgrade(SqliteDatabase &database, qint64 version)
{
    // checkIsNoteDatabase refused anything older than version 1.
    Q_ASSERT(version >= 1);
    // The copy goes into a backup folder beside the database file, named by the old version and
    // the current time to the second.
    const QString folder = QFileInfo(m_file).absolutePath() + QStringLiteral("/backup");
    // Named apart from the daily copies (CalendarD-YYYY-MM-DD.db), whose
    // rotation therefore never deletes it.
    const QString stem =
        folder + QStringLiteral("/CalendarD-v%1-%2")
                     .arg(version)
                     .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString copy = stem + QStringLiteral(".db");
    try {
        if (!makeBackupFolder(folder))
            throw StoreError(
                QStringLiteral("无法创建备份文件夹“%1”。").arg(QDir::toNativeSeparators(folder)));
        // An earlier attempt in the same second keeps its copy.
        for (int attempt = 2; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++attempt)
            copy = stem + QStringLiteral("-%1.db").arg(attempt);
        copyDatabase(database, copy);
    } catch (const std::exception &error) {
        // Fails before anything is changed: without a copy the upgrade is not attempted.
        throw StoreError(
            QStringLiteral("升级数据库格式之前未能备份（%1）").arg(QString::fromUtf8(error.what())));
    }
    try {
        SqliteTransaction transaction(database);
        // Each step takes the schema up one version: from version 2 with NoteSchema::Version 4,
        // steps 2 and 3 run in order inside one transaction, so a failing step rolls the earlier
        // ones back too.
        for (int from = int(version); from < NoteSchema::Version; ++from)
            database.execute(NoteSchema::upgradeStep(from).toUtf8().constData());
        transaction.commit();
    } catch (const std::exception &error) {
        throw StoreError(
            QStringLiteral("数据库格式未能升级，文件保持原样（%1）").arg(QString::fromUtf8(error.what())));
    }
    // Set only after the commit, so it names a copy only when the file really was upgraded.
    m_upgradeBackup = copy;
}

QString TDM::monthKey(int year, int month)
{
    // Years before 1000 are padded to four digits: unpadded, 201-11 and
    // 2011-1 would both be 20111 and share their notes. Keys of the years
    // 1000 and later keep the plain form.
    const QString yearText =
        year < 1000 ? QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')) : QString::number(year);
    // The month is never padded: year 1234 with month 5 gives 12345 and with month 11 gives
    // 123411, five or six characters for every year from 1 to 9999, which parseMonthKey relies on.
    return yearText + QString::number(month);
}

QString TDM::dayKey(int year, int month, int day)
{
    return QStringLiteral("%1-%2-%3").arg(year).arg(month).arg(day);
}

std::optional<std::pair<int, int>> TDM::parseMonthKey(const QString &key)
{
    // Only five or six characters can be a key: four of year, one or two of month.
    if (key.size() < 5 || key.size() > 6)
        return std::nullopt;
    bool yearOk = false;
    bool monthOk = false;
    const int year = key.left(4).toInt(&yearOk);
    const int month = key.mid(4).toInt(&monthOk);
    // The round trip through monthKey refuses any other spelling of the same month: 123405 reads
    // as year 1234, month 5, but monthKey gives 12345, so it is refused.
    if (!yearOk || !monthOk || year < 1 || month < 1 || month > 12 || monthKey(year, month) != key)
        return std::nullopt;
    return std::pair{year, month};
}

std::optional<QDate> TDM::parseDayKey(const QString &key)
{
    const QStringList parts = key.split(QLatin1Char('-'));
    // Exactly three parts; a minus sign before the year adds a fourth part and is refused.
    if (parts.size() != 3)
        return std::nullopt;
    const QDate date(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    // A part that is not a number reads as 0, making the date invalid; the round trip through
    // dayKey refuses leading zeros and any other spelling of the same day.
    if (!date.isValid() || date.year() < 1 || dayKey(date.year(), date.month(), date.day()) != key)
        return std::nullopt;
    return date;
}

NoteStatements &TDM::statements()
{
    // Every operation calls this first: without prepared statements the open failed, and the
    // constructor's recorded reason is raised instead of touching a null connection.
    if (!m_statements)
        throw StoreError(m_openError.isEmpty() ? QStringLiteral("记事数据库没有打开。") : m_openError);
    return *m_statements;
}

namespace {

// Writes each note into its own row: ?1 the key (bound by bindKey), ?2 the
// note's number from 1, ?3 its content. `missing` names a number out of range.
template <typename BindKey, typename Written>
void writeRichNotes(SqliteStatement &statement, const std::vector<RichNoteChange> &notes, int count,
                    const QString &missing, BindKey bindKey, Written written)
{
    for (const RichNoteChange &note : notes) {
        // Checked note by note as rows are written, so an index out of range throws after earlier
        // notes were written; the caller's transaction then rolls them back. The message counts
        // from 1.
        if (note.index < 0 || note.index >= count)
            throw StoreError(missing.arg(note.index + 1));
        // The guard comes before binding, so the statement is reset also when a bind or run
        // throws; the content is bound without a copy and stays alive in `notes` until then.
        SqliteStatement::Use use(statement);
        bindKey(statement);
        statement.bindInteger(2, note.index + 1);
        statement.bindBlob(3, note.content);
        statement.run();
        // Called only after the row was written, so the index never receives a note its table
        // lacks.
        written(note);
    }
}

// Null until setPlainTextReader is called; plainTextOf then falls back to its own reading.
TDM::PlainTextReader plainTextReader = nullptr;

NoteAddress addressIn(const std::optional<std::pair<int, int>> &month, NoteAddress::Kind kind, int number)
{
    // Without a parsed month, year and month stay 0.
    NoteAddress address{kind, 0, 0, 0, number};
    if (month) {
        address.year = month->first;
        address.month = month->second;
    }
    return address;
}

} // namespace

void TDM::writeMonthNotes(const QString &monthKey, const std::vector<RichNoteChange> &cells)
{
    // A key that is not a valid month key still gets its rows written, but no index entries.
    const auto month = NoteAddress::parseMonthKey(monthKey);
    writeRichNotes(
        statements().saveDeskNote, cells, CellCount, QStringLiteral("月历没有第 %1 格。"),
        [&](SqliteStatement &statement) { statement.bindText(1, monthKey); },
        [&](const RichNoteChange &note) {
            if (month)
                indexNote(addressIn(month, NoteAddress::Kind::DeskNote, note.index + 1),
                          plainTextOf(note.content));
        });
}

void TDM::setPlainTextReader(PlainTextReader reader)
{
    plainTextReader = reader;
}

QString TDM::plainTextOf(const QByteArray &content)
{
    if (plainTextReader)
        return plainTextReader(content);
    // Without a reader, content starting with an RTF header, leading whitespace allowed, yields
    // empty text and is indexed as empty; anything else is read as UTF-8.
    return content.trimmed().startsWith("{\\rtf") ? QString() : QString::fromUtf8(content);
}

bool TDM::indexTakesNotes() const
{
    // While the index is missing or not yet built, saves skip it; a build reads every table and so
    // picks those notes up.
    return m_search && m_search->isBuilt();
}

void TDM::indexNote(const std::optional<NoteAddress> &address, const QString &plainText)
{
    // The address is empty when a key could not be parsed; such notes are written but not indexed.
    if (indexTakesNotes() && address)
        m_search->update(*address, plainText);
}

void TDM::saveMonthNotes(const QString &monthKey, const std::vector<RichNoteChange> &cells)
{
    // Called only for its throw: the transaction below dereferences m_database, which is null when
    // the open failed.
    statements();
    SqliteTransaction transaction(*m_database);
    writeMonthNotes(monthKey, cells);
    transaction.commit();
}

namespace {

// The rows of a statement giving (number from 1, content), placed by their number;
// a number out of range is not ours and is skipped.
template <std::size_t N> std::array<QByteArray, N> readNumberedNotes(SqliteStatement &statement)
{
    std::array<QByteArray, N> notes;
    // Numbers outside 1..N are skipped and numbers without a row stay empty; a number with two
    // rows keeps the later one.
    while (statement.step()) {
        const qint64 number = statement.integerAt(0);
        if (number >= 1 && number <= qint64(N))
            notes[size_t(number - 1)] = statement.blobAt(1);
    }
    return notes;
}

template <std::size_t N> std::vector<RichNoteChange> allOf(const std::array<QByteArray, N> &values)
{
    std::vector<RichNoteChange> changes;
    changes.reserve(N);
    // Every note of the array, empty ones included, so a whole-page save also overwrites notes
    // that were cleared.
    for (std::size_t i = 0; i < N; ++i)
        changes.push_back({int(i), values[i]});
    return changes;
}

std::vector<LineNoteChange> allOf(const LineNotes &notes)
{
    std::vector<LineNoteChange> changes;
    changes.reserve(notes.texts.size());
    for (std::size_t i = 0; i < notes.texts.size(); ++i)
        changes.push_back({int(i), notes.texts[i], notes.colours[i]});
    return changes;
}

void runDayPlan(SqliteStatement &statement, const QString &dayKey, const QByteArray &plan)
{
    // Same guard order as writeRichNotes: reset even when a bind or run throws, with `plan` alive
    // until then.
    SqliteStatement::Use use(statement);
    statement.bindText(1, dayKey);
    statement.bindBlob(2, plan);
    statement.run();
}

} // namespace

void TDM::saveDeskPage(const QString &monthKey, const std::array<QByteArray, CellCount> &cells,
                       const QString &dayKey, const QByteArray &dayPlan)
{
    NoteStatements &all = statements();
    // The whole page in one transaction: the cells and the day plan are saved together or not at
    // all.
    SqliteTransaction transaction(*m_database);
    writeMonthNotes(monthKey, allOf(cells));
    runDayPlan(all.saveDayPlan, dayKey, dayPlan);
    // Tested before plainTextOf so the content is not converted when the index would drop it
    // anyway.
    if (indexTakesNotes())
        indexNote(NoteAddress::dayPlan(dayKey), plainTextOf(dayPlan));
    transaction.commit();
}

void TDM::saveMonthCells(const QString &monthKey, const std::array<QByteArray, CellCount> &cells)
{
    saveMonthNotes(monthKey, allOf(cells));
}

std::array<QByteArray, TDM::CellCount> TDM::loadMonthCells(const QString &monthKey)
{
    SqliteStatement &statement = statements().loadDeskNotes;
    SqliteStatement::Use use(statement);
    statement.bindText(1, monthKey);
    return readNumberedNotes<CellCount>(statement);
}

void TDM::saveDayPlan(const QString &dayKey, const QByteArray &plan)
{
    NoteStatements &all = statements();
    SqliteTransaction transaction(*m_database);
    runDayPlan(all.saveDayPlan, dayKey, plan);
    if (indexTakesNotes())
        indexNote(NoteAddress::dayPlan(dayKey), plainTextOf(plan));
    transaction.commit();
}

QByteArray TDM::loadDayPlan(const QString &dayKey)
{
    SqliteStatement &statement = statements().loadDayPlan;
    SqliteStatement::Use use(statement);
    statement.bindText(1, dayKey);
    // A day without a row reads as empty; the guard resets the statement either way.
    return statement.step() ? statement.blobAt(0) : QByteArray();
}

void TDM::saveYearNoteMonths(int year, const std::vector<RichNoteChange> &months)
{
    statements();
    SqliteTransaction transaction(*m_database);
    writeYearNotes(year, months);
    transaction.commit();
}

void TDM::writeYearNotes(int year, const std::vector<RichNoteChange> &months)
{
    writeRichNotes(
        statements().saveYearNote, months, MonthCount, QStringLiteral("年度记事没有第 %1 个月。"),
        [year](SqliteStatement &statement) { statement.bindInteger(1, year); },
        [&](const RichNoteChange &note) {
            // As in saveDeskPage, tested first to skip the conversion when the index takes
            // nothing.
            if (indexTakesNotes())
                indexNote(NoteAddress{NoteAddress::Kind::YearNote, year, note.index + 1, 0, 0},
                          plainTextOf(note.content));
        });
}

void TDM::saveYearNotes(int year, const std::array<QByteArray, MonthCount> &months)
{
    saveYearNoteMonths(year, allOf(months));
}

std::array<QByteArray, TDM::MonthCount> TDM::loadYearNotes(int year)
{
    SqliteStatement &statement = statements().loadYearNotes;
    SqliteStatement::Use use(statement);
    statement.bindInteger(1, year);
    return readNumberedNotes<MonthCount>(statement);
}

void TDM::writeLines(const char *sheet, const QString &key, const std::vector<LineNoteChange> &lines)
{
    statements();
    SqliteTransaction transaction(*m_database);
    // A line out of range throws and rolls back the lines written before it.
    for (const LineNoteChange &line : lines)
        writeLine(sheet, key, line);
    transaction.commit();
}

void TDM::writeLine(const char *sheet, const QString &key, const LineNoteChange &line)
{
    // Lines are numbered from 1 in the table and in the message, from 0 in LineNoteChange.
    if (line.index < 0 || line.index >= NoteSchema::LineCount)
        throw StoreError(QStringLiteral("没有第 %1 行。").arg(line.index + 1));
    SqliteStatement &statement = statements().saveLineNote;
    SqliteStatement::Use use(statement);
    statement.bindText(1, QString::fromLatin1(sheet));
    statement.bindText(2, key);
    statement.bindInteger(3, line.index + 1);
    statement.bindText(4, line.text);
    statement.bindInteger(5, line.colour);
    statement.run();
    // Calendar lines are addressed by line number alone; general lines are indexed only when their
    // key parses as a month key.
    if (qstrcmp(sheet, NoteSchema::GeneralSheet) != 0)
        indexNote(NoteAddress{NoteAddress::Kind::CalendarNote, 0, 0, 0, line.index + 1}, line.text);
    else if (const auto month = NoteAddress::parseMonthKey(key))
        indexNote(addressIn(month, NoteAddress::Kind::GeneralNote, line.index + 1), line.text);
}

LineNotes TDM::loadLines(const char *sheet, const QString &key)
{
    SqliteStatement &statement = statements().loadLineNotes;
    SqliteStatement::Use use(statement);
    statement.bindText(1, QString::fromLatin1(sheet));
    statement.bindText(2, key);
    LineNotes notes;
    while (statement.step()) {
        const qint64 number = statement.integerAt(0);
        // Rows with a line number out of range are skipped; lines without a row keep LineNotes'
        // defaults.
        if (number < 1 || number > NoteSchema::LineCount)
            continue;
        notes.texts[size_t(number - 1)] = statement.textAt(1);
        notes.colours[size_t(number - 1)] = qint32(statement.integerAt(2));
    }
    return notes;
}

void TDM::saveGeneralLines(const QString &monthKey, const std::vector<LineNoteChange> &lines)
{
    writeLines(NoteSchema::GeneralSheet, monthKey, lines);
}

void TDM::saveCalendarLines(const std::vector<LineNoteChange> &lines)
{
    writeLines(NoteSchema::CalendarSheet, QString::fromLatin1(CalendarPageKey), lines);
}

void TDM::saveGeneralNotes(const QString &monthKey, const LineNotes &notes)
{
    saveGeneralLines(monthKey, allOf(notes));
}

LineNotes TDM::loadGeneralNotes(const QString &monthKey)
{
    return loadLines(NoteSchema::GeneralSheet, monthKey);
}

void TDM::saveCalendarNotes(const LineNotes &notes)
{
    saveCalendarLines(allOf(notes));
}

LineNotes TDM::loadCalendarNotes()
{
    return loadLines(NoteSchema::CalendarSheet, QString::fromLatin1(CalendarPageKey));
}

bool TDM::saveMemoLine(int line, const QString &text)
{
    statements();
    SqliteTransaction transaction(*m_database);
    // Returns whether the row changed; the transaction commits either way.
    const bool written = writeMemoLine(line, text);
    transaction.commit();
    return written;
}

bool TDM::writeMemoLine(int line, const QString &text)
{
    NoteStatements &all = statements();
    // Statements first, so a database that failed to open reports that rather than a line out of
    // range.
    if (line < 1 || line > MemoLineCount)
        throw StoreError(QStringLiteral("备忘录没有第 %1 行。").arg(line));
    SqliteStatement &statement = *all.saveMemoLine[line - 1];
    SqliteStatement::Use use(statement);
    statement.bindText(1, QString::fromLatin1(MemoKey));
    statement.bindText(2, text);
    statement.run();
    // changes() belongs to the connection and counts its latest statement, so it is read right
    // after run(), before indexNote runs statements of its own; when nothing changed, the index is
    // left as it is too.
    if (m_database->changes() == 0)
        return false;
    indexNote(NoteAddress{NoteAddress::Kind::MemoLine, 0, 0, 0, line}, text);
    return true;
}

void TDM::saveMemoLines(const std::vector<std::pair<int, QString>> &lines)
{
    statements();
    SqliteTransaction transaction(*m_database);
    // Return values are dropped; a line out of range throws and rolls back the lines before it.
    for (const auto &[line, text] : lines)
        writeMemoLine(line, text);
    transaction.commit();
}

std::array<QString, TDM::MemoLineCount> TDM::loadMemo()
{
    SqliteStatement &statement = statements().loadMemo;
    SqliteStatement::Use use(statement);
    statement.bindText(1, QString::fromLatin1(MemoKey));
    std::array<QString, MemoLineCount> lines;
    // All lines live in one row, column i holding line i + 1; without that row every line stays
    // empty.
    if (statement.step())
        for (int i = 0; i < MemoLineCount; ++i)
            lines[i] = statement.textAt(i);
    return lines;
}

namespace {

// Every kind of note the search index holds, as the build reads it: a query whose
// rows are (key, number, value), whether the value is rich text, and the note's
// address from the row. A new kind of note adds its row here and its address in
// its save.
struct IndexedKind
{
    // Must yield key, number and value as columns 0, 1 and 2; buildSearchIndex reads them by
    // position.
    QString select;
    // Whether the value is read as a blob and passed through plainTextOf, or read directly as
    // text.
    bool rich;
    // Returns nothing for a row that cannot be addressed; that row is left out of the index.
    std::optional<NoteAddress> (*address)(const QString &key, int number);
};

QString memoRows()
{
    QStringList rows;
    for (int line = 1; line <= NoteSchema::MemoLineCount; ++line)
        rows << QStringLiteral("SELECT '', %1, edt%1 FROM beiwanglu WHERE memkey='%2'")
                    .arg(line)
                    .arg(QLatin1String(TDM::MemoKey));
    return rows.join(QStringLiteral(" UNION ALL "));
}

std::vector<IndexedKind> indexedKinds()
{
    using K = NoteAddress::Kind;
    return {
        {QStringLiteral("SELECT monthKey, number, content FROM DeskNote"), true,
         [](const QString &key, int number) -> std::optional<NoteAddress> {
             const auto month = NoteAddress::parseMonthKey(key);
             // Rows whose monthKey does not parse are not indexed, as in writeMonthNotes.
             return month ? std::optional(addressIn(month, K::DeskNote, number)) : std::nullopt;
         }},
        {QStringLiteral("SELECT daydate, 0, daycontent FROM TailiNew_day"), true,
         [](const QString &key, int) { return NoteAddress::dayPlan(key); }},
        {QStringLiteral("SELECT year, month, content FROM YearNote"), true,
         [](const QString &key, int number) {
             // The year column arrives through textAt and is read back with toInt.
             return std::optional(NoteAddress{K::YearNote, key.toInt(), number, 0, 0});
         }},
        {QStringLiteral("SELECT key, number, text FROM LineNote WHERE sheet='%1'")
             .arg(QLatin1String(NoteSchema::GeneralSheet)),
         false,
         [](const QString &key, int number) -> std::optional<NoteAddress> {
             const auto month = NoteAddress::parseMonthKey(key);
             return month ? std::optional(addressIn(month, K::GeneralNote, number)) : std::nullopt;
         }},
        {QStringLiteral("SELECT key, number, text FROM LineNote WHERE sheet='%1'")
             .arg(QLatin1String(NoteSchema::CalendarSheet)),
         false,
         [](const QString &, int number) {
             return std::optional(NoteAddress{K::CalendarNote, 0, 0, 0, number});
         }},
        {memoRows(), false,
         [](const QString &, int number) {
             return std::optional(NoteAddress{K::MemoLine, 0, 0, 0, number});
         }},
        // As anniversarySearchText joins them.
        {QStringLiteral("SELECT '', id, CASE WHEN trim(coalesce(notes, ''), ' '||char(9,10,13)) = '' "
                        "THEN title ELSE title || char(10) || notes END FROM Anniversary"),
         false, [](const QString &, int number) { return TDM::anniversaryAddress(number); }},
    };
}

} // namespace

bool TDM::searchIndexNeedsBuilding() const
{
    // False also when there is no index at all, as after a failed search.
    return m_search && !m_search->isBuilt();
}

void TDM::buildSearchIndex(const std::function<void(int done, int total)> &progress)
{
    statements();
    if (!m_search)
        throw StoreError(QStringLiteral("搜索索引无法建立。"));
    const std::vector<IndexedKind> kinds = indexedKinds();
    int total = 0;
    // Counting first, by wrapping each kind's query in count(*), lets progress show a total before
    // any row is read.
    for (const IndexedKind &kind : kinds)
        total += int(m_database->queryInteger(
            QStringLiteral("SELECT count(*) FROM (%1)").arg(kind.select).toUtf8().constData()));
    int done = 0;
    if (progress)
        progress(0, total);
    // The rebuild and all its reads run in one transaction, so a build that throws is rolled back
    // as a whole.
    SqliteTransaction transaction(*m_database);
    m_search->rebuild([&](const std::function<void(const NoteAddress &, const QString &)> &add) {
        for (const IndexedKind &kind : kinds) {
            // Prepared per kind and finalized when the loop moves on, so no statement of the build
            // is still open at the commit.
            SqliteStatement rows(*m_database, kind.select);
            while (rows.step()) {
                if (const auto address = kind.address(rows.textAt(0), int(rows.integerAt(1))))
                    add(*address, kind.rich ? plainTextOf(rows.blobAt(2)) : rows.textAt(2));
                // Skipped rows count too. With 1000 rows, progress reports 0, then 256, 512 and
                // 768, and 1000 after the commit.
                if (progress && ++done % 256 == 0)
                    progress(done, total);
            }
        }
    });
    transaction.commit();
    if (progress)
        progress(total, total);
}

SearchResult TDM::search(const QString &query, int limit)
{
    statements();
    if (!m_search)
        return SearchResult{{}, 0, true, false};
    try {
        return m_search->search(query, limit);
    } catch (const StoreError &error) {
        // A damaged index is rebuilt at the next start; the notes are untouched.
        qWarning("Search failed: %s", error.what());
        // Dropping the index also makes indexTakesNotes false, so later saves write notes without
        // it and later searches return the empty result above.
        m_search.reset();
        try {
            // Its own failure is swallowed: the search still returns an empty result.
            m_database->execute("DELETE FROM SearchState");
        } catch (const StoreError &) {
        }
        return SearchResult{{}, 0, true, false};
    }
}

namespace {

std::optional<std::pair<int, int>> monthOf(const std::optional<qint64> &id)
{
    if (!id)
        return std::nullopt;
    const auto address = NoteAddress::fromIndexId(*id);
    return address ? std::optional(std::pair{address->year, address->month}) : std::nullopt;
}

} // namespace

std::optional<std::pair<int, int>> TDM::monthWithNotesAfter(int year, int month)
{
    statements();
    if (!m_search)
        return std::nullopt;
    // The ids searched run from the last id of the given month to the last id of year 9999, month
    // 12; the month of the id found is the answer.
    return monthOf(m_search->firstIdFrom(NoteAddress::monthIds(year, month).second,
                                         NoteAddress::monthIds(9999, 12).second));
}

std::optional<std::pair<int, int>> TDM::monthWithNotesBefore(int year, int month)
{
    statements();
    if (!m_search)
        return std::nullopt;
    // Searches the ids below the first id of the given month, down to 0.
    return monthOf(m_search->lastIdBefore(NoteAddress::monthIds(year, month).first, 0));
}

std::vector<int> TDM::daysWithDayPlans(int year, int month)
{
    statements();
    std::vector<int> days;
    if (!m_search)
        return days;
    const auto [first, last] = NoteAddress::monthIds(year, month);
    // Every indexed id of the month is read, but only day plans are kept; their day is the answer.
    for (const qint64 id : m_search->idsIn(first, last))
        if (const auto address = NoteAddress::fromIndexId(id);
            address && address->kind == NoteAddress::Kind::DayPlan)
            days.push_back(address->day);
    return days;
}

void TDM::write(const NoteWrites &writes)
{
    NoteStatements &all = statements();
    // Every kind of note in one transaction, in this fixed order; any throw rolls back every write
    // of the batch.
    SqliteTransaction transaction(*m_database);
    // Each kind through the writer its own save uses, the search index included.
    for (const auto &[monthKey, cell] : writes.deskNotes)
        writeMonthNotes(monthKey, {cell});
    for (const auto &[dayKey, plan] : writes.dayPlans) {
        runDayPlan(all.saveDayPlan, dayKey, plan);
        if (indexTakesNotes())
            indexNote(NoteAddress::dayPlan(dayKey), plainTextOf(plan));
    }
    for (const auto &[year, month] : writes.yearNotes)
        writeYearNotes(year, {month});
    for (const auto &[monthKey, line] : writes.generalLines)
        writeLine(NoteSchema::GeneralSheet, monthKey, line);
    for (const LineNoteChange &line : writes.calendarLines)
        writeLine(NoteSchema::CalendarSheet, QString::fromLatin1(CalendarPageKey), line);
    for (const auto &[line, text] : writes.memoLines)
        writeMemoLine(line, text);
    for (AnniversaryRow row : writes.anniversaries) {
        // The row is a copy, so its id can be set without touching `writes`; these rows are passed
        // with id 0.
        row.id = 0;
        writeAnniversary(row);
    }
    for (AnniversaryRow row : writes.syncedAnniversaries) {
        // Synced rows are matched to existing ones through their uid.
        row.id = anniversaryIdOf(row.uid);
        writeAnniversary(row);
    }
    for (const QString &uid : writes.removedAnniversaries)
        if (const qint64 id = anniversaryIdOf(uid))
            removeAnniversary(id);
    for (const SyncRecord &record : writes.syncRecords) {
        SqliteStatement &statement = all.saveSyncState;
        // The hash is bound without a copy; `record` lives in `writes` until the guard resets the
        // statement.
        SqliteStatement::Use use(statement);
        statement.bindText(1, record.file);
        statement.bindText(2, record.place);
        statement.bindBlob(3, record.hash);
        statement.bindText(4, record.stamp);
        statement.run();
    }
    for (const QString &file : writes.forgottenSyncFiles) {
        SqliteStatement &statement = all.forgetSyncState;
        SqliteStatement::Use use(statement);
        statement.bindText(1, file);
        statement.run();
    }
    transaction.commit();
}

std::vector<SyncRecord> TDM::loadSyncRecords()
{
    SqliteStatement &statement = statements().loadSyncStates;
    SqliteStatement::Use use(statement);
    std::vector<SyncRecord> records;
    while (statement.step())
        records.push_back(
            {statement.textAt(0), statement.textAt(1), statement.blobAt(2), statement.textAt(3)});
    return records;
}

void TDM::backupTo(const QString &targetFile)
{
    statements(); // throws when the database is not open
    // The copy is taken through the open connection.
    copyDatabase(*m_database, targetFile);
}

} // namespace qelvio::store
