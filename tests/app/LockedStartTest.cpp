// A locked notebook started for real: only the lock screen shows, and a second start
// is refused while the lock screen waits for the password.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

// Waits up to ten seconds for a line the process prints.
bool waitForLine(QProcess &process, const QByteArray &line)
{
    QByteArray output;
    for (int i = 0; i < 100; ++i) {
        process.waitForReadyRead(100);
        output += process.readAllStandardOutput();
        if (output.contains(line))
            return true;
    }
    return false;
}

class LockedInstall
{
  public:
    LockedInstall()
    {
        QDir().mkpath(m_dir.filePath("run"));
        QFile::setPermissions(m_dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QProcessEnvironment environment(bool quitWhenShown, const QString &what = QStringLiteral("1")) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_DATA_HOME", m_dir.filePath("data"));
        environment.insert("XDG_RUNTIME_DIR", m_dir.filePath("run"));
        if (quitWhenShown)
            environment.insert("QELVIO_QUIT_WHEN_SHOWN", what);
        else
            environment.remove("QELVIO_QUIT_WHEN_SHOWN");
        environment.insert("QELVIO_TELL_RAISED", "1");
        return environment;
    }

    // Runs the program until its first windows show; gives what it printed.
    QString runUntilShown(const QString &what = QStringLiteral("1")) const
    {
        QProcess process;
        process.setProcessEnvironment(environment(true, what));
        process.start(QStringLiteral(QELVIO_BINARY), {});
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Runs the program until its first windows show, its message boxes printed and answered;
    // gives what it printed, after checking it ended with status 0.
    QString runShowingMessages() const
    {
        QProcess process;
        QProcessEnvironment env = environment(true);
        env.insert("QELVIO_MESSAGES_TO_STDOUT", "1");
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QELVIO_BINARY), {});
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    std::unique_ptr<QProcess> start() const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment(false));
        process->start(QStringLiteral(QELVIO_BINARY), {});
        process->waitForStarted();
        return process;
    }

    bool waitUntilListening() const
    {
        for (int i = 0; i < 200; ++i) {
            if (!QDir(m_dir.filePath("run")).entryList({"Qelvio1024R561-*"}, QDir::System).isEmpty())
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // The lock file with the switch on and an old clear-text password.
    // The per-user data folder of the runs.
    QString dataFolder() const { return m_dir.filePath("data/qelvio"); }

    void lock() const
    {
        QFile file(m_dir.filePath("data/qelvio/DB3/loginstr.db"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("secret\r\nsecret\r\n-1\r\n");
    }

  private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(LockedStart, ShowsOnlyTheLockScreenAndRefusesASecondStart)
{
    LockedInstall install;
    // The first start seeds the data folder and opens straight into the notebook.
    EXPECT_TRUE(install.runUntilShown().contains("shown: MainForm"));

    install.lock();
    const QString shown = install.runUntilShown();
    EXPECT_TRUE(shown.contains("shown: LockLogin")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("MainForm")) << shown.toStdString();

    auto first = install.start();
    ASSERT_TRUE(install.waitUntilListening());
    auto second = install.start();
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    // The second start brought the waiting lock screen to the front.
    EXPECT_TRUE(waitForLine(*first, "raised: LockLogin"));
    first->kill();
    first->waitForFinished();
}

TEST(SecondStart, BringsTheRunningWindowToTheFront)
{
    LockedInstall install;
    EXPECT_TRUE(install.runUntilShown().contains("shown: MainForm"));
    auto first = install.start();
    ASSERT_TRUE(install.waitUntilListening());
    auto second = install.start();
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(waitForLine(*first, "raised: MainForm"));
    first->kill();
    first->waitForFinished();
}

// The help page is part of the program itself: opened from the built executable, the
// help window shows its text.
TEST(HelpPage, TheProgramShowsItsHelpPage)
{
    LockedInstall install;
    const QString shown = install.runUntilShown(QStringLiteral("help"));
    EXPECT_TRUE(shown.contains(QStringLiteral("shown: HelpWindow"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("help: Qelvio 桌面月历 使用说明"))) << shown.toStdString();
}

namespace {

QProcessEnvironment programEnvironment(const QString &dataHome, const QString &runtime)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_DATA_HOME", dataHome);
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("QELVIO_MESSAGES_TO_STDOUT", "1");
    environment.remove("QELVIO_QUIT_WHEN_SHOWN");
    return environment;
}

} // namespace

// A data folder where no lock file can be made (here: its parent is a file; for a user,
// a read-only or full disk) is said, with status 1, instead of a silent end.
TEST(SecondStart, ALockFileThatCannotBeMadeIsSaid)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("afile"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QDir().mkpath(dir.filePath("run"));
    QFile::setPermissions(dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess program;
    program.setProcessEnvironment(programEnvironment(dir.filePath("afile/data"), dir.filePath("run")));
    program.start(QStringLiteral(QELVIO_BINARY), {});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 1);
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_TRUE(output.contains(QStringLiteral("message: 无法在数据文件夹"))) << output.toStdString();
}

// A running copy that does not answer (stopped here; hung for a user): a later start
// waits two seconds at most, then says so and ends with status 1.
TEST(SecondStart, ACopyThatDoesNotAnswerIsSaidWithinSeconds)
{
    LockedInstall install;
    EXPECT_TRUE(install.runUntilShown().contains("shown: MainForm"));
    auto first = install.start();
    ASSERT_TRUE(install.waitUntilListening());
    ASSERT_EQ(::kill(pid_t(first->processId()), SIGSTOP), 0);
    QProcess second;
    QProcessEnvironment environment = install.environment(false);
    environment.insert("QELVIO_MESSAGES_TO_STDOUT", "1");
    second.setProcessEnvironment(environment);
    QElapsedTimer took;
    took.start();
    second.start(QStringLiteral(QELVIO_BINARY), {});
    const bool finished = second.waitForFinished(15000);
    const qint64 elapsed = took.elapsed();
    ::kill(pid_t(first->processId()), SIGCONT);
    first->kill();
    first->waitForFinished();
    ASSERT_TRUE(finished);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_LT(elapsed, 8000);
    const QString output = QString::fromUtf8(second.readAllStandardOutput());
    EXPECT_TRUE(output.contains(QStringLiteral("没有响应"))) << output.toStdString();
}

// Whatever the umask, what the first start creates in the data folder is the user's
// alone: files 0600, folders 0700.
TEST(FirstStart, CreatesPrivateFilesWhateverTheUmask)
{
    LockedInstall install;
    const mode_t previous = ::umask(0);
    const QString shown = install.runUntilShown();
    ::umask(previous);
    ASSERT_TRUE(shown.contains("shown: MainForm")) << shown.toStdString();
    const QString root = install.dataFolder();
    QStringList entries{root};
    QDirIterator walk(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        entries << walk.next();
    ASSERT_GT(entries.size(), 5);
    for (const QString &entry : entries) {
        struct stat status
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(entry).constData(), &status), 0) << entry.toStdString();
        EXPECT_EQ(status.st_mode & 0777, S_ISDIR(status.st_mode) ? 0700u : 0600u) << entry.toStdString();
    }
}

// A lock left by a copy on another computer (a folder on a USB stick): nobody here
// answers, so the user is asked, and on yes this start takes the folder over.
TEST(SecondStart, ALockFromAnotherComputerIsAskedAboutAndTakenOver)
{
    LockedInstall install;
    ASSERT_TRUE(install.runUntilShown().contains("shown: MainForm"));
    QFile lock(install.dataFolder() + QStringLiteral("/.qelvio.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("4242\nqelvio\nfaraway-host\n");
    lock.close();
    const QString output = install.runShowingMessages();
    EXPECT_TRUE(output.contains(QStringLiteral("另一台电脑上的 Qelvio 使用（主机 faraway-host")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("shown: MainForm"))) << output.toStdString();
}

// Imported holiday arrangements that cannot be read are said once, at start; the window
// still opens with the shipped arrangements, and the file stays as it was.
TEST(FirstStart, DamagedHolidayArrangementsAreSaidOnceAndKept)
{
    LockedInstall install;
    ASSERT_TRUE(install.runUntilShown().contains("shown: MainForm"));
    const QString holidays = install.dataFolder() + QStringLiteral("/DB3/holidays.tsv");
    const QByteArray damaged("2027-01-01\t休\t元旦\n2027-01-0");
    QFile file(holidays);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();
    const QString output = install.runShowingMessages();
    EXPECT_EQ(output.count(QStringLiteral("已导入的放假安排文件")), 1) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("第 2 行应有三栏"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("shown: MainForm"))) << output.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
}
