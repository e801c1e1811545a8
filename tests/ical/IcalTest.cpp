// What the iCalendar layer accepts: one whole calendar, or nothing at all.
#include "ical/Ical.h"

#include <gtest/gtest.h>

using namespace qelvio::ical;

namespace {

TEST(Ical, AWellFormedCalendarIsReadAndWrittenBackWithItsExtensions)
{
    QString error;
    Component calendar = parseCalendar("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
                                       "BEGIN:VJOURNAL\r\nUID:a\r\nSUMMARY:今天去医院\r\n"
                                       "X-QELVIO-KEY:day/2010-5-3\r\nEND:VJOURNAL\r\nEND:VCALENDAR\r\n",
                                       &error);
    ASSERT_TRUE(calendar) << error.toStdString();
    // Exactly one VJOURNAL is written in the text above, so children must find one component of
    // that kind.
    const auto journals = children(calendar.get(), ICAL_VJOURNAL_COMPONENT);
    ASSERT_EQ(journals.size(), 1u);
    EXPECT_EQ(propertyText(journals[0], ICAL_SUMMARY_PROPERTY), QStringLiteral("今天去医院"));
    // extensionText reports through found whether the property was present at all, so an absent
    // X-OTHER is told apart from one with an empty value.
    bool found = false;
    EXPECT_EQ(extensionText(journals[0], "X-QELVIO-KEY", &found), QStringLiteral("day/2010-5-3"));
    EXPECT_TRUE(found);
    extensionText(journals[0], "X-OTHER", &found);
    EXPECT_FALSE(found);

    // This half builds a calendar from nothing, so the extension must pass through serialize as
    // one CRLF-ended line and a second parse with its non-ASCII value intact.
    Component written = newCalendar();
    icalcomponent *journal = icalcomponent_new(ICAL_VJOURNAL_COMPONENT);
    addExtension(journal, "X-QELVIO-KEY", QStringLiteral("年度记事/2026/3"));
    icalcomponent_add_component(written.get(), journal);
    const QByteArray text = serialize(written.get());
    EXPECT_TRUE(text.contains("X-QELVIO-KEY:年度记事/2026/3\r\n"));
    Component again = parseCalendar(text, &error);
    ASSERT_TRUE(again) << error.toStdString();
    EXPECT_EQ(extensionText(children(again.get(), ICAL_VJOURNAL_COMPONENT).at(0), "X-QELVIO-KEY"),
              QStringLiteral("年度记事/2026/3"));
}

TEST(Ical, WhatIsNotOneSoundCalendarIsRefusedWithAReason)
{
    // The cases are empty text, text with no calendar syntax, a component outside any VCALENDAR, a
    // calendar holding an unparseable date, and two calendars in one text; each must be refused
    // with a reason.
    for (const char *text :
         {"", "hello", "BEGIN:VEVENT\r\nEND:VEVENT\r\n",
          "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:notadate\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
          "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\nBEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"}) {
        QString error;
        EXPECT_FALSE(parseCalendar(text, &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
    QString error;
    // The length 17 takes BEGIN:VCALENDAR and its CRLF, so the text is a calendar that is opened
    // and never closed.
    EXPECT_FALSE(parseCalendar(QByteArray("BEGIN:VCALENDAR\r\n\0", 17), &error));
}

} // namespace
