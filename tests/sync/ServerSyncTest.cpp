// Two notebooks on one CalDAV server, as on two computers: a real Radicale on a
// free loopback port with its own storage, and vdirsyncer carrying each sync
// folder to it. A note typed on the first appears on the second, edits on both
// sides keep both texts (vdirsyncer's conflict command is `qelvio
// --merge-conflict`), a deletion travels, and so does an anniversary.
#include "notes/AnniversaryDocument.h"
#include "notes/DeskMonthDocument.h"
#include "store/TDM.h"
#include "sync/NoteFile.h"
#include "sync/SyncFolder.h"
#include "tests/helpers/AnniversaryRows.h"
#include "tests/helpers/TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qelvio::notes;
using namespace qelvio::store;
using namespace qelvio::sync;

namespace {

// Generous: nothing here is timed, only given up on.
constexpr int PatienceMs = 120'000;

// One simulated machine: the folder vdirsyncer's filesystem storage and the program both use, that
// machine's vdirsyncer config, and its own database, sync folder and month document. The store is
// declared before sync and month, so it is destroyed after both, which are built on it.
struct Computer
{
    QString folder;
    QString config;
    std::unique_ptr<TDM> store;
    std::unique_ptr<SyncFolder> sync;
    std::unique_ptr<DeskMonthDocument> month;
};

class ServerSyncTest : public ::testing::Test
{
  protected:
    // SetUp works in a fixed order: the server must run first, because its probed port goes into
    // each vdirsyncer config. Then, for each computer, it creates the folder and status directory,
    // writes the config, opens a separate database, starts the sync folder, attaches the month
    // document and runs `vdirsyncer discover`.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        radicale = QStandardPaths::findExecutable(QStringLiteral("radicale"));
        vdirsyncer = QStandardPaths::findExecutable(QStringLiteral("vdirsyncer"));
        ASSERT_FALSE(radicale.isEmpty()) << "radicale is not installed (scripts/setup-deps.sh installs it)";
        ASSERT_FALSE(vdirsyncer.isEmpty())
            << "vdirsyncer is not installed (scripts/setup-deps.sh installs it)";
        startServer();
        // An ASSERT inside startServer returns only from that helper, so this check keeps SetUp
        // from writing configs with no server or with port 0.
        if (HasFatalFailure())
            return;
        // n counts from 1 so the files read folder1/status1/vdirsyncer1.conf and
        // folder2/status2/vdirsyncer2.conf.
        for (int n = 1; n <= 2; ++n) {
            Computer &computer = computers[n - 1];
            computer.folder = root.filePath(QStringLiteral("folder%1").arg(n));
            ASSERT_TRUE(QDir().mkpath(computer.folder));
            ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("status%1").arg(n))));
            computer.config = root.filePath(QStringLiteral("vdirsyncer%1.conf").arg(n));
            // One pair links the local .ics folder to the single CalDAV collection /test/notes/.
            // `collections = null` makes both sides name that collection directly. Each computer
            // has its own status_path, so each remembers separately what it has exchanged. A
            // conflict runs the built program with --merge-conflict. The three-string arg fills %1
            // to %3, and the later arg(port) fills %4.
            testfiles::writeAll(
                computer.config,
                QStringLiteral("[general]\n"
                               "status_path = \"%1/\"\n\n"
                               "[pair notes]\n"
                               "a = \"notes_local\"\n"
                               "b = \"notes_remote\"\n"
                               "collections = null\n"
                               "conflict_resolution = [\"command\", \"%2\", \"--merge-conflict\"]\n\n"
                               "[storage notes_local]\n"
                               "type = \"filesystem\"\n"
                               "path = \"%3/\"\n"
                               "fileext = \".ics\"\n\n"
                               "[storage notes_remote]\n"
                               "type = \"caldav\"\n"
                               "url = \"http://127.0.0.1:%4/test/notes/\"\n"
                               "username = \"test\"\n"
                               "password = \"test\"\n")
                    .arg(root.filePath(QStringLiteral("status%1").arg(n)), QStringLiteral(QELVIO_PROGRAM),
                         computer.folder)
                    .arg(port)
                    .toUtf8());
            computer.store = std::make_unique<TDM>(root.filePath(QStringLiteral("CalendarD%1.db").arg(n)));
            ASSERT_TRUE(computer.store->isOpen()) << computer.store->openError().toStdString();
            computer.sync = std::make_unique<SyncFolder>(*computer.store);
            QString error;
            // The second argument is the fill flag. As SyncFolderTest's first-switch-on test
            // shows, true writes every note already in the notebook into the folder.
            ASSERT_TRUE(computer.sync->start(computer.folder, true, &error)) << error.toStdString();
            computer.month = std::make_unique<DeskMonthDocument>(*computer.store);
            // From here on, each save of the month document turns into a file in the folder.
            computer.sync->watch(computer.month.get());
            // Discovery runs once per config before any sync, because vdirsyncer syncs only a pair
            // it has discovered.
            vdirsyncerRun(computer, {QStringLiteral("discover")});
        }
    }

    // The sync folders stop first, so their workers stop touching the folders before the server
    // goes down. The server gets 30 s to end on terminate, then it is killed. root is declared
    // first, so the temporary tree outlives the server process.
    void TearDown() override
    {
        for (Computer &computer : computers)
            computer.sync.reset();
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(30'000)) {
                server.kill();
                server.waitForFinished(30'000);
            }
        }
    }

    // The free port comes from listening on port 0 with a throwaway QTcpServer. Radicale gets a
    // storage tree with one calendar collection at test/notes and a config for that port. The
    // method returns only once a TCP connection to the port succeeds.
    void startServer()
    {
        {
            // The inner scope closes the probe before radicale starts, so the port is free again
            // for the server to bind.
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        const QString storage = root.filePath(QStringLiteral("storage"));
        const QString collection = storage + QStringLiteral("/collection-root/test/notes");
        ASSERT_TRUE(QDir().mkpath(collection));
        // The props file makes test/notes a calendar collection for events, to-dos and journals,
        // which vdirsyncer's caldav storage needs at the URL in its config.
        testfiles::writeAll(
            collection + QStringLiteral("/.Radicale.props"),
            R"({"C:supported-calendar-component-set": "VEVENT,VTODO,VJOURNAL", "tag": "VCALENDAR"})");
        const QString config = root.filePath(QStringLiteral("radicale.conf"));
        // The server listens on loopback only, with auth type none, so the test/test credentials
        // in the vdirsyncer config pass. The web interface is off and only warnings are logged.
        testfiles::writeAll(config, QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n"
                                                   "[auth]\ntype = none\n"
                                                   "[storage]\nfilesystem_folder = %2\n"
                                                   "[web]\ntype = none\n"
                                                   "[logging]\nlevel = warning\n")
                                        .arg(port)
                                        .arg(storage)
                                        .toUtf8());
        // Merged channels let the failure message below show everything radicale printed before it
        // ended.
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(radicale, {QStringLiteral("--config"), config});
        ASSERT_TRUE(server.waitForStarted(30'000)) << server.errorString().toStdString();
        // Ready once it accepts a connection.
        const QDeadlineTimer deadline(PatienceMs);
        // Each round waits up to 500 ms to connect, then sleeps 100 ms. It fails at once if
        // radicale has exited, and otherwise gives up after PatienceMs.
        for (;;) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(500))
                break;
            ASSERT_EQ(server.state(), QProcess::Running)
                << "radicale ended: " << server.readAll().toStdString();
            ASSERT_FALSE(deadline.hasExpired()) << "radicale never listened on port " << port;
            QThread::msleep(100);
        }
    }

    // Runs `vdirsyncer --config <that computer's config> <arguments>` to completion. HOME and the
    // XDG directories point into the temporary root, so nothing from the user's own vdirsyncer
    // setup is read or written. The run fails on a timeout, a crash or a nonzero exit, and prints
    // the command and its output.
    void vdirsyncerRun(Computer &computer, QStringList arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), root.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        process.setProcessEnvironment(environment);
        // The two prepends run in reverse, so the line starts "--config <path>". The list is a
        // by-value copy, so the caller's list is untouched.
        arguments.prepend(computer.config);
        arguments.prepend(QStringLiteral("--config"));
        process.start(vdirsyncer, arguments);
        ASSERT_TRUE(process.waitForFinished(PatienceMs)) << "vdirsyncer did not finish";
        ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(process.exitCode(), 0)
            << "vdirsyncer " << arguments.join(QLatin1Char(' ')).toStdString() << ":\n"
            << process.readAll().toStdString();
    }

    void sync(Computer &computer) { vdirsyncerRun(computer, {QStringLiteral("sync")}); }

    // Lets the program look at its folder until `done` holds.
    void waitUntil(Computer &computer, const std::function<bool()> &done, const char *what)
    {
        const QDeadlineTimer deadline(PatienceMs);
        QSignalSpy applied(computer.sync.get(), &SyncFolder::applied);
        while (!done()) {
            ASSERT_FALSE(deadline.hasExpired()) << "never happened: " << what;
            computer.sync->rescan();
            applied.wait(500);
        }
    }

    // Saves rtf as cell 2 of month 20105 and waits until the folder matches. Cell 2 is file
    // qelvio-desk-20105-3.ics, because file numbers count from 1. Text that is empty or only
    // whitespace must remove the file. Any other text must parse back with exactly the same rich
    // bytes.
    void type(Computer &computer, const QByteArray &rtf)
    {
        ASSERT_TRUE(computer.month->load(QStringLiteral("20105")));
        computer.month->setNote(2, rtf);
        ASSERT_TRUE(computer.month->save());
        const QString file = computer.folder + QStringLiteral("/qelvio-desk-20105-3.ics");
        waitUntil(
            computer,
            [&] {
                QString error;
                const auto note = readNoteFile(testfiles::readAll(file), &error);
                // A missing file reads as no note, so before the first write the condition stays
                // false for a non-empty note.
                return rtf.isEmpty() || plainTextOf(rtf).trimmed().isEmpty()
                           ? !QFile::exists(file)
                           : note && note->value.rich == rtf;
            },
            "the note written to the sync folder");
    }

    QString text(Computer &computer)
    {
        // Reads the store rather than the file, so this is the text the notebook itself holds
        // after the folder took the file in.
        return plainTextOf(computer.store->loadMonthCells(QStringLiteral("20105"))[2]);
    }

    // root holds the server storage, every config, the status directories and both databases.
    QTemporaryDir root;
    QString radicale;
    QString vdirsyncer;
    quint16 port = 0;
    QProcess server;
    Computer computers[2];
};

