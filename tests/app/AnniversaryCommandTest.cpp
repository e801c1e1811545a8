// `qelvio --import FILE.ics` and `qelvio --export-anniversaries FILE.ics` run as a
// user runs them, on a portable install in a temporary folder: a file imported and
// exported again, and a damaged file refused with nothing imported.
#include "store/TDM.h"
#include "tests/helpers/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Copies the built program into a temporary folder beside an empty DB3 folder, so its database is
// created there and can be opened afterwards as DB3/CalendarD.db.
class AnniversaryCommandTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_program = m_dir.filePath(QStringLiteral("qelvio"));
        // Failing to copy stops the test in SetUp, before any run.
        ASSERT_TRUE(QFile::copy(QStringLiteral(QELVIO_BINARY), m_program));
        QDir().mkpath(m_dir.filePath(QStringLiteral("DB3")));
    }

    // Exit status, with the error output in *errors.
    int run(const QStringList &arguments, QString *errors = nullptr)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The runtime folder is moved into the temporary folder, with owner-only permissions as
        // the XDG runtime folder requires, so the program's runtime files stay out of the user's
        // session.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("run")));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        process.setProcessEnvironment(environment);
        process.start(m_program, arguments);
        // After 30 seconds a hung program yields -1, which fails any expected exit status.
        if (!process.waitForFinished(30000))
            return -1;
        if (errors)
            *errors = QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    }

    QString file(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
    QString m_program;
};

// Two events: one with a Chinese-calendar yearly rule and a display alarm, one with a plain yearly
// rule and no alarm.
const QByteArray Events =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//test//EN\r\n"
    "BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20261201T000000Z\r\nSUMMARY:端午生日\r\n"
    "DTSTART;VALUE=DATE:20200625\r\nRRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=5;BYMONTHDAY=5\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-P1DT15H\r\nEND:VALARM\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:b\r\nDTSTAMP:20261201T000000Z\r\nSUMMARY:结婚纪念日\r\n"
    "DTSTART;VALUE=DATE:20100501\r\nRRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

TEST_F(AnniversaryCommandTest, ImportedEventsAreExportedAgainWithTheirDates)
{
    testfiles::writeAll(file("in.ics"), Events);
    QString errors;
    ASSERT_EQ(run({QStringLiteral("--import"), file("in.ics")}, &errors), 0) << errors.toStdString();
    ASSERT_EQ(run({QStringLiteral("--export-anniversaries"), file("out.ics")}, &errors), 0)
        << errors.toStdString();
    const QByteArray out = testfiles::readAll(file("out.ics"));
    EXPECT_TRUE(out.contains("SUMMARY:端午生日")) << out.toStdString();
    // The Chinese rule has to survive in the export under the program's own property, together
    // with its alarm trigger and at least 58 explicit dates.
    EXPECT_TRUE(out.contains("X-QELVIO-RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=5;BYMONTHDAY=5"));
    EXPECT_TRUE(out.contains("TRIGGER:-P1DT15H"));
    EXPECT_TRUE(out.contains("SUMMARY:结婚纪念日"));
    EXPECT_GE(out.count("RDATE;VALUE=DATE:"), 2 * 29);

    // The exported file imports again as the same two anniversaries: nothing is added twice.
    ASSERT_EQ(run({QStringLiteral("--import"), file("out.ics")}, &errors), 0) << errors.toStdString();
    // Opened only after every process has ended, directly on the portable install's database file.
    qelvio::store::TDM database(m_dir.filePath(QStringLiteral("DB3/CalendarD.db")));
    ASSERT_TRUE(database.isOpen());
    EXPECT_EQ(database.loadAnniversaries().size(), 2u);
}

TEST_F(AnniversaryCommandTest, ADamagedFileOrAFileWithoutEventsImportsNothing)
{
    QByteArray damaged = Events;
    // Cutting the second event's start date down to a bare year makes that event unreadable; the
    // whole file must then be refused, not only that event.
    damaged.replace("DTSTART;VALUE=DATE:20100501", "DTSTART;VALUE=DATE:2010");
    testfiles::writeAll(file("damaged.ics"), damaged);
    testfiles::writeAll(file("empty.ics"), "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nEND:VCALENDAR\r\n");
    testfiles::writeAll(file("in.ics"), Events);
    // A sound import first, so the count at the end shows whether any refused file added rows.
    ASSERT_EQ(run({QStringLiteral("--import"), file("in.ics")}), 0);
    for (const char *name : {"damaged.ics", "empty.ics", "missing.ics"}) {
        SCOPED_TRACE(name);
        QString errors;
        // Each bad file has to exit with status 2 and print an error line beginning "qelvio: ".
        EXPECT_EQ(run({QStringLiteral("--import"), file(name)}, &errors), 2);
        EXPECT_TRUE(errors.contains(QStringLiteral("qelvio: "))) << errors.toStdString();
    }
    // With no file named at all, the status is also 2.
    EXPECT_EQ(run({QStringLiteral("--import")}), 2);
    qelvio::store::TDM database(m_dir.filePath(QStringLiteral("DB3/CalendarD.db")));
    ASSERT_TRUE(database.isOpen());
    EXPECT_EQ(database.loadAnniversaries().size(), 2u); // those of the sound file only
}

} // namespace
