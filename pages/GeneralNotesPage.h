// The general notes page (tsJiShi): 42 one-line notes per month on a ruled sheet,
// each with its own colour, not tied to days. The month is the date navigator's; every
// change of a line saves that line's text and colour.
#pragma once

#include "pages/LineNotesPage.h"

#include <QDate>
#include <functional>
namespace qelvio::store {
class TDM;
} // namespace qelvio::store

namespace qelvio::pages {

class GeneralNotesPage : public LineNotesPage
{
    Q_OBJECT
  public:
    // The most GB18030 bytes a line takes by typing or pasting (100 Chinese characters).
    static constexpr int LineByteLimit = 200;

    explicit GeneralNotesPage(qelvio::store::TDM &database, QWidget *parent = nullptr);

    // Field N of the page (Edit1..Edit42).
    LineNoteEdit *Edit(int number) const { return field(number); }

    // Whether an edit is saved at once (the legacy FJiShiReady).
    bool savesEdits() const;
    void setSavesEdits(bool ready);

    // Lays the sheet out for the page's size and reloads the month.
    void LayoutJishiPage();
    // Loads the navigator's month. False when nothing was loaded.
    bool LoadJishiNotes();
    void SaveJishiNotes();
    // The change of any field and the leaving of Edit1.
    void Edit1Exit();
    void img4Click() { colourCommand(); }

    // NotePage
    void layoutPage() override { LayoutJishiPage(); }
    bool loadNotes() override { return LoadJishiNotes(); }

  protected:
    void resizeEvent(QResizeEvent *event) override;
    void fieldChanged(LineNoteEdit *field) override;
    void fieldLeft(LineNoteEdit *field) override;

  private:
    void placeFields();
};

} // namespace qelvio::pages
