// `qelvio --background` as started at login, on a private session bus with a
// recording notification service: no window, the reminder that fell due while it
// was not running shown once as missed, not again at the next start, a second
// background start leaving it hidden, and a normal start bringing up its window.
#include "tests/helpers/TestFiles.h"
#include "tests/reminders/PrivateBus.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class BackgroundInstall
{
  public:
    explicit BackgroundInstall(const QString &busAddress) : m_busAddress(busAddress)
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("run")));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    std::unique_ptr<QProcess> start(const QStringList &arguments) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        environment.insert(QStringLiteral("QELVIO_TELL_RAISED"), QStringLiteral("1"));
        environment.remove(QStringLiteral("QELVIO_QUIT_WHEN_SHOWN"));
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(QELVIO_BINARY), arguments);
        process->waitForStarted();
        return process;
    }

    // Runs a command to its end; its exit status.
    int run(const QStringList &arguments) const
    {
        auto process = start(arguments);
        return QTest::qWaitFor([&] { return process->state() == QProcess::NotRunning; }, 30000)
                   ? process->exitCode()
                   : -1;
    }

    QString file(const QString &name) const { return m_dir.filePath(name); }

    // A killed copy leaves its socket behind; gone, a new one shows when the next copy listens.
    void removeSockets() const
    {
        QDir run(m_dir.filePath(QStringLiteral("run")));
        for (const QString &name : run.entryList({QStringLiteral("Qelvio1024R561-*")}, QDir::System))
            run.remove(name);
    }

    // A copy is ready for later starts once it listens on its socket.
    bool waitUntilListening() const
    {
        return QTest::qWaitFor(
            [this] {
                return !QDir(m_dir.filePath(QStringLiteral("run")))
                            .entryList({QStringLiteral("Qelvio1024R561-*")}, QDir::System)
                            .isEmpty();
            },
            20000);
    }

  private:
    QTemporaryDir m_dir;
    QString m_busAddress;
};

// Waits, with this process's events running (the notification service lives here),
// until the program prints `line`.
bool waitForLine(QProcess &process, const QByteArray &line)
{
    QByteArray output;
    return QTest::qWaitFor(
        [&] {
            output += process.readAllStandardOutput();
            return output.contains(line);
        },
        20000);
}

void stop(QProcess &process)
{
    process.kill();
    process.waitForFinished();
}

TEST(BackgroundStart, ShowsAMissedReminderOnceWithoutAWindowAndItsWindowOnALaterStart)
{
    privatebus::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    BackgroundInstall install(bus.address());
    // An anniversary today, reminded at its start (00:00), which has passed.
    testfiles::writeAll(install.file(QStringLiteral("today.ics")),
                        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:t\r\n"
                        "DTSTAMP:20261201T000000Z\r\nSUMMARY:开业纪念日\r\nDTSTART;VALUE=DATE:" +
                            QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toLatin1() +
                            "\r\nRRULE:FREQ=YEARLY\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:PT0S\r\n"
                            "END:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    ASSERT_EQ(install.run({QStringLiteral("--import"), install.file(QStringLiteral("today.ics"))}), 0);

    auto background = install.start({QStringLiteral("--background")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bus.notifications.shown.empty(); }, 20000));
    EXPECT_EQ(bus.notifications.shown.front().summary, QStringLiteral("错过的提醒：开业纪念日"));
    EXPECT_EQ(bus.notifications.shown.front().appName, QStringLiteral("Qelvio"));

    // A second background start (the autostart entry while a copy runs) ends at once and
    // leaves the running copy as it is; a normal start then shows its window, once.
    ASSERT_TRUE(install.waitUntilListening());
    EXPECT_EQ(install.run({QStringLiteral("--background")}), 0);
    EXPECT_EQ(install.run({}), 0);
    QByteArray output;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            output += background->readAllStandardOutput();
            return output.contains("raised: MainForm");
        },
        20000));
    QTest::qWait(100);
    output += background->readAllStandardOutput();
    EXPECT_EQ(output.count("raised:"), 1) << output.constData();
    stop(*background);
    install.removeSockets();

    // Started again: the reminder was shown already. (Its check runs before the copy
    // answers a later start, so the notification would have come by then.)
    background = install.start({QStringLiteral("--background")});
    ASSERT_TRUE(install.waitUntilListening());
    EXPECT_EQ(install.run({}), 0);
    EXPECT_TRUE(waitForLine(*background, "raised: MainForm"));
    QTest::qWait(100);
    EXPECT_EQ(bus.notifications.shown.size(), 1u);
    stop(*background);
}

} // namespace
