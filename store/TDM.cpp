#include "store/TDM.h"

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
#include <QTemporaryFile>
#include <sqlite3.h>
#include <vector>

namespace qelvio::store {

// Every statement the documents run, prepared once when the database opens.
// A statement that does not compile means the file lacks a table or column of
// ours, which makes the open fail.
struct NoteStatements
{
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
    QTemporaryFile temporary(folder + QLatin1Char('/') + info.fileName() + QStringLiteral(".XXXXXX.new"));
    if (!temporary.open())
        throw StoreError(QStringLiteral("无法在文件夹“%1”中创建数据库：%2")
                             .arg(QDir::toNativeSeparators(folder), temporary.errorString()));
    temporary.close();
    {
        SqliteDatabase database(temporary.fileName(), SqliteDatabase::OpenMode::ExistingFile);
        const QByteArray script =
            QStringLiteral("BEGIN;\n%1COMMIT;\n").arg(NoteSchema::creationScript()).toUtf8();
        database.execute(script.constData());
    }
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
        if (!QFileInfo::exists(m_file) && !QFileInfo(m_file).isSymLink()) {
            if (creation == Creation::RequireExisting)
                throw StoreError(QStringLiteral("文件不存在。"));
            createDatabaseFile(m_file);
        }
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
        auto database = std::make_unique<SqliteDatabase>(m_file, SqliteDatabase::OpenMode::ExistingFile);
        if (logHoldsSaves)
            database->setCheckpointOnClose(false);
        checkIsNoteDatabase(*database);
        if (database->isReadOnly())
            throw StoreError(QStringLiteral("文件是只读的，记事无法保存。"));
        if (const qint64 version = database->queryInteger("PRAGMA user_version");
            version < NoteSchema::Version)
            upgrade(*database, version);
        // Compiling the statements checks every table and column, still
        // without writing; only then may the journal mode change the header.
        auto statements = std::make_unique<NoteStatements>(*database);
        probeTables(*database);
        switchToWriteAheadLog(*database);
        database->setCheckpointOnClose(true);
        m_database = std::move(database);
        m_statements = std::move(statements);
    } catch (const std::exception &error) {
        QString reason = explainInChinese(QString::fromUtf8(error.what()));
        // SQLite needs to create its log beside the database; in a read-only
        // folder it only says "attempt to write a readonly database".
        const QFileInfo folder(QFileInfo(m_file).absolutePath());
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
        throw StoreError(
            QStringLiteral("升级数据库格式之前未能备份（%1）").arg(QString::fromUtf8(error.what())));
    }
    try {
        SqliteTransaction transaction(database);
        for (int from = int(version); from < NoteSchema::Version; ++from)
            database.execute(NoteSchema::upgradeStep(from).toUtf8().constData());
        transaction.commit();
    } catch (const std::exception &error) {
        throw StoreError(
            QStringLiteral("数据库格式未能升级，文件保持原样（%1）").arg(QString::fromUtf8(error.what())));
    }
    m_upgradeBackup = copy;
}

QString TDM::monthKey(int year, int month)
{
    // Years before 1000 are padded to four digits: unpadded, 201-11 and
    // 2011-1 would both be 20111 and share their notes. Keys of the years
    // 1000 and later keep the plain form.
    const QString yearText =
        year < 1000 ? QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')) : QString::number(year);
    return yearText + QString::number(month);
}

QString TDM::dayKey(int year, int month, int day)
{
    return QStringLiteral("%1-%2-%3").arg(year).arg(month).arg(day);
}

NoteStatements &TDM::statements()
{
    if (!m_statements)
        throw StoreError(m_openError.isEmpty() ? QStringLiteral("记事数据库没有打开。") : m_openError);
    return *m_statements;
}

namespace {

// Writes each note into its own row: ?1 the key (bound by bindKey), ?2 the
// note's number from 1, ?3 its content. `missing` names a number out of range.
template <typename BindKey>
void writeRichNotes(SqliteStatement &statement, const std::vector<RichNoteChange> &notes, int count,
                    const QString &missing, BindKey bindKey)
{
    for (const RichNoteChange &note : notes) {
        if (note.index < 0 || note.index >= count)
            throw StoreError(missing.arg(note.index + 1));
        SqliteStatement::Use use(statement);
        bindKey(statement);
        statement.bindInteger(2, note.index + 1);
        statement.bindBlob(3, note.content);
        statement.run();
    }
}

} // namespace

void TDM::writeMonthNotes(const QString &monthKey, const std::vector<RichNoteChange> &cells)
{
    writeRichNotes(statements().saveDeskNote, cells, CellCount, QStringLiteral("月历没有第 %1 格。"),
                   [&](SqliteStatement &statement) { statement.bindText(1, monthKey); });
}

