// The one-line note field of the general-notes page, the calendar page and the memo.
// It keeps one font colour for its whole text as the stored colour value, and an
// optional limit counted in GB18030 bytes (a Chinese character counts two) that
// holds back typing, input-method text, pasting and dropping only: text put in by a
// load is taken whole, and a character is never cut in half.
#pragma once

#include <QLineEdit>
#include <QtGlobal>

class QMimeData;

namespace qelvio::pages {

class LineNoteEdit : public QLineEdit
{
    Q_OBJECT
  public:
    explicit LineNoteEdit(QWidget *parent = nullptr);

    // The most GB18030 bytes typing and pasting may bring the text to; 0 for no limit.
    int byteLimit() const { return m_byteLimit; }
    void setByteLimit(int bytes) { m_byteLimit = qMax(0, bytes); }
    static int byteLength(const QString &text);

    // The colour value of the whole text: 0x00BBGGRR, or a system colour with the top
    // bit set, which shows in the palette's text colour and is kept as it is.
    qint32 colourValue() const { return m_colourValue; }
    void setColourValue(qint32 value);
    static QColor colourOf(qint32 value);
    static qint32 valueOf(const QColor &colour);

    // Inserts in place of the selection as much of the text as the limit leaves room
    // for, up to its first line break, as a user edit (textEdited and textChanged).
    // Returns whether anything changed. Does nothing on a read-only field.
    bool insertLimited(const QString &text);
    // Paste from the clipboard through the limit.
    void pasteLimited();

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    // The longest start of text, in whole characters, that fits the room left.
    QString fittingPart(const QString &text) const;

    int m_byteLimit = 0;
    qint32 m_colourValue = 0;
};

} // namespace qelvio::pages
