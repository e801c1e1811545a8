// Starts the real program in a temporary portable folder (the executable beside a DB3
// folder) and checks that a second start ends at once while the first keeps running.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class PortableInstall
{
  public:
    PortableInstall()
    {
        m_program = m_dir.filePath("qelvio");
        QFile::copy(QStringLiteral(QELVIO_BINARY), m_program);
        // An empty DB3 beside the program: a portable install at its first start.
        QDir().mkpath(m_dir.filePath("DB3"));
    }

    std::unique_ptr<QProcess> start()
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", m_dir.filePath("run"));
        QDir().mkpath(m_dir.filePath("run"));
        QFile::setPermissions(m_dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        process->setProcessEnvironment(environment);
        process->start(m_program, {});
        process->waitForStarted();
        return process;
    }

    // The first copy is ready once it listens on its socket.
    bool waitUntilListening()
    {
        for (int i = 0; i < 100; ++i) {
            if (!QDir(m_dir.filePath("run")).entryList({"Qelvio1024R561-*"}, QDir::System).isEmpty())
                return true;
            QThread::msleep(50);
        }
        return false;
    }

  private:
    QTemporaryDir m_dir;
    QString m_program;
};

} // namespace

TEST(SecondStart, EndsAtOnceWhileTheFirstCopyKeepsRunning)
{
    PortableInstall install;
    auto first = install.start();
    ASSERT_TRUE(install.waitUntilListening());

    auto second = install.start();
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    // A copy killed outright leaves a stale socket and lock behind: the next start
    // must take them over instead of ending as a second copy.
    first->kill();
    first->waitForFinished();
    auto third = install.start();
    EXPECT_FALSE(third->waitForFinished(1500));
    EXPECT_EQ(third->state(), QProcess::Running);
    third->kill();
    third->waitForFinished();
}
