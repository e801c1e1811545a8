/*
 * Implements the one-line note field: conversion between the stored colour value and QColor, and
 * the byte limit. Each way a user adds text (keys, an input-method commit, paste by shortcut or
 * context menu, a drop, a middle-button selection paste) goes through fittingPart, which measures
 * the room left after the selection is removed and keeps the longest start of the incoming first
 * line that fits. setText is not overridden, so loads are never limited.
 */
#include "pages/LineNoteEdit.h"

#include "support/TextCodec.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>

namespace qelvio::pages {

LineNoteEdit::LineNoteEdit(QWidget *parent) : QLineEdit(parent) {}

int LineNoteEdit::byteLength(const QString &text)
{
    // Counted in GB18030, where ASCII takes one byte and a Chinese character two: "a中" is 3 bytes.
    return int(qelvio::support::toGb18030(text).size());
}

QColor LineNoteEdit::colourOf(qint32 value)
{
    // A system colour reference: the notes' system colours are the window text
    // colour, which our fixed light look draws in the palette's text colour.
    if (value < 0)
        return QGuiApplication::palette().color(QPalette::Text);
    // Only the low three bytes are read; a top byte in a non-negative value is dropped, so valueOf
    // gives it back without it.
    const quint32 bits = quint32(value);
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

qint32 LineNoteEdit::valueOf(const QColor &colour)
{
    // Alpha is dropped; the result always has a zero top byte and is never negative.
    const QColor rgb = colour.toRgb();
    return qint32(quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16));
}

void LineNoteEdit::setColourValue(qint32 value)
{
    // The raw value is kept, system colours included; only the palette's text colour changes,
    // which colours the whole text at once.
    m_colourValue = value;
    QPalette colours = palette();
    colours.setColor(QPalette::Text, colourOf(value));
    setPalette(colours);
}

QString LineNoteEdit::fittingPart(const QString &text) const
{
    // One line: a line break ends what a one-line note can take.
    QString line = text;
    // Either break ends the line: "ab\ncd" gives "ab".
    const qsizetype lineEnd = line.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lineEnd >= 0)
        line.truncate(lineEnd);
    // With no limit only the cut to one line applies.
    if (m_byteLimit <= 0)
        return line;
    // Room counts only the text that stays: with a limit of 200, a 190-byte text and 10 bytes
    // selected, 20 bytes are left.
    QString kept = this->text();
    if (hasSelectedText())
        kept.remove(selectionStart(), selectedText().size());
    int room = m_byteLimit - byteLength(kept);
    qsizetype end = 0;
    while (end < line.size()) {
        // A surrogate pair is measured and kept as one character, so it is never cut in half.
        const qsizetype width = line.at(end).isHighSurrogate() && end + 1 < line.size() ? 2 : 1;
        const int bytes = byteLength(line.mid(end, width));
        // Stops at the first character that does not fit, even if a narrower one follows: with 1
        // byte of room, "中a" gives nothing.
        if (bytes > room)
            break;
        room -= bytes;
        end += width;
    }
    return line.left(end);
}

bool LineNoteEdit::insertLimited(const QString &text)
{
    if (isReadOnly())
        return false;
    const QString part = fittingPart(text);
    // An empty part still goes on when text is selected, so the selection is removed as the user
    // asked.
    if (part.isEmpty() && !hasSelectedText())
        return false;
    const QString before = this->text();
    insert(part);
    // A replacement that leaves the text as it was counts as no change.
    return this->text() != before;
}

void LineNoteEdit::pasteLimited()
{
    // Uses the normal clipboard, not the X11 selection.
    insertLimited(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

void LineNoteEdit::keyPressEvent(QKeyEvent *event)
{
    // Every one-line note takes only the first line of a pasted text, limited or not.
    if (!isReadOnly() && event->matches(QKeySequence::Paste)) {
        pasteLimited();
        event->accept();
        return;
    }
    if (isReadOnly() || m_byteLimit <= 0) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // The test the line edit itself uses to decide a key types text; Ctrl+Alt is AltGr.
    const bool typesText = !text.isEmpty() &&
                           (modifiers & (Qt::ControlModifier | Qt::AltModifier)) != Qt::ControlModifier &&
                           (text.at(0).isPrint() || text.at(0).isSurrogate());
    if (typesText) {
        const QString part = fittingPart(text);
        // A key whose whole text fits falls through to the line edit's own handling; only a cut
        // text is inserted here, and a key with no room left is swallowed.
        if (part.size() < text.size()) {
            if (!part.isEmpty())
                insert(part);
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void LineNoteEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = event->commitString();
    // A preedit-only event passes unchanged, so composing is never held back; the limit acts on
    // the commit.
    if (isReadOnly() || m_byteLimit <= 0 || commit.isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    const QString part = fittingPart(commit);
    if (part.size() == commit.size()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Same preedit and attributes, with only the commit shortened and its replacement range kept.
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(part, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&cut);
    event->accept();
}

void LineNoteEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // Held in a QPointer so that if the menu is deleted during exec the pointer is null and the
    // delete below does nothing.
    QPointer<QMenu> menu = createStandardContextMenu();
    // The menu's own paste would bypass the limit.
    for (QAction *action : menu->actions()) {
        if (action->objectName() != QLatin1String("edit-paste"))
            continue;
        // Removes every connection of the action's triggered signal, so only the limited paste
        // runs.
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, &LineNoteEdit::pasteLimited);
    }
    menu->exec(event->globalPos());
    delete menu;
}

void LineNoteEdit::dropEvent(QDropEvent *event)
{
    // Drops without text, and any drop on a read-only field, are refused.
    if (isReadOnly() || !event->mimeData() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // Taken before the selection is cleared, so the text lands under the pointer.
    const int position = cursorPositionAt(event->position().toPoint());
    const bool moveWithin = event->source() == this && event->dropAction() == Qt::MoveAction;
    if (moveWithin) {
        // A move inside the field changes no length; the line edit does it right.
        QLineEdit::dropEvent(event);
        return;
    }
    // Cleared so the dropped text is inserted at the drop point instead of replacing the
    // selection.
    deselect();
    setCursorPosition(position);
    insertLimited(event->mimeData()->text());
    event->acceptProposedAction();
    setFocus(Qt::MouseFocusReason);
}

void LineNoteEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The middle button pastes the X11 selection; the line edit would insert it past
    // the limit.
    const bool selectionPaste = event->button() == Qt::MiddleButton && m_byteLimit > 0 && !isReadOnly() &&
                                QGuiApplication::clipboard()->supportsSelection();
    if (!selectionPaste) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    deselect();
    // The text goes in at the current cursor position, not at the click point.
    insertLimited(QGuiApplication::clipboard()->text(QClipboard::Selection));
    event->accept();
}

} // namespace qelvio::pages
