// Reading what rich-edit controls and other programs write, plain-text values, and
// damaged input.
#include "pages/richtext/RtfReader.h"
#include "pages/richtext/KeptCharFormat.h"
#include "pages/richtext/RtfWriter.h"
#include "support/TextCodec.h"
#include "tests/richtext/DocumentSummary.h"

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace qelvio::richtext;

using qelvio::richtext::RtfReader;
using qelvio::richtext::RtfWriter;

namespace {

// Loads the value into a fresh document and returns its raw text. toRawText keeps non-breaking
// spaces that toPlainText would turn into ordinary spaces. Paragraph separators between blocks
// become '\n' so expectations can be written with newlines, while a \line's U+2028 is left as is.
QString plainText(const QByteArray &value)
{
    QTextDocument document;
    RtfReader::load(document, value);
    return document.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// The font name in the table is given only as hex escapes, so the family comes out right only if
// those bytes are decoded through the font's charset. The colour table begins with an empty entry,
// so \cf1 is red. \fs18 counts half points and gives 9.
TEST(RtfReader, ReadsWhatAWindowsRichEditWrites)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 "
        "\\'cb\\'ce\\'cc\\'e5;}}{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1\\pard\\lang2052"
        "\\f0\\fs18 \\'c4\\'e3\\'ba\\'c3\\cf1 red\\cf0\\par}";
    QTextDocument document;
    RtfReader::load(document, rtf);
    const QString song = QStringLiteral("宋体");
    // The text splits into two runs at \cf1: both keep the font and size, and only the second has
    // a colour.
    const QList<RunSummary> expected = {{QStringLiteral("你好"), song, 9},
                                        {QStringLiteral("red"), song, 9, QStringLiteral("#ff0000")}};
    EXPECT_EQ(summarize(document), expected);
}

// The name becomes the gtest parameter name, so it may hold only letters, digits and underscores.
struct ReadCase
{
    const char *name;
    QByteArray value;
    QString text;
};

class ReadsText : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadsText, GivesTheExpectedText)
{
    EXPECT_EQ(plainText(GetParam().value), GetParam().text);
}

// \line gives this separator inside a paragraph; plainText keeps it apart from the '\n' that ends
// a paragraph.
const QString kLineSeparator = QString(QChar(QChar::LineSeparator));

INSTANTIATE_TEST_SUITE_P(
    Rtf, ReadsText,
    ::testing::Values(
        ReadCase{"DocumentCodePageWithoutFontTable", "{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3\\'ba\\'c3}",
                 QStringLiteral("你好")},
        ReadCase{
            "WesternAndChineseFonts",
            "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil\\fcharset134 "
            "SimSun;}}\\f0 caf\\'e9 \\f1\\'c4\\'e3}",
            QStringLiteral("café 你")},
        ReadCase{"Big5Font", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset136 MingLiU;}}\\f0\\'a4\\'a4}",
                 QStringLiteral("中")},
        ReadCase{"GbkTrailByteWrittenBare", "{\\rtf1\\ansi\\ansicpg936 \\'c4@}", QStringLiteral("腀")},
        ReadCase{"UnicodeWithSkippedFallbackBytes", "{\\rtf1\\ansi\\ansicpg936\\uc2 a\\u20320\\'c4\\'e3b}",
                 QStringLiteral("a你b")},
        ReadCase{"UnicodeSurrogatePair", "{\\rtf1\\uc1 \\u-10179?\\u-8704?}", QStringLiteral("😀")},
        ReadCase{"UnicodeAboveSignedRange", "{\\rtf1\\uc1 \\u36890?}", QStringLiteral("通")},
        ReadCase{"UnicodeSkipCountIsPerGroup", "{\\rtf1\\uc1 {\\uc0 \\u20320}x\\u22909?y}",
                 QStringLiteral("你x好y")},
        ReadCase{
            "IgnorableAndSkippedDestinations",
            "{\\rtf1{\\*\\generator Riched20 10.0.19041}{\\info{\\title t}{\\author a}}x{\\stylesheet{\\s0 "
            "Normal;}}{\\*\\unknowndest hidden}y}",
            QStringLiteral("xy")},
        ReadCase{"PictureSkipped", "{\\rtf1 a{\\pict\\pngblip\\picw10\\pich10 89504e470d0a1a0a}b}",
                 QStringLiteral("ab")},
        ReadCase{"BinaryDataWithBraces", "{\\rtf1 a{\\pict\\bin4 {}\\}}b}", QStringLiteral("ab")},
        ReadCase{"FieldGivesItsResult",
                 "{\\rtf1 see {\\field{\\*\\fldinst{HYPERLINK \"https://example.org\"}}{\\fldrslt{\\ul\\cf1 "
                 "site}}}.}",
                 QStringLiteral("see site.")},
        ReadCase{"UnicodeAlternative", "{\\rtf1\\ansicpg936{\\upr{\\'3f}{\\*\\ud{\\u20320?}}}}",
                 QStringLiteral("你")},
        ReadCase{"EscapedCharacters", "{\\rtf1 \\{x\\}\\\\}", QStringLiteral("{x}\\")},
        ReadCase{"Symbols", "{\\rtf1 a\\~b\\-c\\_d\\emdash\\bullet}",
                 QStringLiteral("a\u00a0bc\u2011d\u2014\u2022")},
        ReadCase{"TabsLinesParagraphs", "{\\rtf1 a\\tab b\\line c\\par d\\par}",
                 QStringLiteral("a\tb") + kLineSeparator + QStringLiteral("c\nd")},
        ReadCase{"FinalEmptyParagraphKept", "{\\rtf1 a\\par\\par}", QStringLiteral("a\n")},
        ReadCase{"BackslashNewlineIsAParagraph", "{\\rtf1 a\\\r\nb}", QStringLiteral("a\nb")},
        ReadCase{"RawLineEndsIgnored", "{\\rtf1 a\r\nb\n}", QStringLiteral("ab")},
        ReadCase{"UnknownWordsWithParameters", "{\\rtf1\\foo-12\\bar99999999999999 x\\baz y}",
                 QStringLiteral("xy")},
        ReadCase{"TableCellsAsTabs", "{\\rtf1\\trowd\\cellx100\\cellx200 a\\cell b\\cell\\row c}",
                 QStringLiteral("a\tb\t\nc")},
        ReadCase{"UnterminatedDocument", "{\\rtf1 abc", QStringLiteral("abc")},
        ReadCase{"TextAfterTheDocumentIgnored", "{\\rtf1 a}b{c}", QStringLiteral("a")},
        ReadCase{"TruncatedEscapes", "{\\rtf1 a\\'", QStringLiteral("a")},
        ReadCase{"ControlCharactersDropped", "{\\rtf1 a\\u0?\\u13?\\u10?\\u8233?b}", QStringLiteral("ab")},
        ReadCase{"LoneSurrogateReplaced", "{\\rtf1 a\\u-10179?b}", QStringLiteral("a\ufffdb")}),
    [](const ::testing::TestParamInfo<ReadCase> &info) { return info.param.name; });

