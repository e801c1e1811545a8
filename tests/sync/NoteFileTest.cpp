// A note as a file of the sync folder: the places a key may name, every kind of
// note there and back with its formatting, a text changed by another calendar
// program, and what is refused.
#include "sync/NoteFile.h"
#include "pages/richtext/RtfReader.h"

#include <gtest/gtest.h>

using namespace qelvio::sync;

namespace {

// Each accepted text prints back exactly as given. Its file name is its uid plus .ics with no
// slash, so every note is one file directly in the sync folder.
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
        {"anniversary/0f8fad5b-d9cb-469f-a165-70867728950e", QDate()},
    };
    for (const auto &expected : places) {
        const auto place = NotePlace::parse(QString::fromLatin1(expected.text));
        ASSERT_TRUE(place) << expected.text;
        EXPECT_EQ(place->text(), QLatin1String(expected.text));
        // Places without a day are skipped here. The desk place of year 201 has no QDate in the
        // table and is checked on its own below.
        if (expected.day.isValid()) {
            EXPECT_EQ(place->date(), expected.day) << expected.text;
        }
        EXPECT_EQ(place->fileName(), place->uid() + QStringLiteral(".ics"));
        EXPECT_FALSE(place->fileName().contains(QLatin1Char('/')));
    }
    // The month part is the year padded to four digits, then the unpadded month: 020111 is year
    // 0201, month 11, while 20105 is 2010, month 5.
    EXPECT_EQ(NotePlace::parse(QStringLiteral("desk/020111/3"))->date().year(), 201);
}

TEST(NotePlace, TextsThatNameNoPlaceAreRefused)
{
    // A text is refused for any of these: a zero-padded month or cell, desk cell 0 or 43, 30
    // February, a trailing part, memo 0 or 12, an unknown kind, or a path-like text. So a place
    // cannot be spelled two ways.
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
    // Rich places are compared by their RTF bytes, the others by text and colour. As a qint32,
    // 0x80000008 has the sign bit set, so a negative colour must survive too.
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
    // Cell 9 of May 2010 is two after cell 7, the 1st, hence DTSTART 20100503. The SUMMARY holds
    // the RTF's plain text with its comma escaped, and the whole RTF rides along as a base64
    // attachment.
    const QByteArray file = noteFileText(*NotePlace::parse(QStringLiteral("desk/20105/9")), {rtf, {}, 0});
    EXPECT_TRUE(file.contains("DTSTART;VALUE=DATE:20100503")) << file.constData();
    EXPECT_TRUE(file.contains("SUMMARY:你好\\, world")) << file.constData();
    EXPECT_TRUE(file.contains("ATTACH;VALUE=BINARY;FMTTYPE=text/rtf;ENCODING=BASE64:")) << file.constData();
}

