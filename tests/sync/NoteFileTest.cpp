// A note as a file of the sync folder: the places a key may name, every kind of
// note there and back with its formatting, a text changed by another calendar
// program, and what is refused.
#include "sync/NoteFile.h"
#include "pages/richtext/RtfReader.h"

#include <gtest/gtest.h>

using namespace qelvio::sync;

namespace {

TEST(NotePlace, EveryKindOfPlaceIsNamedOnceAndHasItsDay)
{
    const struct
    {
        const char *text;
        QDate day;
    } places[] = {
        // May 2010 starts on a Saturday: cell 7 is the 1st, cell 1 the 25th of April.
        {"desk/20105/7", QDate(2010, 5, 1)},
        {"desk/20105/1", QDate(2010, 4, 25)},
        {"desk/020111/3", QDate()}, // years before 1000 have four digits
        {"dayplan/2010-5-3", QDate(2010, 5, 3)},
        {"year/2010/12", QDate(2010, 12, 1)},
        {"general/201012/42", QDate(2010, 12, 1)},
        {"calendar/1", QDate()},
        {"memo/11", QDate()},
    };
    for (const auto &expected : places) {
        const auto place = NotePlace::parse(QString::fromLatin1(expected.text));
        ASSERT_TRUE(place) << expected.text;
        EXPECT_EQ(place->text(), QLatin1String(expected.text));
        if (expected.day.isValid()) {
            EXPECT_EQ(place->date(), expected.day) << expected.text;
        }
        EXPECT_EQ(place->fileName(), place->uid() + QStringLiteral(".ics"));
        EXPECT_FALSE(place->fileName().contains(QLatin1Char('/')));
    }
    EXPECT_EQ(NotePlace::parse(QStringLiteral("desk/020111/3"))->date().year(), 201);
}

TEST(NotePlace, TextsThatNameNoPlaceAreRefused)
{
    for (const char *text : {"",
                             "desk",
                             "desk/20105",
                             "desk/20105/0",
                             "desk/20105/43",
                             "desk/201005/3",
                             "desk/20105/03",
                             "desk/2010-5/3",
                             "dayplan/2010-05-03",
                             "dayplan/2010-2-30",
                             "dayplan/2010-5-3/1",
                             "year/2010/13",
                             "year/abc/1",
                             "general/20105/-1",
                             "calendar/43",
                             "calendar/x/1",
                             "memo/12",
                             "memo/0",
                             "note/1",
                             "../../etc/passwd",
                             "desk/20105/3/.."})
        EXPECT_FALSE(NotePlace::parse(QString::fromLatin1(text))) << text;
}

TEST(NoteFile, EveryKindOfNoteComesBackFromItsFileAsItWas)
{
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 SimSun;}}{\\colortbl;\\red255\\green0\\blue0;}"
                           "\\f0\\fs24\\cf1\\b \\u20320?\\u22909?\\b0 , world;\\par second line}";
    const struct
    {
        const char *place;
        NoteValue value;
    } notes[] = {
        {"desk/20105/9", {rtf, {}, 0}},
        {"dayplan/2010-5-3", {rtf, {}, 0}},
        {"year/2010/5", {"plain text, not RTF", {}, 0}},
        {"general/20105/2", {{}, QStringLiteral("一般记事; with, commas"), 0x0000FF}},
        {"calendar/5", {{}, QStringLiteral("日历"), qint32(0x80000008)}},
        {"memo/3", {{}, QStringLiteral("备忘"), 0}},
    };
    for (const auto &note : notes) {
        const NotePlace place = *NotePlace::parse(QString::fromLatin1(note.place));
        const QByteArray file = noteFileText(place, note.value);
        EXPECT_TRUE(file.contains("BEGIN:VJOURNAL\r\n")) << note.place;
        EXPECT_TRUE(file.contains("X-QELVIO-KEY:" + QByteArray(note.place))) << note.place;
        EXPECT_TRUE(file.contains("UID:" + place.uid().toUtf8())) << note.place;
        QString error;
        const auto read = readNoteFile(file, &error);
        ASSERT_TRUE(read) << note.place << " " << error.toStdString();
        EXPECT_EQ(read->place, place);
        if (place.isRich()) {
            EXPECT_EQ(read->value.rich, note.value.rich) << note.place;
        } else {
            EXPECT_EQ(read->value.text, note.value.text);
            EXPECT_EQ(read->value.colour, note.value.colour);
        }
    }
    const QByteArray file = noteFileText(*NotePlace::parse(QStringLiteral("desk/20105/9")), {rtf, {}, 0});
    EXPECT_TRUE(file.contains("DTSTART;VALUE=DATE:20100503")) << file.constData();
    EXPECT_TRUE(file.contains("SUMMARY:你好\\, world")) << file.constData();
    EXPECT_TRUE(file.contains("ATTACH;VALUE=BINARY;FMTTYPE=text/rtf;ENCODING=BASE64:")) << file.constData();
}

TEST(NoteFile, ATextChangedByAnotherProgramWinsOverTheAttachmentItKept)
{
    const NotePlace place = *NotePlace::parse(QStringLiteral("dayplan/2010-5-3"));
    QByteArray file = noteFileText(place, {"{\\rtf1 old text}", {}, 0});
    file.replace("DESCRIPTION:old text", "DESCRIPTION:new text");
    QString error;
    const auto read = readNoteFile(file, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(plainTextOf(read->value.rich), QStringLiteral("new text"));
}

TEST(NoteFile, FilesThatAreNotOneOfOurNotesAreRefusedWithAReason)
{
    const QByteArray event = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:1\r\n"
                             "DTSTART:20100503T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    QByteArray badKey =
        noteFileText(*NotePlace::parse(QStringLiteral("memo/1")), {{}, QStringLiteral("a"), 0});
    badKey.replace("X-QELVIO-KEY:memo/1", "X-QELVIO-KEY:memo/99");
    for (const QByteArray &text :
         {QByteArray("not a calendar"), QByteArray("BEGIN:VCALENDAR\r\nBROKEN"), event, badKey}) {
        QString error;
        EXPECT_FALSE(readNoteFile(text, &error)) << text.constData();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(NoteFile, AMergeKeepsOursAndAppendsTheirsUnderTheLine)
{
    const NotePlace rich = *NotePlace::parse(QStringLiteral("dayplan/2010-5-3"));
    const NoteValue merged = mergeTheirs(rich, {"{\\rtf1 ours}", {}, 0}, {"{\\rtf1 theirs}", {}, 0});
    EXPECT_EQ(plainTextOf(merged.rich),
              QStringLiteral("ours\n") + QString::fromUtf8(OtherComputerLine) + QStringLiteral("\ntheirs"));
    EXPECT_TRUE(qelvio::richtext::RtfReader::isRtf(merged.rich));
    const NotePlace line = *NotePlace::parse(QStringLiteral("memo/2"));
    EXPECT_EQ(mergeTheirs(line, {{}, QStringLiteral("a"), 5}, {{}, QStringLiteral("b"), 7}).text,
              QStringLiteral("a ") + QString::fromUtf8(OtherComputerLine) + QStringLiteral(" b"));
}

} // namespace