// Input that does not begin with {\rtf, once leading white space is skipped, is read as plain
// text. Both UTF-8 and GB18030 bytes come back as the same characters. CR, LF and CRLF each end a
// paragraph.
INSTANTIATE_TEST_SUITE_P(
    PlainText, ReadsText,
    ::testing::Values(ReadCase{"Empty", "", QString()}, ReadCase{"Ascii", "hello", QStringLiteral("hello")},
                      ReadCase{"Utf8", "你好", QStringLiteral("你好")},
                      ReadCase{"Gb18030", qelvio::support::toGb18030(QStringLiteral("你好😀")),
                               QStringLiteral("你好😀")},
                      ReadCase{"LineEnds", "a\r\nb\rc\nd", QStringLiteral("a\nb\nc\nd")},
                      ReadCase{"LooksLikeRtfLater", "x{\\rtf1 y}", QStringLiteral("x{\\rtf1 y}")},
                      ReadCase{"RtfAfterWhiteSpace", " \r\n{\\rtf1 y}", QStringLiteral("y")}),
    [](const ::testing::TestParamInfo<ReadCase> &info) { return info.param.name; });

TEST(RtfReader, ReadsCharacterFormatsAndTheirResets)
{
    const QByteArray rtf =
        "{\\rtf1{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fcharset0 Arial;}}"
        "{\\colortbl;\\red0\\green128\\blue0;}\\f0\\fs24 n\\b b\\b0\\i i\\i0\\ul u\\ulnone\\uldb d"
        "\\ul0{\\f1\\fs20\\cf1 g}\\plain p}";
    QTextDocument document;
    RtfReader::load(document, rtf);
    const QString song = QStringLiteral("宋体");
    const QString defaultFamily = document.defaultFont().family();
    const double defaultPoints = qelvio::richtext::fontPointSize(document.defaultFont());
    const QList<RunSummary> expected = {
        {QStringLiteral("n"), song, 12},
        {QStringLiteral("b"), song, 12, QString(), true},
        {QStringLiteral("i"), song, 12, QString(), false, true},
        {QStringLiteral("ud"), song, 12, QString(), false, false, true},
        {QStringLiteral("g"), QStringLiteral("Arial"), 10, QStringLiteral("#008000")},
        {QStringLiteral("p"), song, defaultPoints},
    };
    EXPECT_EQ(summarize(document), expected) << defaultFamily.toStdString();
}