void TDM::saveMonthNotes(const QString &monthKey, const std::vector<RichNoteChange> &cells)
{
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
    SqliteTransaction transaction(*m_database);
    writeMonthNotes(monthKey, allOf(cells));
    runDayPlan(all.saveDayPlan, dayKey, dayPlan);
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
    runDayPlan(statements().saveDayPlan, dayKey, plan);
}

QByteArray TDM::loadDayPlan(const QString &dayKey)
{
    SqliteStatement &statement = statements().loadDayPlan;
    SqliteStatement::Use use(statement);
    statement.bindText(1, dayKey);
    return statement.step() ? statement.blobAt(0) : QByteArray();
}

void TDM::saveYearNoteMonths(int year, const std::vector<RichNoteChange> &months)
{
    SqliteStatement &statement = statements().saveYearNote;
    SqliteTransaction transaction(*m_database);
    writeRichNotes(statement, months, MonthCount, QStringLiteral("年度记事没有第 %1 个月。"),
                   [year](SqliteStatement &statement) { statement.bindInteger(1, year); });
    transaction.commit();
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
    SqliteStatement &statement = statements().saveLineNote;
    SqliteTransaction transaction(*m_database);
    for (const LineNoteChange &line : lines) {
        if (line.index < 0 || line.index >= NoteSchema::LineCount)
            throw StoreError(QStringLiteral("没有第 %1 行。").arg(line.index + 1));
        SqliteStatement::Use use(statement);
        statement.bindText(1, QString::fromLatin1(sheet));
        statement.bindText(2, key);
        statement.bindInteger(3, line.index + 1);
        statement.bindText(4, line.text);
        statement.bindInteger(5, line.colour);
        statement.run();
    }
    transaction.commit();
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
    NoteStatements &all = statements();
    if (line < 1 || line > MemoLineCount)
        throw StoreError(QStringLiteral("备忘录没有第 %1 行。").arg(line));
    SqliteStatement &statement = *all.saveMemoLine[line - 1];
    SqliteStatement::Use use(statement);
    statement.bindText(1, QString::fromLatin1(MemoKey));
    statement.bindText(2, text);
    statement.run();
    return m_database->changes() > 0;
}

void TDM::saveMemoLines(const std::vector<std::pair<int, QString>> &lines)
{
    statements();
    SqliteTransaction transaction(*m_database);
    for (const auto &[line, text] : lines)
        saveMemoLine(line, text);
    transaction.commit();
}

std::array<QString, TDM::MemoLineCount> TDM::loadMemo()
{
    SqliteStatement &statement = statements().loadMemo;
    SqliteStatement::Use use(statement);
    statement.bindText(1, QString::fromLatin1(MemoKey));
    std::array<QString, MemoLineCount> lines;
    if (statement.step())
        for (int i = 0; i < MemoLineCount; ++i)
            lines[i] = statement.textAt(i);
    return lines;
}

void TDM::write(const NoteWrites &writes)
{
    NoteStatements &all = statements();
    SqliteTransaction transaction(*m_database);
    for (const auto &[monthKey, cell] : writes.deskNotes)
        writeMonthNotes(monthKey, {cell});
    for (const auto &[dayKey, plan] : writes.dayPlans)
        runDayPlan(all.saveDayPlan, dayKey, plan);
    for (const auto &[year, month] : writes.yearNotes)
        writeRichNotes(all.saveYearNote, {month}, MonthCount, QStringLiteral("年度记事没有第 %1 个月。"),
                       [year](SqliteStatement &statement) { statement.bindInteger(1, year); });
    const auto writeLine = [&all](const char *sheet, const QString &key, const LineNoteChange &line) {
        if (line.index < 0 || line.index >= NoteSchema::LineCount)
            throw StoreError(QStringLiteral("没有第 %1 行。").arg(line.index + 1));
        SqliteStatement &statement = all.saveLineNote;
        SqliteStatement::Use use(statement);
        statement.bindText(1, QString::fromLatin1(sheet));
        statement.bindText(2, key);
        statement.bindInteger(3, line.index + 1);
        statement.bindText(4, line.text);
        statement.bindInteger(5, line.colour);
        statement.run();
    };
    for (const auto &[monthKey, line] : writes.generalLines)
        writeLine(NoteSchema::GeneralSheet, monthKey, line);
    for (const LineNoteChange &line : writes.calendarLines)
        writeLine(NoteSchema::CalendarSheet, QString::fromLatin1(CalendarPageKey), line);
    for (const auto &[line, text] : writes.memoLines)
        saveMemoLine(line, text);
    for (const SyncRecord &record : writes.syncRecords) {
        SqliteStatement &statement = all.saveSyncState;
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
    copyDatabase(*m_database, targetFile);
}

} // namespace qelvio::store
