/*
 * Captures the focus widget and its caret when constructed, and replays them in restore. Only
 * QLineEdit and QTextEdit have their caret recorded; any other widget just gets the focus back.
 * The widget is held in a QPointer, so if it is deleted between the two calls, restore does
 * nothing.
 */
#include "app/FocusReturn.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace qelvio::app {

FocusReturn::FocusReturn(QWidget *window)
{
    QWidget *focus = QApplication::focusWidget();
    // The application's focus widget may belong to another window, such as an open dialog; the
    // window's own last focus widget is tried next, and if that too lies elsewhere nothing is
    // recorded.
    if (!focus || focus->window() != window->window())
        focus = window->window()->focusWidget();
    if (!focus || focus->window() != window->window())
        return;
    m_widget = focus;
    if (const auto *line = qobject_cast<QLineEdit *>(focus)) {
        m_position = line->cursorPosition();
        // The anchor is the selection end opposite the cursor: with 3 to 8 selected and the cursor
        // at 3, the anchor is 8; with the cursor at 8, it is 3.
        m_anchor = line->hasSelectedText() ? (line->selectionStart() == m_position ? line->selectionEnd()
                                                                                   : line->selectionStart())
                                           : m_position;
    } else if (const auto *text = qobject_cast<QTextEdit *>(focus)) {
        m_position = text->textCursor().position();
        m_anchor = text->textCursor().anchor();
    }
}

void FocusReturn::restore() const
{
    if (!m_widget || !m_widget->isVisible())
        return;
    m_widget->setFocus(Qt::OtherFocusReason);
    if (auto *line = qobject_cast<QLineEdit *>(m_widget.data())) {
        const int length = int(line->text().size());
        // The text may have shrunk since, so both ends are clamped to its length. setSelection
        // with a negative length selects backwards, so anchor 8 and position 3 give
        // setSelection(8, −5) with the cursor back at 3.
        if (m_anchor == m_position || m_anchor < 0)
            line->setCursorPosition(qMin(m_position, length));
        else
            line->setSelection(qMin(m_anchor, length), qMin(m_position, length) - qMin(m_anchor, length));
    } else if (auto *text = qobject_cast<QTextEdit *>(m_widget.data())) {
        QTextCursor cursor = text->textCursor();
        // characterCount includes the closing paragraph separator, so the last valid cursor
        // position is one less.
        const int end = text->document()->characterCount() - 1;
        // The anchor is set first and the position then moved with KeepAnchor, which keeps the
        // selection's direction.
        cursor.setPosition(qBound(0, m_anchor, end));
        cursor.setPosition(qBound(0, m_position, end), QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
    }
}

} // namespace qelvio::app
