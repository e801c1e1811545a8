// The note editor: loading, the length limit for new input, what pasting keeps,
// and formatting a remembered selection.
#include "pages/richtext/RichNoteEdit.h"
#include "tests/richtext/DocumentSummary.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace qelvio::richtext;

using qelvio::richtext::RichNoteEdit;

namespace {

// Produces a stored note as RTF by way of a throwaway editor, so tests can load text without
// building RTF by hand.
QByteArray rtfOf(const QString &text)
{
    RichNoteEdit edit;
    edit.setPlainText(text);
    return edit.toRtf();
}

// Types text as key presses; keyClicks cannot type characters beyond ASCII.
void type(QWidget &widget, const QString &text)
{
    // Each character is sent as a press and a release carrying its text; a newline is sent as a
    // Return key.
    for (const QChar ch : text) {
        if (ch == u'\n') {
            QTest::keyClick(&widget, Qt::Key_Return);
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&widget, &release);
    }
}

// QClipboard takes ownership of the mime data, so callers pass a new object that they do not
// delete.
void paste(RichNoteEdit &edit, QMimeData *data)
{
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
}

TEST(RichNoteEdit, LoadingEmitsNoChangeAndCannotBeUndone)
{
    RichNoteEdit edit;
    edit.loadRtf(rtfOf(QStringLiteral("April")));
    // This typing leaves an undo step, which the second load must clear.
    QTest::keyClicks(&edit, QStringLiteral("x"));
    QSignalSpy changes(&edit, &QTextEdit::textChanged);
    edit.loadRtf(rtfOf(QStringLiteral("May")));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(edit.document()->isUndoAvailable());
    edit.undo();
    // Undo has nothing to undo, so the loaded text stays.
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("May"));
    EXPECT_FALSE(edit.isLoading());
}

TEST(RichNoteEdit, TypingAfterALoadIsUndoable)
{
    RichNoteEdit edit;
    edit.loadRtf(rtfOf(QStringLiteral("May")));
    edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&edit, QStringLiteral("!"));
    edit.undo();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("May"));
}

TEST(RichNoteEdit, EmptyValueEmptiesTheEditor)
{
    RichNoteEdit edit;
    edit.setPlainText(QStringLiteral("old"));
    // An empty byte array clears the editor even after earlier plain text.
    edit.loadRtf(QByteArray());
    EXPECT_TRUE(edit.document()->isEmpty());
}

// Fields: the text loaded first, the selection range set before typing, the input typed, and the
// plain text expected afterwards.
struct TypingCase
{
    const char *name;
    QString stored;
    int selectFrom;
    int selectTo;
    QString typed;
    QString expected;
};

class TypingLimit : public ::testing::TestWithParam<TypingCase>
{
};

TEST_P(TypingLimit, CutsNewInputAtTheLimit)
{
    const TypingCase &c = GetParam();
    RichNoteEdit edit;
    edit.setMaxLength(5);
    edit.loadRtf(rtfOf(c.stored));
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(c.selectFrom);
    cursor.setPosition(c.selectTo, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    // The typing path depends on a newline anywhere or a non-ASCII first character. at(0) requires
    // every case to type at least one character.
    if (c.typed.contains(u'\n') || c.typed.at(0).unicode() > 0x7F)
        type(edit, c.typed);
    else
        QTest::keyClicks(&edit, c.typed);
    EXPECT_EQ(edit.toPlainText(), c.expected);
}

// With a limit of 5: "ab\ncdef" keeps ab, a newline counted as one, and cd. Replacing "cd" in
// abcde leaves 3 characters, so only "xy" of "xyz" fits. Stored text already over the limit takes
// no new input but loses nothing. Each case name becomes the test name.
INSTANTIATE_TEST_SUITE_P(
    Notes, TypingLimit,
    ::testing::Values(TypingCase{"IntoEmpty", QString(), 0, 0, QStringLiteral("abcdefgh"),
                                 QStringLiteral("abcde")},
                      TypingCase{"LineBreakCountsOne", QString(), 0, 0, QStringLiteral("ab\ncdef"),
                                 QStringLiteral("ab\ncd")},
                      TypingCase{"LineBreakRefusedAtLimit", QStringLiteral("abcde"), 5, 5,
                                 QStringLiteral("\n"), QStringLiteral("abcde")},
                      TypingCase{"ReplacingASelection", QStringLiteral("abcde"), 2, 4, QStringLiteral("xyz"),
                                 QStringLiteral("abxye")},
                      TypingCase{"ChineseCountsPerCharacter", QStringLiteral("你好"), 2, 2,
                                 QStringLiteral("世界和平吗"), QStringLiteral("你好世界和")},
                      TypingCase{"LongerStoredTextTakesNoMore", QStringLiteral("abcdefgh"), 8, 8,
                                 QStringLiteral("z"), QStringLiteral("abcdefgh")}),
    [](const ::testing::TestParamInfo<TypingCase> &info) { return info.param.name; });

TEST(RichNoteEdit, LongerStoredTextLoadsWholeAndCanBeShortened)
{
    RichNoteEdit edit;
    edit.setMaxLength(64);
    // 100 characters against a limit of 64: the load keeps all of them, and Backspace still
    // removes one, giving 99.
    const QString stored(100, u'长');
    edit.loadRtf(rtfOf(stored));
    EXPECT_EQ(edit.toPlainText(), stored);
    edit.moveCursor(QTextCursor::End);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.textLength(), 99);
}

