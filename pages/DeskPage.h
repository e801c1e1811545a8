// The desk month-calendar page (tsTaiLi): the month grid with a rich-text day editor
// over each of its 42 cells, and the day plan editor memday that the main window
// places in its side panel. Every change saves the whole page: the 42 cells under the
// shown month's key and the day plan under the current day's key.
#pragma once

#include "NotePage.h"
#include "SaveGuard.h"

#include <QDate>
#include <QWidget>
#include <array>
#include <functional>

class MonthGridView;
namespace qelvio {
class RichNoteEdit;
}
using qelvio::RichNoteEdit;
class TDM;

class DeskPage : public NotePage
{
    Q_OBJECT
public:
    static constexpr int CellCount = 42;
    static constexpr int DayEditorMaxLength = 64;

    // navigatorDate gives the date navigator's current date, which names the month.
    DeskPage(TDM &database, std::function<QDate()> navigatorDate, QWidget *parent = nullptr);
    ~DeskPage() override;

    MonthGridView *grid() const { return m_grid; }
    RichNoteEdit *dayEditor(int cell) const { return m_editors[size_t(cell)]; }
    // Day editor N of the binding (1..42).
    RichNoteEdit *RichEdit(int number) const { return m_editors[size_t(number - 1)]; }
    // The day plan editor; the main window puts it into its side panel.
    RichNoteEdit *memday() const { return m_memday; }

    // The save switch (FTaiLiReady).
    bool FTaiLiReady() const { return m_guard.ready(); }
    void setFTaiLiReady(bool ready) { m_guard.setReady(ready); }
    SaveGuard &saveGuard() { return m_guard; }

    void LayoutTaiLiPage();
    // Loads the 42 cells of the navigator's month and the current day's plan. False
    // when nothing was loaded (a pending save could not be written, or the load failed).
    bool LoadTaiLiNotes();
    void SaveTaiLiNotes();
    void LoadDayPlan();
    // Makes the cell of the clicked (else the focused) day editor the current day.
    void SelectDayByEditor(RichNoteEdit *clicked = nullptr);
    void showDayEditors();

    // Moves the grid to the navigator's month and loads it.
    bool showMonth(const QDate &date);
    // Today's cell becomes the selection and today's plan is shown.
    void selectTodayAndLoadPlan();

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
    RichNoteEdit *focusedDayEditor() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void RichEdit1Exit();
    void rememberSelection(RichNoteEdit *editor, bool dayPlan);
    void setEditable(bool editable);
    void emptyAll();
    QString currentDayKey() const;
    void applyFormat(const std::function<void(RichNoteEdit *, int start, int length)> &apply, bool onDayPlan);

    TDM &m_database;
    std::function<QDate()> m_navigatorDate;
    SaveGuard m_guard;
    QWidget *m_panel = nullptr;
    MonthGridView *m_grid = nullptr;
    std::array<RichNoteEdit *, CellCount> m_editors{};
    RichNoteEdit *m_memday = nullptr;
    LastSelection m_lastSelection;
    QString m_loadedMonthKey;
    QString m_loadedDayKey;
};
