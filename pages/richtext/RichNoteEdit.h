// The rich-text note editor of the desk, day-plan and year pages. It loads and saves
// its content as RTF, keeps a length limit for new input only, reduces pasted and
// dropped content to the formats a save keeps, and formats a remembered selection
// for the font and colour commands.
#pragma once

#include <QByteArray>
#include <QTextEdit>

class QMimeData;
class QTextCharFormat;

namespace qelvio::richtext {

class RichNoteEdit : public QTextEdit
{
    Q_OBJECT
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)

  public:
    // The most characters a day plan or a year note takes. Every keystroke saves the
    // whole note, so a note of megabytes would make each key cost a large write.
    static constexpr int LongNoteMaxLength = 100'000;

    explicit RichNoteEdit(QWidget *parent = nullptr);

    // Replaces the content with a stored value (RTF, plain text, or empty). The load
    // emits no textChanged (the widget's signals are blocked while it fills, and
    // isLoading() is true for anyone listening to the document itself), clears the
    // undo history so undo cannot bring back the previous content, and leaves the
    // cursor at the start. A value longer than maxLength loads whole.
    void loadRtf(const QByteArray &value);
    QByteArray toRtf() const;
    bool isLoading() const { return m_loading; }

    // The most characters typing and pasting may bring the note to; 0 for no limit.
    // Counted as the length of the note's plain text, each line break one character,
    // a character outside the Basic Multilingual Plane two (it is never split).
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length);
    int textLength() const;

    // The selection as the font commands remember it at a mouse release.
    int selectionStart() const;
    int selectionLength() const;

    // Format the range [start, start + length) of the note. With length 0 the format
    // goes to the insertion point at start, so the next typed text carries it (and an
    // empty line takes it on). The range is clamped to the note; the cursor is left
    // selecting it, as the font commands restore a remembered selection.
    void applyCharFormat(int start, int length, const QTextCharFormat &format);
    void applyFontFamily(int start, int length, const QString &family);
    void applyPointSize(int start, int length, qreal points);
    void applyColor(int start, int length, const QColor &color);

  signals:
    // A paste or drop was cut at maxLength: only its first `kept` characters went in.
    void insertionCut(int kept);

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

  private:
    // How many characters may still be added in place of the current selection;
    // -1 when there is no limit.
    int room() const;

    bool m_loading = false;
    mutable QByteArray m_rtf;
    mutable bool m_rtfCurrent = false;
    int m_maxLength = 0;
};

} // namespace qelvio::richtext