TEST(RichNoteEdit, InputMethodCommitIsCutAtTheLimit)
{
    RichNoteEdit edit;
    edit.setMaxLength(3);
    edit.setPlainText(QStringLiteral("a"));
    edit.moveCursor(QTextCursor::End);
    QInputMethodEvent event;
    // With a limit of 3 and "a" already present, only the first two characters of the committed
    // string are kept.
    event.setCommitString(QStringLiteral("你好世界"));
    QApplication::sendEvent(&edit, &event);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("a你好"));
}

TEST(RichNoteEdit, PastedPlainTextIsCutAtTheLimit)
{
    RichNoteEdit edit;
    edit.setMaxLength(5);
    edit.setPlainText(QStringLiteral("ab"));
    edit.moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QStringLiteral("0123456789"));
    edit.paste();
    // "ab" plus five pasted characters reaches the limit of 5.
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("ab012"));
}

TEST(RichNoteEdit, PasteNeverSplitsACharacterOutsideTheBasicPlane)
{
    RichNoteEdit edit;
    edit.setMaxLength(4);
    edit.setPlainText(QStringLiteral("ab"));
    edit.moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QStringLiteral("c😀"));
    edit.paste();
    // After "abc" only one place is left under the limit of 4. The emoji takes two UTF-16 units,
    // so it is dropped whole rather than split.
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("abc"));
}

TEST(RichNoteEdit, PastedHtmlArrivesAsTextWithTheKeptFormats)
{
    RichNoteEdit edit;
    auto *data = new QMimeData;
    // The HTML holds an image, a link, a background colour, strike-through and a table alongside
    // the formats that should survive.
    data->setHtml(QStringLiteral(
        "<p><span style=\"font-family:'黑体'; font-size:14pt; color:#ff0000; font-weight:bold; "
        "background-color:#ffff00; text-decoration: line-through\">红</span>"
        "<img src=\"data:image/png;base64,iVBORw0KGgo=\" width=\"20\" height=\"20\"/>"
        "<a href=\"https://example.org\">link</a></p>"
        "<table border=\"1\"><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>"));
    data->setText(QStringLiteral("fallback"));
    paste(edit, data);

    const QString text = edit.toPlainText();
    // The link keeps only its text, and table cells arrive as lines with tab-separated cells.
    EXPECT_TRUE(text.startsWith(QStringLiteral("红link\na\tb\nc\td"))) << text.toStdString();
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
        EXPECT_EQ(QTextCursor(block).currentTable(), nullptr);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            EXPECT_FALSE(format.isImageFormat());
            EXPECT_FALSE(format.isAnchor());
            EXPECT_FALSE(format.hasProperty(QTextFormat::BackgroundBrush));
            EXPECT_FALSE(format.fontStrikeOut());
        }
    }
    const QList<RunSummary> runs = summarize(*edit.document());
    ASSERT_FALSE(runs.isEmpty());
    // Italic and underline default to false in RunSummary, so this expects only bold set on the
    // first run.
    EXPECT_EQ(runs.first(), (RunSummary{QStringLiteral("红"), QStringLiteral("黑体"), 14,
                                        QStringLiteral("#ff0000"), true}));
}

