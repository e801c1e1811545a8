// The memo (Panel2): eleven one-line entries under the title "备忘录", the same on
// every page and for every date, kept in the one memo row of the database. An entry
// is stored while the user types in it and again when the user leaves it, each time
// only when its text differs from what is stored; entry N always goes to column N.
// The main window places the panel in its side column.
#pragma once

#include "SaveGuard.h"

#include <QWidget>
#include <array>
#include <bitset>

class LineNoteEdit;
class QLabel;
class RuledSheet;
class TDM;

class MemoPanel : public QWidget
{
    Q_OBJECT
  public:
    static constexpr int EntryCount = 11;

    explicit MemoPanel(TDM &database, QWidget *parent = nullptr);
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
    bool unsaved() const { return m_guard.unsaved(); }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void edtEnter(int number);
    void edt1Change(int number);
    void edt1Exit(int number);
    // Stores entry `number` and every entry still pending from a failed save.
    void SaveMemoEntry(int number);
    void writePending();
    void layoutEntries();

    TDM &m_database;
    SaveGuard m_guard;
    QLabel *m_title = nullptr;
    RuledSheet *m_ruling = nullptr;
    std::array<LineNoteEdit *, EntryCount> m_entries{};
    // Entries whose text may differ from the stored value after a failed save.
    std::bitset<EntryCount> m_pending;
    int m_memoFieldIndex = 0;
};
