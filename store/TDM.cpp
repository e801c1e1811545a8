#include "TDM.h"

#include "DatabaseFileCheck.h"
#include "NoteSchema.h"
#include "SqliteDatabase.h"
#include "SqliteStatement.h"
#include "SqliteTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

// The four statements of a page of 42 coloured lines: texts and colours live
// in two tables under the same key.
struct LineNoteStatements
{
    LineNoteStatements(SqliteDatabase &database, const NoteSchema::Table &texts,
                       const NoteSchema::Table &colours)
        : saveTexts(database, NoteSchema::upsert(texts)), saveColours(database, NoteSchema::upsert(colours)),
          loadTexts(database, NoteSchema::select(texts)), loadColours(database, NoteSchema::select(colours))
    {
    }

    SqliteStatement saveTexts;
    SqliteStatement saveColours;
    SqliteStatement loadTexts;
    SqliteStatement loadColours;
};

// Every statement the pages run, prepared once when the database opens. A
// statement that does not compile means the file lacks a table or column of
// ours, which makes the open fail.
struct NoteStatements
{
    explicit NoteStatements(SqliteDatabase &database)
        : saveMonthCells(database, NoteSchema::upsert(NoteSchema::monthCells())),
          loadMonthCells(database, NoteSchema::select(NoteSchema::monthCells())),
          saveDayPlan(database, NoteSchema::upsert(NoteSchema::dayPlans())),
          loadDayPlan(database, NoteSchema::select(NoteSchema::dayPlans())),
          saveYearNotes(database, NoteSchema::upsert(NoteSchema::yearNotes())),
          loadYearNotes(database, NoteSchema::select(NoteSchema::yearNotes())),
          general(database, NoteSchema::generalTexts(), NoteSchema::generalColours()),
          calendar(database, NoteSchema::calendarTexts(), NoteSchema::calendarColours()),
          loadMemo(database, NoteSchema::select(NoteSchema::memo()))
    {
        for (int column = 0; column < NoteSchema::MemoLineCount; ++column)
            saveMemoLine.push_back(std::make_unique<SqliteStatement>(
                database, NoteSchema::upsertOneColumnWhenDifferent(NoteSchema::memo(), column)));
    }

    SqliteStatement saveMonthCells;
    SqliteStatement loadMonthCells;
    SqliteStatement saveDayPlan;
    SqliteStatement loadDayPlan;
    SqliteStatement saveYearNotes;
    SqliteStatement loadYearNotes;
    LineNoteStatements general;
    LineNoteStatements calendar;
    SqliteStatement loadMemo;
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

// Reads only: nothing may be written to a file before it is known to be ours.
void checkDatabaseIsOurs(SqliteDatabase &database)
{
    const qint64 version = database.queryInteger("PRAGMA user_version");
    if (version > NoteSchema::Version)
        throw StoreError(
            QStringLiteral("数据库由更新版本的程序创建（格式版本 %1），本程序无法使用。").arg(version));
    if (version < 1)
        throw StoreError(QStringLiteral("文件不是本程序的记事数据库。"));
    QString check = database.queryText("PRAGMA quick_check(1)");
    if (check != QLatin1String("ok"))
        throw StoreError(QStringLiteral("数据库已损坏（%1）。")
                             .arg(check.remove(QStringLiteral("*** in database main ***")).simplified()));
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
        checkDatabaseIsOurs(*database);
        if (database->isReadOnly())
            throw StoreError(QStringLiteral("文件是只读的，记事无法保存。"));
        // Compiling the statements checks every table and column, still
        // without writing; only then may the journal mode change the header.
        auto statements = std::make_unique<NoteStatements>(*database);
        switchToWriteAheadLog(*database);
        database->setCheckpointOnClose(true);
        m_database = std::move(database);
        m_statements = std::move(statements);
    } catch (const std::exception &error) {
        QString reason = QString::fromUtf8(error.what());
        // SQLite needs to create its log beside the database; in a read-only
        // folder it only says "attempt to write a readonly database".
        const QFileInfo folder(QFileInfo(m_file).absolutePath());
        if (folder.isDir() && !folder.isWritable())
            reason = QStringLiteral("数据文件夹“%1”是只读的（%2）。")
                         .arg(QDir::toNativeSeparators(folder.absoluteFilePath()), reason);
        m_openError = QStringLiteral("无法打开记事数据库“%1”：%2").arg(QDir::toNativeSeparators(m_file), reason);
    }
}

TDM::~TDM() = default;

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

template <std::size_t N>
void bindBlobs(SqliteStatement &statement, const QString &key, const std::array<QByteArray, N> &values)
{
    statement.bindText(1, key);
    for (std::size_t i = 0; i < N; ++i)
        statement.bindBlob(int(i) + 2, values[i]);
}

template <std::size_t N> std::array<QByteArray, N> readBlobs(SqliteStatement &statement)
{
    std::array<QByteArray, N> values;
    if (statement.step())
        for (std::size_t i = 0; i < N; ++i)
            values[i] = statement.blobAt(int(i));
    return values;
}