TEST(RichNoteEdit, PastedRtfKeepsItsFormats)
{
    RichNoteEdit edit;
    auto *data = new QMimeData;
    // In RTF, \fs28 is in half-points, so 14 points. \cf1 picks the first colour-table entry after
    // the empty default one, which is blue, and \i sets italic.
    data->setData(
        QStringLiteral("text/rtf"),
        "{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}}{\\colortbl;\\red0\\green0\\blue255;}\\f0\\fs28\\cf1\\i "
        "blue}");
    paste(edit, data);
    const QList<RunSummary> expected = {
        {QStringLiteral("blue"), QStringLiteral("Arial"), 14, QStringLiteral("#0000ff"), false, true}};
    EXPECT_EQ(summarize(*edit.document()), expected);
}

TEST(RichNoteEdit, PicturesAloneAreNotPasted)
{
    RichNoteEdit edit;
    edit.setPlainText(QStringLiteral("x"));
    auto *data = new QMimeData;
    data->setImageData(QImage(4, 4, QImage::Format_RGB32));
    paste(edit, data);
    // Image-only data inserts nothing, not even an object placeholder.
    EXPECT_EQ(edit.document()->toRawText(), QStringLiteral("x"));
}

TEST(RichNoteEdit, FormatsTheRememberedSelection)
{
    RichNoteEdit edit;
    edit.loadRtf(rtfOf(QStringLiteral("abcdef")));
    // The apply calls take a start and a length: (1, 2) formats "bc". A length of 100 past the end
    // is cut to the text, and the selection ends up as "def" at 3 with length 3.
    edit.applyColor(1, 2, QColor(Qt::red));
    edit.applyFontFamily(1, 2, QStringLiteral("黑体"));
    edit.applyPointSize(3, 100, 12);
    const QString song = QStringLiteral("宋体");
    // Unformatted text shows here as the family 宋体 at 9 points.
    const QList<RunSummary> expected = {
        {QStringLiteral("a"), song, 9},
        {QStringLiteral("bc"), QStringLiteral("黑体"), 9, QStringLiteral("#ff0000")},
        {QStringLiteral("def"), song, 12},
    };
    EXPECT_EQ(summarize(*edit.document()), expected);
    EXPECT_EQ(edit.selectionStart(), 3);
    EXPECT_EQ(edit.selectionLength(), 3);
}

TEST(RichNoteEdit, FormattingWithoutSelectionAppliesToWhatIsTypedNext)
{
    RichNoteEdit edit;
    edit.loadRtf(rtfOf(QStringLiteral("ab")));
    // A length of 0 at position 2 sets the format for the next typed text, so "c" forms a second
    // run at 14 points.
    edit.applyPointSize(2, 0, 14);
    QTest::keyClicks(&edit, QStringLiteral("c"));
    const QList<RunSummary> runs = summarize(*edit.document());
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs.last().text, QStringLiteral("c"));
    EXPECT_EQ(runs.last().points, 14);
}

TEST(RichNoteEdit, FormatOfAnEmptyNoteSurvivesASaveAndLoad)
{
    RichNoteEdit edit;
    // A font set on an empty note must be carried in the RTF, so text typed after reloading still
    // uses it.
    edit.applyFontFamily(0, 0, QStringLiteral("黑体"));
    RichNoteEdit reloaded;
    reloaded.loadRtf(edit.toRtf());
    QTest::keyClicks(&reloaded, QStringLiteral("x"));
    EXPECT_EQ(summarize(*reloaded.document()).first().family, QStringLiteral("黑体"));
}

} // namespace

// Pages save from textChanged; what they write must already hold the change that
// raised it, for typing, for format commands and for a load followed by typing.
TEST(RichNoteEdit, WrittenFormIsCurrentWhenTextChangedArrives)
{
    RichNoteEdit editor;
    QList<QString> seen;
    // Every textChanged reloads the editor's current RTF into a fresh editor and records its text,
    // so `seen` shows what a save at that moment would store.
    QObject::connect(&editor, &QTextEdit::textChanged, [&] {
        RichNoteEdit reader;
        reader.loadRtf(editor.toRtf());
        seen.append(reader.toPlainText());
    });
    editor.loadRtf("{\\rtf1\\ansi old}");
    (void)editor.toRtf(); // keep a written form of the loaded note
    // After the load the cursor is at the start, so the typed text goes before "old". At least two
    // signals fire, and the last one must already include both characters.
    QTest::keyClicks(&editor, "ab");
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen.last(), "abold");

    // The colour of character 0 must already be in the RTF; the cursor at position 1 reports the
    // format of the character before it.
    editor.applyColor(0, 1, QColor(200, 0, 0));
    RichNoteEdit reader;
    reader.loadRtf(editor.toRtf());
    QTextCursor cursor(reader.document());
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(200, 0, 0));
}