// The flow is: type on the first, sync first then second, and check the note and an anniversary on
// the second. Next, both edit so vdirsyncer must run the merge command. Last, an emptied note
// travels as a deletion.
TEST_F(ServerSyncTest, NotesTravelBetweenTwoComputersThroughTheServer)
{
    Computer &first = computers[0];
    Computer &second = computers[1];

    // A note that stays: vdirsyncer refuses to sync a folder that was emptied whole.
    ASSERT_TRUE(first.month->load(QStringLiteral("20105")));
    // Cell 20 becomes file qelvio-desk-20105-21.ics and is never emptied, so the folder still
    // holds a file after cell 2 is deleted at the end.
    first.month->setNote(20, "{\\rtf1 stays}");
    ASSERT_TRUE(first.month->save());
    type(first, "{\\rtf1 typed on the first}");
    // An anniversary goes the same way, as the event a calendar on the server shows.
    AnniversaryDocument anniversaries(*first.store);
    // With the anniversary document watched, saving writes qelvio-anniversary-<uid>.ics, which is
    // the name checked below.
    first.sync->watch(&anniversaries);
    // By the lunar date: the 8th of the leap fourth month.
    AnniversaryRow birthday = testrows::anniversary(QStringLiteral("奶奶生日"), QDate(2020, 5, 30), 0);
    birthday.lunarMonth = 4;
    birthday.lunarDay = 8;
    birthday.lunarLeap = true;
    ASSERT_TRUE(anniversaries.save(birthday, QDateTime::currentDateTime()));
    // The uid is known only after the save, so it is read back from the document's first entry.
    const QString uid = anniversaries.entries().front().row.uid;
    waitUntil(
        first,
        [&] { return QFile::exists(first.folder + QStringLiteral("/qelvio-anniversary-%1.ics").arg(uid)); },
        "the anniversary written to the sync folder");
    // The first pushes its files to the server, the second pulls them into its folder, and the
    // second's waitUntil rescans until its store has them.
    sync(first);
    sync(second);
    waitUntil(
        second, [&] { return text(second) == QStringLiteral("typed on the first"); },
        "the note on the second");
    waitUntil(
        second,
        [&] {
            // Exactly one row with the same uid, and the leap flag, lunar month and lunar day
            // intact, shows that the lunar date survived the trip as an event through the server.
            const std::vector<AnniversaryRow> rows = second.store->loadAnniversaries();
            return rows.size() == 1 && rows[0].uid == uid && rows[0].title == birthday.title &&
                   rows[0].lunarLeap && rows[0].lunarMonth == 4 && rows[0].lunarDay == 8;
        },
        "the anniversary on the second");

    // Both change the note before either syncs again.
    type(first, "{\\rtf1 edited on the first}");
    type(second, "{\\rtf1 edited on the second}");
    // The first uploads its edit, and the second's sync then sees both its own file and the
    // server's changed and runs the conflict command. The last sync carries the merged file back
    // to the first.
    sync(first);
    sync(second); // vdirsyncer finds both changed and merges through qelvio
    sync(first);
    for (Computer *computer : {&first, &second})
        waitUntil(
            *computer,
            [&] {
                return text(*computer).contains(QStringLiteral("edited on the first")) &&
                       text(*computer).contains(QStringLiteral("edited on the second"));
            },
            "both texts on both computers");
    // OtherComputerLine is the separator the merge puts between the two texts, as in
    // SyncFolderTest ("ours", the line, "theirs").
    EXPECT_TRUE(text(first).contains(QString::fromUtf8(OtherComputerLine))) << text(first).toStdString();
    EXPECT_EQ(text(first), text(second));

    // A deletion travels.
    type(first, "{\\rtf1 }");
    // The first's sync removes the item from the server, and the second's sync removes its local
    // file, which the second's folder then takes in as an emptied note.
    sync(first);
    sync(second);
    waitUntil(
        second, [&] { return text(second).trimmed().isEmpty(); }, "the note emptied on the second");
    EXPECT_FALSE(QFile::exists(second.folder + QStringLiteral("/qelvio-desk-20105-3.ics")));
}

} // namespace
