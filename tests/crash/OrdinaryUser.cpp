/*
 * Lets a test that checks file modes run as an ordinary user when the suite runs as root. It first
 * probes unshare with /bin/true, then runs this same test binary, filtered to the current test,
 * inside a new user namespace. That run's exit status and output become expectations of the
 * calling test.
 */
#include "tests/crash/OrdinaryUser.h"

#include "tests/crash/ChildProcess.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString Unshare = QStringLiteral("/usr/bin/unshare");
const QStringList AsOrdinaryUser{QStringLiteral("--user"), QStringLiteral("--map-user=1000"),
                                 QStringLiteral("--map-group=1000")};

int run(const QStringList &arguments, QByteArray *output)
{
    ChildProcess child(Unshare, AsOrdinaryUser + arguments);
    child.closeInput();
    while (const auto line = child.readLine(120000))
        output->append(*line + '\n');
    return child.wait();
}

bool exitedCleanly(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

OrdinaryUser runCurrentTestAsOrdinaryUser()
{
    // A process that is not root is already bound by file modes, so the test simply goes on here.
    if (::geteuid() != 0)
        return OrdinaryUser::Here;
    QByteArray output;
    // The /bin/true probe tells whether user namespaces work at all; its output stays in the
    // buffer and so comes before any later failure text.
    if (!QFileInfo::exists(Unshare) || !exitedCleanly(run({QStringLiteral("/bin/true")}, &output)))
        return OrdinaryUser::Unavailable;

    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    // /proc/self/exe resolves to this test binary, and the Suite.Name filter narrows the second
    // run to the one test that asked.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const int status =
        run({self, QStringLiteral("--gtest_filter=%1.%2")
                       .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))},
            &output);
    EXPECT_TRUE(exitedCleanly(status)) << "as an ordinary user:\n" << output.toStdString();
    // A skipped test in the namespace would still exit 0 having tested nothing, so SKIPPED in the
    // output fails the caller.
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
    return OrdinaryUser::RanElsewhere;
}
