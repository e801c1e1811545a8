// The sync folder and iCalendar files as a user reaches them: 选项 → 同步文件夹… turns
// syncing on and off, a typed note reaches the folder, a file changed there shows in
// the page, 导出 iCalendar… writes the shown page, and `qelvio --import` reads a file
// once, refusing a damaged one whole.
#include "app/SingleInstance.h"
#include "app/SyncCommands.h"
#include "pages/DeskPage.h"
#include "pages/MonthGridView.h"
#include "pages/richtext/RichNoteEdit.h"
#include "support/Settings.h"
#include "sync/NoteFile.h"
#include "sync/SyncFolder.h"
#include "tests/app/FrameTest.h"
#include "tests/helpers/TestDialogs.h"
#include "tests/helpers/TestFiles.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <functional>

using namespace qelvio;
using namespace qelvio::sync;

namespace {

// Each test gets its own sync folder; the dialog hooks a test sets are cleared before the frame is
// torn down, so none reach the next test.
class SyncMenuTest : public FrameTest
{
  protected:
    void TearDown() override
    {
        testdialogs::answers().onSyncFolder = {};
        testdialogs::answers().onMessage = {};
        testdialogs::answers().onCalendarFile = {};
        FrameTest::TearDown();
    }

    // Lets the window run until `done` holds; generous, never a measure of speed.
    static bool eventually(const std::function<bool()> &done)
    {
        // Up to 60 s, in waits of 50 ms that keep the window's events running, since the sync work
        // happens in the event loop.
        const QDeadlineTimer deadline(60'000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(50);
        }
        return true;
    }

    // Actions are found by object name; a name that does not exist gives a null action.
    void trigger(const char *name) { form->findChild<QAction *>(QString::fromLatin1(name))->trigger(); }

