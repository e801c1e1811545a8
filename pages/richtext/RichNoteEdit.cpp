/*
 * Implements the note editor. Loading passes stored bytes through RtfReader into the document with
 * undo recording off. toRtf caches the RtfWriter output until a document change marks it stale.
 * The length limit is enforced at three entry points: key presses, input-method commits and mime
 * insertions. Each measures room() against the current selection and cuts text with leftWhole so
 * no surrogate pair is split. Pasted or dropped content is parsed into a scratch QTextDocument,
 * flattened by keptRuns into kept-format text runs and line breaks, then inserted as one edit
 * block, emitting insertionCut when the limit shortened it.
 */
#include "pages/richtext/RichNoteEdit.h"

#include "pages/richtext/KeptCharFormat.h"
#include "pages/richtext/RtfReader.h"
#include "pages/richtext/RtfWriter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace qelvio::richtext {

namespace {

// Checked in this order for RTF data, only when neither Qt rich text nor HTML is offered.
const QStringList kRtfMimeTypes = {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                                   QStringLiteral("text/richtext")};
const QString kQtRichTextMimeType = QStringLiteral("application/x-qt-richtext");

// A piece of pasted content: text in one kept format, or a line break.
struct PastedRun
{
    QString text;
    QTextCharFormat format;
    bool paragraph = false;
};

// Characters dropped from pasted text. Carriage returns and line feeds are not in this set, so the
// plain-text paste can still split on them afterwards.
bool isObjectCharacter(QChar ch)
{
    return ch == QChar::ObjectReplacementCharacter || ch == QChar(0xFDD0) || ch == QChar(0xFDD1) ||
           ch == QChar::ParagraphSeparator || ch.unicode() == 0;
}

// The text of a pasted document in the kept formats. Pictures have no text and are
// left out, links become their text, and a table becomes its rows as lines with the
// cells of a row separated by tabs.
QList<PastedRun> keptRuns(const QTextDocument &document)
{
    QList<PastedRun> runs;
    // These describe the block before the current one. A block that starts the next cell of the
    // same row of the same table gets a tab instead of a line break.
    const QTextTable *previousTable = nullptr;
    int previousRow = -1;
    bool first = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor at(block);
        const QTextTable *table = at.currentTable();
        // cellAt gives an invalid cell outside a table, so previousRow becomes -1 and the
        // following block never counts as the same row.
        QTextTableCell cell = table ? table->cellAt(block.position()) : QTextTableCell();
        // No separator precedes the first block. Example: a 2x2 table with cells A, B, C and D
        // yields A, tab, B, break, C, tab, D, because C starts row 1, not row 0.
        if (!first) {
            const bool nextCellOfRow = table && table == previousTable && cell.isValid() &&
                                       cell.row() == previousRow && cell.firstPosition() == block.position();
            // The tab takes the format of the last run so far, or an empty format when nothing has
            // been kept yet.
            if (nextCellOfRow)
                runs.append(
                    {QStringLiteral("\t"), runs.isEmpty() ? QTextCharFormat() : runs.last().format, false});
            else
                runs.append({QString(), QTextCharFormat(), true});
        }
        first = false;
        previousTable = table;
        previousRow = cell.isValid() ? cell.row() : -1;
        // Each fragment is a stretch in a single format. Object characters such as pictures are
        // removed, and a fragment left empty adds no run.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QString text = fragment.text();
            text.removeIf(isObjectCharacter);
            if (!text.isEmpty())
                runs.append({text, keptCharFormat(fragment.charFormat()), false});
        }
    }
    return runs;
}

// Cuts text to at most `count` UTF-16 units without splitting a surrogate pair.
QString leftWhole(const QString &text, int count)
{
    if (text.size() <= count)
        return text;
    if (count > 0 && text.at(count - 1).isHighSurrogate())
        --count;
    return text.left(count);
}

} // namespace

RichNoteEdit::RichNoteEdit(QWidget *parent) : QTextEdit(parent)
{
    // The notes' default face: "宋体" at 9 points (12 pixels at 96 dots per inch).
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(9);
    document()->setDefaultFont(font);
    setAcceptRichText(true);
    // A page saves all its notes at every keystroke; only the note that changed needs
    // writing out again.
    // contentsChange comes before the editor's own textChanged, which pages save on, so
    // the kept form is already stale when they ask for it.
    connect(document(), &QTextDocument::contentsChange, this, [this] { m_rtfCurrent = false; });
    // Both signals clear m_rtfCurrent, so toRtf rewrites the RTF only on its next call after a
    // change.
    connect(document(), &QTextDocument::contentsChanged, this, [this] { m_rtfCurrent = false; });
}

