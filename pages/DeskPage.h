// The desk month-calendar page (tsTaiLi): the month grid with a rich-text day editor
// over each of its 42 cells, and the day plan editor memday that the main window
// places in its side panel. The page is a view of two documents: the shown month's
// 42 day notes and the current day's plan. Every change of an editor goes into its
// document and is saved at once; a save writes only the notes that changed.
#pragma once

#include "pages/NotePage.h"
#include "pages/richtext/RichNoteEdit.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
namespace qelvio::notes {
class DayPlanDocument;
class DeskMonthDocument;
} // namespace qelvio::notes
namespace qelvio::store {
class TDM;
} // namespace qelvio::store

namespace qelvio::pages {

class MonthGridView;

class DeskPage : public NotePage
{
    Q_OBJECT
  public:
    static constexpr int CellCount = 42;
    static constexpr int DayEditorMaxLength = 64;

    explicit DeskPage(qelvio::store::TDM &database, QWidget *parent = nullptr);
    ~DeskPage() override;

    MonthGridView *grid() const { return m_grid; }
    qelvio::richtext::RichNoteEdit *dayEditor(int cell) const { return m_editors[size_t(cell)]; }
    // Day editor N of the binding (1..42).
    // The day plan editor. The main window puts it into its side panel, which then
    // owns it; the page only shows the day plan document in it.
    qelvio::richtext::RichNoteEdit *memday() const { return m_memday; }

    qelvio::notes::DeskMonthDocument &monthDocument() const { return *m_month; }
    qelvio::notes::DayPlanDocument &dayPlanDocument() const { return *m_plan; }
    // A save of the month or the day plan failed and has not been written since.
    bool hasUnsavedNotes() const;

    // Whether an edit is saved at once (the legacy FTaiLiReady): while it is off, changes
    // are kept in the documents but not saved until the next save.
    bool savesEdits() const { return m_ready; }
    void setSavesEdits(bool ready) { m_ready = ready; }

    void LayoutTaiLiPage();
    // Loads the 42 cells of the navigator's month and the current day's plan. False
    // when nothing was loaded (a pending save could not be written, or the load failed).
    bool LoadTaiLiNotes();
    void SaveTaiLiNotes();
    void LoadDayPlan();
    // Makes the cell of the clicked (else the focused) day editor the current day.
    void SelectDayByEditor(qelvio::richtext::RichNoteEdit *clicked = nullptr);
    void showDayEditors();

    // Moves the grid to the navigator's month and loads it.
    bool showMonth(const QDate &date);
    // Today's cell becomes the selection and today's plan is shown.
    void selectTodayAndLoadPlan();
    // The day the keyboard moves from: the selected day, else the day of the focused
    // note, else the page's date.
    QDate keyboardDay() const;
    // Selects a day of the shown grid, shows its plan and puts the focus into its note;
    // false when the day is not on the grid.
    bool focusDay(const QDate &day);

    // NotePage
    void layoutPage() override { LayoutTaiLiPage(); }
    bool loadNotes() override { return LoadTaiLiNotes(); }
    bool settlePendingSave() override;
    QWidget *firstField() const override;
    void colourCommand() override { img4Click(); }

    // The last mouse release in a day editor or the day plan: what the font boxes act on.
    struct LastSelection
    {
        int start = 0;
        int length = 0;
        int tabOrder = 0;
        bool dayPlan = false;
    };
    LastSelection lastSelection() const { return m_lastSelection; }
    void clearLastSelection() { m_lastSelection = {}; }

    // The font boxes and the colour button. A formatting change is saved at once.
    void ccbFontSelect(const QString &family, int pointSize);
    void cbbFontSizeSelect(const QString &family, int pointSize);
    void img4Click();

    // The focused day editor, or nullptr.
    qelvio::richtext::RichNoteEdit *focusedDayEditor() const;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void RichEdit1Exit();
    void settleLeftCell(qelvio::richtext::RichNoteEdit *editor);
    void dayEditorChanged(int cell);
    void dayPlanChanged();
    void rememberSelection(qelvio::richtext::RichNoteEdit *editor, bool dayPlan);
    void updateEditable();
    // Each day note is named by its day, for a screen reader: the grid's dates change
    // with the month.
    void nameDayNotes();
    // The grid and the day plan tell a screen reader which day the plan is of.
    void describeCurrentDay();
    QString currentDayKey() const;
    void
    applyFormat(const std::function<void(qelvio::richtext::RichNoteEdit *, int start, int length)> &apply,
                bool onDayPlan);

    qelvio::notes::DeskMonthDocument *m_month = nullptr;
    qelvio::notes::DayPlanDocument *m_plan = nullptr;
    bool m_ready = false;
    QWidget *m_panel = nullptr;
    MonthGridView *m_grid = nullptr;
    std::array<qelvio::richtext::RichNoteEdit *, CellCount> m_editors{};
    QPointer<qelvio::richtext::RichNoteEdit> m_memday;
    LastSelection m_lastSelection;
};

} // namespace qelvio::pages