    QTemporaryDir syncFolder;
};

TEST_F(SyncMenuTest, TheMenuTurnsSyncingOnTypedNotesReachTheFolderAndFilesComeBack)
{
    open();
    // The folder dialog is answered with this test's folder; the choice must be saved in the
    // settings and turn syncing on.
    testdialogs::answers().onSyncFolder = [&](const QString &) { return syncFolder.path(); };
    trigger("N_SyncFolder");
    EXPECT_EQ(support::Settings(folder).readSyncFolder(), syncFolder.path());
    ASSERT_TRUE(form->syncCommands()->folder().isOn());

    const QDate today = QDate::currentDate();
    ASSERT_TRUE(form->deskPage()->focusDay(today));
    richtext::RichNoteEdit *cell =
        form->deskPage()->dayEditor(form->deskPage()->grid()->grid().cellOf(today));
    QTest::keyClicks(cell, "abc");
    // The place is "desk/<month key>/<cell + 1>": the grid's cell index starts at 0 and the place
    // number at 1, so cell index 7 is place 8.
    const NotePlace place = *NotePlace::parse(QStringLiteral("desk/%1/%2")
                                                  .arg(store::TDM::monthKey(today.year(), today.month()))
                                                  .arg(form->deskPage()->grid()->grid().cellOf(today) + 1));
    const QString file = syncFolder.filePath(place.fileName());
    // The typed text reaches the file only after the program writes it, so the file is read again
    // until it parses and holds "abc".
    EXPECT_TRUE(eventually([&] {
        QString error;
        const auto note = readNoteFile(testfiles::readAll(file), &error);
        return note && plainTextOf(note->value.rich) == QStringLiteral("abc");
    }));

    // Another computer's text arrives while the page shows the note.
    testfiles::writeAll(file + QStringLiteral(".tmp"),
                        noteFileText(place, {"{\\rtf1 from elsewhere}", {}, 0}));
    // The new text is written beside the file and renamed into place, so the folder never holds
    // half a file; the old file is removed first because QFile::rename does not replace an
    // existing file.
    QFile::remove(file);
    ASSERT_TRUE(QFile::rename(file + QStringLiteral(".tmp"), file));
    // rescan makes the folder be read now rather than whenever a change is next noticed.
    form->syncCommands()->folder().rescan();
    EXPECT_TRUE(eventually([&] { return cell->toPlainText() == QStringLiteral("from elsewhere"); }))
        << cell->toPlainText().toStdString();

    // 导出 iCalendar… of the shown page.
    const QString exported = directory.filePath(QStringLiteral("month.ics"));
    // Any question the export asks is answered No, and the save dialog returns `exported`.
    testdialogs::answers().onMessage = [](const widgets::Message &) { return QMessageBox::No; };
    testdialogs::answers().onCalendarFile = [&](const QString &) { return exported; };
    trigger("N_ExportIcal");
    // The exported month holds the note as it arrived from the folder.
    EXPECT_TRUE(testfiles::readAll(exported).contains("DESCRIPTION:from elsewhere"));

    // Asked again, the menu turns syncing off.
    testdialogs::answers().onMessage = [](const widgets::Message &) { return QMessageBox::Yes; };
    // With syncing on, the same menu item asks whether to turn it off; answered Yes, the saved
    // folder is cleared and the status line shows the new status.
    trigger("N_SyncFolder");
    EXPECT_FALSE(form->syncCommands()->folder().isOn());
    EXPECT_EQ(support::Settings(folder).readSyncFolder(), QString());
    EXPECT_EQ(form->syncCommands()->status(), QStringLiteral("同步文件夹已关闭。"));
    EXPECT_EQ(form->statusLine()->text(), form->syncCommands()->status());
}

// Runs the built program with --import, its data and runtime folders pointed into a temporary
// directory through XDG_DATA_HOME and XDG_RUNTIME_DIR.
TEST(ImportCommand, AFileIsAddedOnceAndADamagedOneIsRefusedWhole)
{
    QTemporaryDir directory;
    // The program's own data folder: XDG_DATA_HOME/qelvio.
    const QString db3 = directory.filePath(QStringLiteral("data/qelvio/DB3"));
    ASSERT_TRUE(QDir().mkpath(db3));
    ASSERT_TRUE(QDir().mkpath(directory.filePath(QStringLiteral("run"))));
    const QString notebook = db3 + QStringLiteral("/CalendarD.db");
    // Opening the store creates the notebook file before the first import.
    ASSERT_TRUE(store::TDM(notebook).isOpen());
    const QString ics = directory.filePath(QStringLiteral("other.ics"));
    // Writes `text` as the .ics file, runs the import, collects standard output and error into
    // `output`, and gives the exit code.
    const auto run = [&](const QByteArray &text, QString *output) {
        testfiles::writeAll(ics, text);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), directory.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), directory.filePath(QStringLiteral("run")));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QELVIO_BINARY), {QStringLiteral("--import"), ics});
        // Events run meanwhile: a copy of the program may be answering from this process.
        EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60'000));
        *output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        return process.exitCode();
    };
    // One to-do due 3 May 2010; imported, it becomes the day plan "待办：交电费" of that day.
    const QByteArray calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VTODO\r\nUID:1\r\n"
                                "SUMMARY:交电费\r\nDUE;VALUE=DATE:20100503\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    QString output;
    EXPECT_EQ(run(calendar, &output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("导入了 1 项"))) << output.toStdString();
    // The same file again adds nothing: its one item is counted as already there, and the exit
    // code is still 0.
    EXPECT_EQ(run(calendar, &output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("导入了 0 项，1 项已经有了"))) << output.toStdString();
    QByteArray damaged = calendar;
    damaged.replace("DUE;VALUE=DATE:20100503", "DUE;VALUE=DATE:x");
    // The first to-do's date is broken and a sound second one follows; the whole file is refused
    // with code 2, so the 4 May plan stays empty too.
    EXPECT_EQ(run(damaged + "BEGIN:VTODO\r\nSUMMARY:b\r\nDUE;VALUE=DATE:20100504\r\nEND:VTODO\r\n", &output),
              2);
    EXPECT_TRUE(output.contains(QStringLiteral("没有导入"))) << output.toStdString();
    EXPECT_EQ(run("not a calendar", &output), 2);

    // While a copy runs on the notebook, notes are refused (its window would write its own
    // over them) and a file of anniversaries alone comes in.
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    // The claim uses the same runtime folder as the child processes; the old value is put back
    // before the assertion, so a failed claim cannot leave it changed.
    qputenv("XDG_RUNTIME_DIR", directory.filePath(QStringLiteral("run")).toUtf8());
    app::SingleInstance running(directory.filePath(QStringLiteral("data/qelvio")));
    const app::SingleInstance::Outcome claimed = running.claim();
    if (runtimeBefore.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", runtimeBefore);
    ASSERT_EQ(claimed, app::SingleInstance::Outcome::Claimed);
    QByteArray todo = calendar;
    todo.replace("20100503", "20100505");
    // A to-do for 5 May is refused with code 2 while the notebook is claimed, and 5 May stays
    // empty.
    EXPECT_EQ(run(todo, &output), 2);
    EXPECT_TRUE(output.contains(QStringLiteral("请先退出程序"))) << output.toStdString();
    // A file holding only a yearly event is taken in as one anniversary even while the notebook is
    // claimed.
    EXPECT_EQ(run("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:2\r\nSUMMARY:生日\r\n"
                  "DTSTART;VALUE=DATE:19900503\r\nRRULE:FREQ=YEARLY\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
                  &output),
              0)
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("其中纪念日 1 个"))) << output.toStdString();

    // Reads the notebook after every run: the first to-do's day plan, the two days of refused
    // files left empty, and the one anniversary.
    store::TDM check(notebook);
    EXPECT_EQ(plainTextOf(check.loadDayPlan(QStringLiteral("2010-5-3"))), QStringLiteral("待办：交电费"));
    EXPECT_TRUE(check.loadDayPlan(QStringLiteral("2010-5-4")).isEmpty());
    EXPECT_TRUE(check.loadDayPlan(QStringLiteral("2010-5-5")).isEmpty());
    EXPECT_EQ(check.loadAnniversaries().size(), 1u);
}

} // namespace