// An anniversary's file is the event a calendar program shows, and reads back to the
// same row: the hash that tells a change elsewhere sees none after a round trip.
TEST(NoteFile, AnAnniversaryComesBackFromItsEventAsItWas)
{
    // The helper fills the fields the event carries and fixes id and remindFrom. It leaves uid
    // unset, because reading takes uid from the place's key.
    const auto row = [](const char *title, int repeat, QDate date, int lunarMonth, int lunarDay, bool leap,
                        const char *notes, int remindDays, int remindMinute) {
        qelvio::store::AnniversaryRow value;
        value.title = QString::fromUtf8(title);
        value.repeat = repeat;
        value.year = date.year();
        value.month = date.month();
        value.day = date.day();
        value.lunarMonth = lunarMonth;
        value.lunarDay = lunarDay;
        value.lunarLeap = leap;
        value.notes = QString::fromUtf8(notes);
        value.remindDays = remindDays;
        value.remindMinute = remindMinute;
        value.remindFrom = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
        value.id = 7;
        return value;
    };
    // repeat: 0 lunar, 1 solar, 2 once.
    const qelvio::store::AnniversaryRow rows[] = {
        row("妈妈生日", 0, QDate(1960, 9, 5), 7, 15, false, "订蛋糕, 买花;\n早点回家", 3, 8 * 60 + 30),
        row("闰月生日", 0, QDate(2020, 5, 30), 4, 8, true, "", 0, 0),
        row("结婚纪念日", 1, QDate(2010, 2, 28), 0, 0, false, "", -1, 9 * 60),
        row("体检", 2, QDate(2027, 1, 10), 0, 0, false, "空腹", 30, 23 * 60 + 59),
    };
    const NotePlace place =
        *NotePlace::parse(QStringLiteral("anniversary/0f8fad5b-d9cb-469f-a165-70867728950e"));
    // Across the rows: notes holding a comma, a semicolon and a line break; a leap lunar month; −1
    // remind days; and a reminder at minute 1439 (23 * 60 + 59), the last of the day.
    for (const auto &stored : rows) {
        NoteValue value;
        value.anniversary = stored;
        const QByteArray file = noteFileText(place, value);
        EXPECT_TRUE(file.contains("BEGIN:VEVENT\r\n")) << file.constData();
        EXPECT_TRUE(file.contains("UID:" + place.uid().toUtf8())) << file.constData();
        EXPECT_TRUE(file.contains("X-QELVIO-KEY:" + place.text().toUtf8())) << file.constData();
        QString error;
        const auto read = readNoteFile(file, &error);
        ASSERT_TRUE(read) << stored.title.toStdString() << " " << error.toStdString();
        EXPECT_EQ(read->place, place);
        EXPECT_EQ(read->value.anniversary.title, stored.title);
        EXPECT_EQ(read->value.anniversary.notes, stored.notes);
        EXPECT_EQ(read->value.anniversary.uid, place.key);
        // Equal hashes mean a file written and read back is not taken for a change made elsewhere.
        EXPECT_EQ(hashOf(place, read->value), hashOf(place, value)) << stored.title.toStdString();
        EXPECT_FALSE(isEmptyNote(place, read->value));
    }
    EXPECT_TRUE(isEmptyNote(place, NoteValue()));
    // Lunar month 7, day 15 of the first row is shown as 七月十五 after the title.
    EXPECT_TRUE(
        shownText(place, {{}, {}, 0, rows[0]}).startsWith(QStringLiteral("妈妈生日 · 每年农历七月十五")))
        << shownText(place, {{}, {}, 0, rows[0]}).toStdString();

    // Changed on both sides: ours kept, theirs in our notes under the line, so the
    // merge found again in a file is known as holding theirs.
    NoteValue ours{{}, {}, 0, rows[0]};
    NoteValue theirs{{}, {}, 0, rows[0]};
    theirs.anniversary.title = QStringLiteral("母亲生日");
    theirs.anniversary.month = 9;
    // Only title and month differ on their side. The merge keeps our title and puts their shown
    // text once into the notes.
    const NoteValue merged = mergeTheirs(place, ours, theirs);
    EXPECT_EQ(merged.anniversary.title, rows[0].title);
    EXPECT_TRUE(shownText(place, merged).contains(shownText(place, theirs)));
    EXPECT_EQ(mergeCount(shownText(place, merged)), 1);
    QString error;
    // Merging the two files gives a file whose notes match the value merge, so both paths agree.
    const auto both = mergeNoteFiles(noteFileText(place, ours), noteFileText(place, theirs), &error);
    ASSERT_TRUE(both) << error.toStdString();
    EXPECT_EQ(readNoteFile(*both, &error)->value.anniversary.notes, merged.anniversary.notes);

    // A key of the other kind on the component is refused.
    QByteArray journal =
        noteFileText(*NotePlace::parse(QStringLiteral("memo/1")), {{}, QStringLiteral("a"), 0});
    // A journal carrying an anniversary key is refused, because the component kind must match the
    // key.
    journal.replace("X-QELVIO-KEY:memo/1", "X-QELVIO-KEY:" + place.text().toUtf8());
    EXPECT_FALSE(readNoteFile(journal, &error));
}

TEST(NoteFile, ATextChangedByAnotherProgramWinsOverTheAttachmentItKept)
{
    const NotePlace place = *NotePlace::parse(QStringLiteral("dayplan/2010-5-3"));
    QByteArray file = noteFileText(place, {"{\\rtf1 old text}", {}, 0});
    // Another program editing DESCRIPTION leaves the attached RTF as it was. The read note takes
    // the new description, so the old RTF is no longer its text.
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
    // Refused here: text that is not a calendar, a calendar cut short, a foreign event without our
    // key, and a key naming memo 99, which no place accepts.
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
    // For rich places the merge stays RTF, with ours, the marker line and theirs each on a line of
    // its own. For a one-line place the three are joined with spaces.
    const NoteValue merged = mergeTheirs(rich, {"{\\rtf1 ours}", {}, 0}, {"{\\rtf1 theirs}", {}, 0});
    EXPECT_EQ(plainTextOf(merged.rich),
              QStringLiteral("ours\n") + QString::fromUtf8(OtherComputerLine) + QStringLiteral("\ntheirs"));
    EXPECT_TRUE(qelvio::richtext::RtfReader::isRtf(merged.rich));
    const NotePlace line = *NotePlace::parse(QStringLiteral("memo/2"));
    EXPECT_EQ(mergeTheirs(line, {{}, QStringLiteral("a"), 5}, {{}, QStringLiteral("b"), 7}).text,
              QStringLiteral("a ") + QString::fromUtf8(OtherComputerLine) + QStringLiteral(" b"));
}

} // namespace
