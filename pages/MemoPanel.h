// The memo (Panel2): eleven one-line entries under the title "备忘录", the same on
// every page and for every date: the view of the memo document. An entry is stored
// while the user types in it and again when the user leaves it, each time only when
// its text differs from what is stored. The main window places the panel in its side
// column.
#pragma once

#include <QWidget>
#include <array>

class QLabel;
namespace qelvio::notes {
class MemoDocument;
} // namespace qelvio::notes
namespace qelvio::store {
class TDM;
} // namespace qelvio::store

namespace qelvio::pages {

class LineNoteEdit;
class RuledSheet;

class MemoPanel : public QWidget
{
    Q_OBJECT
  public:
    static constexpr int EntryCount = 11;

    explicit MemoPanel(qelvio::store::TDM &database, QWidget *parent = nullptr);
    ~MemoPanel() override;

    // Entry N (1..11).
    LineNoteEdit *edt(int number) const { return m_entries[size_t(number - 1)]; }
    // The number of the entry that last received the focus; 0 before the first.
    int MemoFieldIndex() const { return m_memoFieldIndex; }

    // Fills the entries from the memo row. A failed load empties and locks them (the
    // user is told once); false then.
    bool LoadMemo();
    // Writes entries whose save failed earlier. False (after telling the user once)
    // when that still fails; the caller must then not end the program unasked.
    bool settlePendingSave();
    bool unsaved() const;
    qelvio::notes::MemoDocument &document() const { return *m_document; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void edtEnter(int number);
    void edt1Change(int number);
    void edt1Exit(int number);
    // Stores entry `number` and every entry still pending from a failed save.
    void SaveMemoEntry(int number);
    void layoutEntries();

    qelvio::notes::MemoDocument *m_document = nullptr;
    bool m_ready = false;
    QLabel *m_title = nullptr;
    RuledSheet *m_ruling = nullptr;
    std::array<LineNoteEdit *, EntryCount> m_entries{};
    int m_memoFieldIndex = 0;
};

} // namespace qelvio::pages