void runMonthCells(SqliteStatement &statement, const QString &monthKey,
                   const std::array<QByteArray, TDM::CellCount> &cells)
{
    SqliteStatement::Use use(statement);
    bindBlobs(statement, monthKey, cells);
    statement.run();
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
    runMonthCells(all.saveMonthCells, monthKey, cells);
    runDayPlan(all.saveDayPlan, dayKey, dayPlan);
    transaction.commit();
}

void TDM::saveMonthCells(const QString &monthKey, const std::array<QByteArray, CellCount> &cells)
{
    runMonthCells(statements().saveMonthCells, monthKey, cells);
}

std::array<QByteArray, TDM::CellCount> TDM::loadMonthCells(const QString &monthKey)
{
    SqliteStatement &statement = statements().loadMonthCells;
    SqliteStatement::Use use(statement);
    statement.bindText(1, monthKey);
    return readBlobs<CellCount>(statement);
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
    return readBlobs<1>(statement)[0];
}

void TDM::saveYearNotes(int year, const std::array<QByteArray, MonthCount> &months)
{
    SqliteStatement &statement = statements().saveYearNotes;
    SqliteStatement::Use use(statement);
    statement.bindInteger(1, year);
    for (int i = 0; i < MonthCount; ++i)
        statement.bindBlob(i + 2, months[i]);
    statement.run();
}

std::array<QByteArray, TDM::MonthCount> TDM::loadYearNotes(int year)
{
    SqliteStatement &statement = statements().loadYearNotes;
    SqliteStatement::Use use(statement);
    statement.bindInteger(1, year);
    return readBlobs<MonthCount>(statement);
}

void TDM::saveLineNotes(LineNoteStatements &statements, const QString &key, const LineNotes &notes)
{
    SqliteTransaction transaction(*m_database);
    {
        SqliteStatement::Use use(statements.saveTexts);
        statements.saveTexts.bindText(1, key);
        for (int i = 0; i < NoteSchema::LineCount; ++i)
            statements.saveTexts.bindText(i + 2, notes.texts[i]);
        statements.saveTexts.run();
    }
    {
        SqliteStatement::Use use(statements.saveColours);
        statements.saveColours.bindText(1, key);
        for (int i = 0; i < NoteSchema::LineCount; ++i)
            statements.saveColours.bindInteger(i + 2, notes.colours[i]);
        statements.saveColours.run();
    }
    transaction.commit();
}

LineNotes TDM::loadLineNotes(LineNoteStatements &statements, const QString &key)
{
    LineNotes notes;
    {
        SqliteStatement::Use use(statements.loadTexts);
        statements.loadTexts.bindText(1, key);
        if (statements.loadTexts.step())
            for (int i = 0; i < NoteSchema::LineCount; ++i)
                notes.texts[i] = statements.loadTexts.textAt(i);
    }
    {
        SqliteStatement::Use use(statements.loadColours);
        statements.loadColours.bindText(1, key);
        if (statements.loadColours.step())
            for (int i = 0; i < NoteSchema::LineCount; ++i)
                notes.colours[i] = qint32(statements.loadColours.integerAt(i));
    }
    return notes;
}

void TDM::saveGeneralNotes(const QString &monthKey, const LineNotes &notes)
{
    saveLineNotes(statements().general, monthKey, notes);
}

LineNotes TDM::loadGeneralNotes(const QString &monthKey)
{
    return loadLineNotes(statements().general, monthKey);
}

void TDM::saveCalendarNotes(const LineNotes &notes)
{
    saveLineNotes(statements().calendar, QString::fromLatin1(CalendarPageKey), notes);
}

LineNotes TDM::loadCalendarNotes()
{
    return loadLineNotes(statements().calendar, QString::fromLatin1(CalendarPageKey));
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

void TDM::backupTo(const QString &targetFile)
{
    statements(); // throws when the database is not open
    const QFileInfo info(targetFile);
    QTemporaryFile partial(info.absolutePath() + QLatin1Char('/') + info.fileName() +
                           QStringLiteral(".XXXXXX.part"));
    if (!partial.open())
        throw StoreError(QStringLiteral("无法创建备份文件：%1").arg(partial.errorString()));
    partial.close();
    {
        SqliteDatabase copy(partial.fileName(), SqliteDatabase::OpenMode::ExistingFile);
        sqlite3_backup *backup = sqlite3_backup_init(copy.handle(), "main", m_database->handle(), "main");
        if (!backup)
            copy.fail(sqlite3_errcode(copy.handle()), nullptr);
        // One step copies every page under a single read snapshot, so the
        // copy is consistent even if it were interleaved with a save.
        const int stepResult = sqlite3_backup_step(backup, -1);
        const int finishResult = sqlite3_backup_finish(backup);
        if (stepResult != SQLITE_DONE)
            copy.fail(stepResult, nullptr);
        if (finishResult != SQLITE_OK)
            copy.fail(finishResult, nullptr);
    }
    // rename() replaces an earlier backup in one step.
    if (std::rename(QFile::encodeName(partial.fileName()).constData(),
                    QFile::encodeName(targetFile).constData()) != 0)
        throw StoreError(QStringLiteral("无法写入备份文件“%1”。").arg(QDir::toNativeSeparators(targetFile)));
}