// The selection covers "bc" and is replaced by X. The trailing \par of the inserted RTF adds no
// paragraph break, so the result stays a single line.
TEST(RtfReader, InsertsAtACursorReplacingItsSelection)
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("abcd"));
    QTextCursor cursor(&document);
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    RtfReader::insert(cursor, "{\\rtf1 X\\par}");
    EXPECT_EQ(document.toPlainText(), QStringLiteral("aXd"));
}

// 100000 groups are opened and closed around the text. All three letters must come through at that
// depth, including "z" after the last group closes.
TEST(RtfReader, DeepNestingReadsTheTextInside)
{
    QByteArray rtf = "{\\rtf1 ";
    rtf += QByteArray(100000, '{') + "x\\b y" + QByteArray(100000, '}') + "z}";
    EXPECT_EQ(plainText(rtf), QStringLiteral("xyz"));
}

// Whatever the input, the reader returns, and what it produced is stable: writing it
// and reading it again gives the same text.
void expectSurvives(const QByteArray &value)
{
    QTextDocument document;
    RtfReader::load(document, value);
    // What the reader built is written out and read back in. Both the text and a second writing
    // must match the first, so one load and write reaches a fixed point.
    const QByteArray written = RtfWriter::write(document);
    QTextDocument again;
    RtfReader::load(again, written);
    EXPECT_EQ(again.toPlainText(), document.toPlainText()) << value.toHex().toStdString();
    EXPECT_EQ(RtfWriter::write(again), written) << value.toHex().toStdString();
}

TEST(RtfReader, SurvivesHandWrittenDamage)
{
    // No expected text is given for these inputs: each only has to load without failing and stay
    // stable through expectSurvives. The cases cover cut-off words, huge and negative parameters,
    // bad tables, stray braces, a NUL byte, and a 70000-byte run of text.
    const QList<QByteArray> values = {
        "{\\rtf",
        "{\\rtf1\\",
        "{\\rtf1\\u",
        "{\\rtf1\\u-",
        "{\\rtf1\\u-99999999999999999999 x}",
        "{\\rtf1\\uc99999 \\u20320 abc}",
        "{\\rtf1\\bin999999999 ab}",
        "{\\rtf1\\bin-5 ab}",
        "{\\rtf1\\fs999999999 big}",
        "{\\rtf1\\fs-4 neg}",
        "{\\rtf1\\cf99 x\\cf-1 y}",
        "{\\rtf1{\\fonttbl{\\f0\\fcharset134 \\'c4;}}\\f0\\'c4}",
        "{\\rtf1{\\colortbl\\red999;\\blue-3}\\cf1 x}",
        "{\\rtf1{\\fonttbl\\f0 A;\\f1 B;}\\f1 x}",
        "{\\rtf1\\*\\*\\* x}",
        "}}}{\\rtf1 x}",
        "{\\rtf1 \\'zz\\'4\\'4g}",
        QByteArray("{\\rtf1 a\0b}", 11),
        "{\\rtf1{\\upr{\\upr{\\*\\ud x}}}}",
        "{\\rtf1 " + QByteArray(70000, 'a') + "}",
        "{\\rtf1 \\" + QByteArray(1000, 'z') + "99999 x}",
    };
    for (const QByteArray &value : values)
        expectSurvives(value);
}

TEST(RtfReader, SurvivesRandomDamageToRealDocuments)
{
    QTextDocument source;
    // The seed is a real document from the writer: a coloured bold run with CJK text and an emoji,
    // a paragraph break, and a run with braces and a tab in another font.
    build(source, {{QStringLiteral("你好 red 😀"), QStringLiteral("宋体"), 9, QStringLiteral("#ff0000"), true},
                   {QStringLiteral("\n")},
                   {QStringLiteral("{tab\t}"), QStringLiteral("Arial"), 14}});
    const QByteArray seed = RtfWriter::write(source);
    // A fixed seed makes every round the same on each run, so a failure can be reproduced from its
    // printed hex.
    QRandomGenerator random(20100512);
    // Edits use RTF syntax characters, digits, letters found in control words, line ends, and the
    // high bytes \x80 and \xff, so damage lands on structure as well as on text.
    const QByteArray alphabet = "{}\\'; 0123456789abcdefuplrbi-*\r\n\x80\xff";
    for (int round = 0; round < 400; ++round) {
        QByteArray value = seed;
        // Each round applies between 1 and 8 edits to a fresh copy of the seed.
        const int edits = 1 + int(random.bounded(8));
        for (int edit = 0; edit < edits; ++edit) {
            const qsizetype at = random.bounded(value.size());
            const char ch = alphabet.at(random.bounded(alphabet.size()));
            // The edit is chosen at random: overwrite one byte, insert one byte, or delete 1 to 4
            // bytes starting at the chosen position.
            switch (random.bounded(3)) {
            case 0:
                value[at] = ch;
                break;
            case 1:
                value.insert(at, ch);
                break;
            default:
                value.remove(at, 1 + random.bounded(4));
                break;
            }
        }
        expectSurvives(value);
    }
}

} // namespace
