// Writing a note and reading it back gives the same text and kept formats.
#include "pages/richtext/RtfReader.h"
#include "pages/richtext/RtfWriter.h"
#include "tests/richtext/DocumentSummary.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace qelvio::richtext;

using qelvio::richtext::RtfReader;
using qelvio::richtext::RtfWriter;

namespace {

// 9 points in this face is the format song() gives every plain run.
const QString kSong = QStringLiteral("宋体");
const QString kHei = QStringLiteral("黑体");
// A run of "\n" alone stands for a paragraph break and carries no font, size or colour.
const RunSummary kBreak{QStringLiteral("\n")};

RunSummary song(const QString &text)
{
    return {text, kSong, 9};
}

struct RoundTripCase
{
    const char *name;
    QList<RunSummary> runs;
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

QList<RunSummary> readBack(const QByteArray &rtf)
{
    QTextDocument document;
    RtfReader::load(document, rtf);
    return summarize(document);
}

// The read-back summary is compared with the summary of the built document, not with the
// parameters, so whatever build stores is what must survive.
TEST_P(RoundTrip, KeepsTextAndFormatsOfEveryRun)
{
    QTextDocument original;
    build(original, GetParam().runs);
    const QByteArray rtf = RtfWriter::write(original);
    EXPECT_EQ(readBack(rtf), summarize(original)) << rtf.toStdString();
}

// Two writes of one document must give identical bytes. Writing a reloaded copy must give those
// bytes again, so the output depends only on the content.
TEST_P(RoundTrip, WritesTheSameBytesAfterAReload)
{
    QTextDocument original;
    build(original, GetParam().runs);
    const QByteArray first = RtfWriter::write(original);
    EXPECT_EQ(RtfWriter::write(original), first);
    QTextDocument reloaded;
    RtfReader::load(reloaded, first);
    EXPECT_EQ(RtfWriter::write(reloaded), first);
}

RunSummary formatted(const QString &text, const QString &family, double points, const QString &color,
                     bool bold, bool italic, bool underline)
{
    return {text, family, points, color, bold, italic, underline};
}

INSTANTIATE_TEST_SUITE_P(
    Notes, RoundTrip,
    ::testing::Values(
        RoundTripCase{"Ascii", {song(QStringLiteral("Meeting at 10:30, room 4!"))}},
        RoundTripCase{"Chinese", {song(QStringLiteral("你好，世界。腊月廿三，小年。"))}},
        RoundTripCase{"OutsideCodePage936", {song(QStringLiteral("笑😀 €5 한글 𠀀 ·—"))}},
        RoundTripCase{
            "MixedFormats",
            {formatted(QStringLiteral("红"), kHei, 14, QStringLiteral("#ff0000"), true, false, false),
             formatted(QStringLiteral("italic"), QStringLiteral("Arial"), 10.5, QString(), false, true,
                       false),
             formatted(QStringLiteral("下划线"), kSong, 12, QStringLiteral("#0000ff"), false, false, true),
             formatted(QStringLiteral("all"), QStringLiteral("Arial Black"), 11, QStringLiteral("#000000"),
                       true, true, true),
             song(QStringLiteral("plain"))}},
        RoundTripCase{"Paragraphs",
                      {song(QStringLiteral("first")), kBreak, kBreak, song(QStringLiteral("third")), kBreak}},
        RoundTripCase{"TabsAndLineBreaks",
                      {song(QStringLiteral("a\tb") + QChar(QChar::LineSeparator) + QStringLiteral("c\t"))}},
        RoundTripCase{"RtfSpecialCharacters",
                      {song(QStringLiteral("{braces} \\back\\slash; semi;colon \\par"))}},
        RoundTripCase{
            "AwkwardFontNames",
            {formatted(QStringLiteral("x"), QStringLiteral("Odd;Font {1}\\"), 9, QString(), false, false,
                       false),
             formatted(QStringLiteral("y"), QStringLiteral("맑은 고딕"), 9, QString(), false, false, false)}},
        RoundTripCase{"EmptyDocument", {}}, RoundTripCase{"OnlyEmptyLines", {kBreak, kBreak}},
        RoundTripCase{"DefaultFormat", {{QStringLiteral("inherits the document font")}}}),
    [](const ::testing::TestParamInfo<RoundTripCase> &info) { return info.param.name; });

// The expected bytes are exact: the 9-point size appears as \fs18 in half points. The colour table
// starts with an empty entry so red is \cf1. The document ends in "}\r\n".
TEST(RtfWriter, WritesCodePage936WithGb2312FontsAndHalfPointSizes)
{
    QTextDocument document;
    build(document,
          {song(QStringLiteral("你好")),
           formatted(QStringLiteral("r"), kSong, 9, QStringLiteral("#ff0000"), false, false, false)});
    const QByteArray rtf = RtfWriter::write(document);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936\\deff0")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("{\\colortbl ;\\red255\\green0\\blue0;}")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\f0\\fs18 \\'c4\\'e3\\'ba\\'c3\\cf1 r")) << rtf.toStdString();
    EXPECT_TRUE(rtf.endsWith("}\r\n"));
}

// The emoji's UTF-16 units are 0xD83D and 0xDE00. As signed 16-bit values they are 55357 - 65536 =
// -10179 and 56832 - 65536 = -8704. Each is followed by one '?' fallback.
TEST(RtfWriter, WritesCharactersOutsideCodePage936AsSignedUnicodeUnits)
{
    QTextDocument document;
    build(document, {song(QStringLiteral("😀"))});
    EXPECT_TRUE(RtfWriter::write(document).contains("\\u-10179?\\u-8704?"));
}

// Even with no text, the output is recognised as RTF, has balanced braces, stays under 200 bytes,
// and reads back as an empty document.
TEST(RtfWriter, EmptyDocumentWritesAShortValidDocument)
{
    QTextDocument document;
    const QByteArray rtf = RtfWriter::write(document);
    EXPECT_TRUE(RtfReader::isRtf(rtf));
    EXPECT_LT(rtf.size(), 200);
    EXPECT_EQ(rtf.count('{'), rtf.count('}'));
    QTextDocument back;
    RtfReader::load(back, rtf);
    EXPECT_TRUE(back.isEmpty());
}

// The only block is empty, so its font exists only in the block's character format. The writer
// must carry that format and the reader must apply it to the paragraph mark.
TEST(RtfWriter, EmptyLineKeepsTheFormatOfItsParagraphMark)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat format;
    format.setFontFamilies({kHei});
    format.setFontPointSize(14);
    cursor.setBlockCharFormat(format);
    QTextDocument back;
    RtfReader::load(back, RtfWriter::write(document));
    EXPECT_EQ(back.begin().charFormat().fontFamilies().toStringList(), QStringList{kHei});
    EXPECT_EQ(back.begin().charFormat().fontPointSize(), 14);
}

// The image is dropped on writing; "a" and "b" on either side of it must come back joined.
TEST(RtfWriter, LeavesOutPicturesAndKeepsTheTextAroundThem)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("a"));
    QTextImageFormat image;
    image.setName(QStringLiteral("picture.png"));
    cursor.insertImage(image);
    cursor.insertText(QStringLiteral("b"));
    QTextDocument back;
    RtfReader::load(back, RtfWriter::write(document));
    EXPECT_EQ(back.toPlainText(), QStringLiteral("ab"));
}

} // namespace
