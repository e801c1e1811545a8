// Anniversaries to and from iCalendar: the repeat rules and reminders read from
// events, a written file read back to the same anniversaries, and files that are
// refused whole.
#include "reminders/AnniversaryIcs.h"
#include "notes/AnniversaryDocument.h"

#include <gtest/gtest.h>

using namespace qelvio::notes;
using namespace qelvio::reminders;
using namespace qelvio::store;

namespace {

// Event text must already end in CRLF, because it is pasted between the VERSION/PRODID lines and
// END:VCALENDAR.
QByteArray calendarOf(const QByteArray &events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//test//EN\r\n" + events + "END:VCALENDAR\r\n";
}

// Every event gets the same UID and DTSTAMP, so only the lines passed in tell the events apart.
QByteArray event(const QByteArray &lines)
{
    return "BEGIN:VEVENT\r\nUID:x\r\nDTSTAMP:20261201T000000Z\r\n" + lines + "END:VEVENT\r\n";
}

TEST(AnniversaryIcs, ReadsTheRepeatRulesAndTheReminder)
{
    // A yearly all-day date with an alarm, a Chinese-calendar rule for day 8 of leap month 4 with
    // no alarm, and a weekly timed event with a 30-minute alarm.
    const QByteArray text =
        calendarOf(event("SUMMARY:生日\r\nDTSTART;VALUE=DATE:19900315\r\nRRULE:FREQ=YEARLY\r\n"
                         "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-P2DT15H\r\nEND:VALARM\r\n") +
                   event("SUMMARY:农历生日\r\nDTSTART;VALUE=DATE:20200530\r\n"
                         "RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=4L;BYMONTHDAY=8\r\n") +
                   event("SUMMARY:会议\r\nDTSTART:20261224T140000\r\nRRULE:FREQ=WEEKLY\r\n"
                         "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT30M\r\nEND:VALARM\r\n"));
    std::vector<AnniversaryRow> rows;
    QString error;
    ASSERT_TRUE(anniversaryics::readEvents(text, &rows, &error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].title, QStringLiteral("生日"));
    // Repeat codes as read here: 1 for a plain yearly rule, 0 for the Chinese-calendar rule, 2 for
    // anything read as happening once.
    EXPECT_EQ(rows[0].repeat, 1);
    EXPECT_EQ(QDate(rows[0].year, rows[0].month, rows[0].day), QDate(1990, 3, 15));
    EXPECT_EQ(rows[0].remindDays, 3); // 15 hours before the day's start: 09:00 three days ahead
    EXPECT_EQ(rows[0].remindMinute, 9 * 60);
    EXPECT_EQ(rows[1].repeat, 0);
    EXPECT_EQ(rows[1].lunarMonth, 4);
    EXPECT_TRUE(rows[1].lunarLeap);
    EXPECT_EQ(rows[1].lunarDay, 8);
    // An event with no VALARM reads as remindDays -1.
    EXPECT_EQ(rows[1].remindDays, -1);
    EXPECT_EQ(rows[2].repeat, 2); // a weekly rule is no anniversary: once
    // The trigger of -PT30M before the 14:00 start gives 13:30 on the same day, so remindDays is 0
    // and remindMinute is 13*60+30 = 810.
    EXPECT_EQ(rows[2].remindDays, 0);
    EXPECT_EQ(rows[2].remindMinute, 13 * 60 + 30);
}

TEST(AnniversaryIcs, AWrittenFileReadsBackToTheSameAnniversaries)
{
    std::vector<AnniversaryEntry> entries;
    // Three entries: one made lunar from a Gregorian date (repeat 0), a yearly one on 29 February,
    // and a one-off with no reminder.
    for (const auto &[title, repeat, date, remind] :
         {std::tuple{"妈妈生日", 0, QDate(2020, 5, 30), 3},
          std::tuple{"结婚纪念日", 1, QDate(2016, 2, 29), 0}, std::tuple{"搬家", 2, QDate(2027, 1, 9), -1}}) {
        AnniversaryRow row;
        // Ids 1 to 3 are not written to the file, which is why the comparison below sets the
        // expected id to 0.
        row.id = qint64(entries.size() + 1);
        row.title = QString::fromUtf8(title);
        row.repeat = repeat;
        row.year = date.year();
        row.month = date.month();
        row.day = date.day();
        row.notes = QStringLiteral("备注，第二行\n第二行");
        row.remindDays = remind;
        row.remindMinute = remind < 0 ? 9 * 60 : 8 * 60 + 15; // a time without a reminder is not kept
        AnniversaryEntry entry{row, AnniversaryDocument::ruleOf(row)};
        // For the lunar entry, setLunarFromDate fills the lunar month and day from the date. rowOf
        // then copies them back into the row, so the expected row carries the same lunar fields
        // the reader should restore.
        if (repeat == 0) {
            ASSERT_TRUE(qelvio::calendar::setLunarFromDate(entry.rule));
        }
        entry.row = AnniversaryDocument::rowOf(entry.rule, row);
        entries.push_back(entry);
    }
    const QByteArray text = anniversaryics::writeCalendar(entries, QDate(2026, 12, 13));
    // Explicit dates for 30 years: 2027..2056 for the lunar birthday, then its rule.
    EXPECT_EQ(text.count("RDATE;VALUE=DATE:"), 29 + 29);
    // The Chinese-calendar rule is also written under an X-QELVIO property, so it comes back
    // exactly as it was.
    EXPECT_TRUE(text.contains("X-QELVIO-RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=4L;BYMONTHDAY=8"));
    std::vector<AnniversaryRow> rows;
    QString error;
    ASSERT_TRUE(anniversaryics::readEvents(text, &rows, &error)) << error.toStdString();
    // Rows must come back in the order written, with every field equal apart from the id: the
    // two-line notes, the reminder days and the reminder minute.
    ASSERT_EQ(rows.size(), entries.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        AnniversaryRow expected = entries[i].row;
        expected.id = 0;
        EXPECT_EQ(rows[i], expected) << i;
    }
}

TEST(AnniversaryIcs, FilesThatCannotBeReadWholeAreRefused)
{
    // The last case holds two events, and the whole file must still be refused rather than keeping
    // either of them.
    const std::pair<const char *, QByteArray> cases[] = {
        {"not iCalendar", "年度记事\r\n"},
        {"no events", calendarOf("BEGIN:VTODO\r\nUID:t\r\nSUMMARY:买菜\r\nEND:VTODO\r\n")},
        {"an event without a start", calendarOf(event("SUMMARY:无日期\r\n"))},
        {"a damaged line", calendarOf(event("SUMMARY:好\r\nDTSTART;VALUE=DATE:20261301\r\n") +
                                      event("SUMMARY:坏\r\nDTSTART;VALUE=DATE:2026\r\n"))},
    };
    // SCOPED_TRACE adds the case name to any failure, since every case runs through the same three
    // checks.
    for (const auto &[name, text] : cases) {
        SCOPED_TRACE(name);
        std::vector<AnniversaryRow> rows;
        QString error;
        // Each refusal must give a non-empty error and leave the output vector empty.
        EXPECT_FALSE(anniversaryics::readEvents(text, &rows, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(rows.empty());
    }
}

} // namespace