void RichNoteEdit::loadRtf(const QByteArray &value)
{
    // The document's own signals still reach the lambdas during the load, so m_rtfCurrent is
    // cleared and the next toRtf writes the loaded content anew.
    const QSignalBlocker blocker(this);
    m_loading = true;
    // With recording off, the loaded content is not an undoable step.
    document()->setUndoRedoEnabled(false);
    RtfReader::load(*document(), value);
    // Re-enabling starts a fresh, empty history.
    document()->setUndoRedoEnabled(true);
    // The loaded state becomes the unmodified baseline.
    document()->setModified(false);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    setTextCursor(cursor);
    m_loading = false;
}

QByteArray RichNoteEdit::toRtf() const
{
    // The cache is mutable so this const getter can fill it. m_rtfCurrent starts false, so the
    // first call always writes.
    if (!m_rtfCurrent) {
        m_rtf = RtfWriter::write(*document());
        m_rtfCurrent = true;
    }
    return m_rtf;
}

void RichNoteEdit::setMaxLength(int length)
{
    // Negative lengths become 0, which room() treats as no limit.
    m_maxLength = std::max(0, length);
}

int RichNoteEdit::textLength() const
{
    // characterCount includes the final paragraph mark, which cannot be deleted. Subtracting it
    // gives the plain-text length, so an empty note has length 0.
    return document()->characterCount() - 1;
}

int RichNoteEdit::selectionStart() const
{
    return textCursor().selectionStart();
}

int RichNoteEdit::selectionLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

int RichNoteEdit::room() const
{
    if (m_maxLength <= 0)
        return -1;
    // Example: limit 10, text 8, selection 3: typed text replaces the selection, so 10 - (8 - 3) =
    // 5 may go in. A note already over its limit, which a load allows, gives 0 rather than a
    // negative number.
    return std::max(0, m_maxLength - (textLength() - selectionLength()));
}

void RichNoteEdit::applyCharFormat(int start, int length, const QTextCharFormat &format)
{
    const int end = textLength();
    const int from = std::clamp(start, 0, end);
    // Both ends lie in [0, textLength] and to is never before from, so a negative length formats
    // nothing at the insertion point start.
    const int to = std::clamp(from + std::max(0, length), from, end);
    QTextCursor cursor(document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    // An empty line keeps the format in its paragraph mark, which the note stores;
    // otherwise choosing a font in an empty note would be lost at the next load.
    if (from == to && cursor.block().length() == 1)
        cursor.mergeBlockCharFormat(format);
    setTextCursor(cursor);
    mergeCurrentCharFormat(format);
}

void RichNoteEdit::applyFontFamily(int start, int length, const QString &family)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    applyCharFormat(start, length, format);
}

void RichNoteEdit::applyPointSize(int start, int length, qreal points)
{
    // Non-positive sizes are ignored. Others are rounded to half points and clamped, so the size
    // shown is one the writer can store. Example: 10.3 points is 20.6 half points, stored as 21,
    // that is 10.5 points.
    if (points <= 0)
        return;
    QTextCharFormat format;
    format.setFontPointSize(storablePointSize(points));
    applyCharFormat(start, length, format);
}

void RichNoteEdit::applyColor(int start, int length, const QColor &color)
{
    // An invalid colour is ignored, so this never clears an existing colour.
    if (!color.isValid())
        return;
    QTextCharFormat format;
    format.setForeground(color);
    applyCharFormat(start, length, format);
}

void RichNoteEdit::keyPressEvent(QKeyEvent *event)
{
    const int available = room();
    // Only input that would add text is limited. Deletions, navigation and shortcuts always reach
    // the base class, so a note over its limit can still shrink.
    if (available >= 0 && !isReadOnly()) {
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        // Enter without Ctrl inserts a paragraph break, which counts as one character.
        const bool lineBreak = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                               !(modifiers & Qt::ControlModifier);
        // The same test the editor uses to decide a key types text; Ctrl+Alt is AltGr.
        const QString text = event->text();
        const bool typesText =
            !lineBreak && !text.isEmpty() &&
            (modifiers & (Qt::ControlModifier | Qt::AltModifier)) != Qt::ControlModifier &&
            (text.at(0).isPrint() || text.at(0).isSurrogate() || (text.at(0) == u'\t' && !tabChangesFocus()));
        if (lineBreak || typesText) {
            // text.size() counts UTF-16 units, so a character outside the Basic Multilingual Plane
            // needs 2.
            const int needed = lineBreak ? 1 : int(text.size());
            if (needed > available) {
                // Typed text that does not fit is cut to the room left and inserted directly, and
                // a line break that does not fit is dropped. The key is accepted either way, so
                // the base class inserts nothing more.
                if (available > 0 && typesText)
                    textCursor().insertText(leftWhole(text, available));
                event->accept();
                return;
            }
        }
    }
    QTextEdit::keyPressEvent(event);
}

void RichNoteEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const int available = room();
    if (available < 0 || isReadOnly() || event->commitString().isEmpty()) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    // The commit replaces replacementLength characters, which frees that much room; a negative
    // length frees none. Example: room 2 and a replacement of 3 allow a commit of 5 units.
    const int allowed = available + std::max(0, event->replacementLength());
    if (event->commitString().size() <= allowed) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    // The preedit string and its attributes are kept, so the composition still shows; only the
    // commit string is shortened.
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(leftWhole(event->commitString(), allowed), event->replacementStart(),
                        event->replacementLength());
    QTextEdit::inputMethodEvent(&cut);
    event->accept();
}

bool RichNoteEdit::canInsertFromMimeData(const QMimeData *source) const
{
    // Accepts what insertFromMimeData can use: any text, and, with rich text allowed, HTML, Qt
    // rich text or one of the RTF types.
    if (!source || isReadOnly())
        return false;
    if (source->hasText())
        return true;
    if (!acceptRichText())
        return false;
    if (source->hasHtml() || source->hasFormat(kQtRichTextMimeType))
        return true;
    for (const QString &type : kRtfMimeTypes) {
        if (source->hasFormat(type))
            return true;
    }
    return false;
}

void RichNoteEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source || isReadOnly())
        return;
    QTextDocument pasted;
    // The scratch document takes the note's default font before anything is parsed into it.
    pasted.setDefaultFont(document()->defaultFont());
    bool rich = false;
    // Sources are tried in order: Qt rich text, then HTML, then the RTF types. Only the first one
    // found is read. With rich text off, or none found, plain text is used.
    if (acceptRichText()) {
        if (source->hasFormat(kQtRichTextMimeType)) {
            pasted.setHtml(QString::fromUtf8(source->data(kQtRichTextMimeType)));
            rich = true;
        } else if (source->hasHtml()) {
            pasted.setHtml(source->html());
            rich = true;
        } else {
            for (const QString &type : kRtfMimeTypes) {
                if (source->hasFormat(type)) {
                    RtfReader::load(pasted, source->data(type));
                    rich = true;
                    break;
                }
            }
        }
    }

    QList<PastedRun> runs;
    if (rich) {
        runs = keptRuns(pasted);
    } else if (source->hasText()) {
        // Line endings are normalised to \n before splitting, so \r\n gives one break, not two.
        QString text = source->text();
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(u'\r', u'\n');
        text.removeIf(isObjectCharacter);
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                runs.append({QString(), QTextCharFormat(), true});
            // Plain text takes the format the cursor would type with.
            runs.append({lines.at(i), keptCharFormat(textCursor().charFormat()), false});
        }
    }

    // available counts down as runs go in. -1 means no limit and stays -1 throughout.
    int available = room();
    const int roomBefore = available;
    // offered is the full length the paste would add, each break counting 1.
    qsizetype offered = 0;
    for (const PastedRun &run : runs)
        offered += run.paragraph ? 1 : run.text.size();
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    // room() already counted the selection as replaceable, so it is removed before any run goes
    // in.
    cursor.removeSelectedText();
    for (const PastedRun &run : runs) {
        // Once the room is used up the remaining runs are dropped. Without a limit available stays
        // -1 and never reaches 0.
        if (available == 0)
            break;
        if (run.paragraph) {
            cursor.insertBlock();
            if (available > 0)
                --available;
            continue;
        }
        if (run.text.isEmpty())
            continue;
        const QString text = available > 0 ? leftWhole(run.text, available) : run.text;
        cursor.insertText(text, run.format);
        if (available > 0)
            available -= int(text.size());
        // A run shortened by leftWhole ends the paste, so no later text follows the cut.
        if (available >= 0 && text.size() < run.text.size())
            break;
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
    // Example: room 4 and runs "abc", a break and "def" (7 offered). "abc" leaves 1, the break
    // leaves 0, "def" is dropped, and insertionCut(4) is emitted.
    if (roomBefore >= 0 && offered > roomBefore)
        emit insertionCut(roomBefore - available);
}

} // namespace qelvio::richtext
