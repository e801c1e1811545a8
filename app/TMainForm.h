// The main window: a borderless frame with its own title strip and buttons, the page
// buttons, the toolbar the pages share, the date navigator whose date drives every
// page, the options menu and the side panel (today's page, the memo or the day plan).
#pragma once

#include "pages/NotePage.h"
#include "support/DataFolder.h"
#include "support/Settings.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
namespace qelvio::control {
class TChnCalendar;
} // namespace qelvio::control
namespace qelvio::notes {
class AnniversaryDocument;
} // namespace qelvio::notes
namespace qelvio::pages {
class CalendarNotesPage;
class DeskPage;
class EditingCommands;
class GeneralNotesPage;
class MemoPanel;
class YearNotesPage;
} // namespace qelvio::pages
namespace qelvio::store {
class TDM;
struct NoteAddress;
} // namespace qelvio::store
namespace qelvio::wallpaper {
class WallpaperCommands;
} // namespace qelvio::wallpaper
namespace qelvio::widgets {
class PaintedPicture;
class PictureButton;
} // namespace qelvio::widgets

namespace qelvio::app {

class DatabaseRecovery;
class SearchPanel;
class SidePanel;
class SyncCommands;
class TFrmSetFrm;
class TitleStrip;

class TMainForm : public QWidget
{
    Q_OBJECT
  public:
    enum Page { DeskPageIndex, YearPageIndex, GeneralPageIndex, CalendarPageIndex };

    TMainForm(qelvio::store::TDM &database, const qelvio::support::DataFolder &dataFolder,
              QWidget *parent = nullptr);
    ~TMainForm() override;

    // Commands of the frame, also driven by tests.
    void btnMonthClick();
    void btnYearClick();
    void btnYibanClick();
    void btnRiliClick();
    // Brings up the year, general or calendar page at today (the desk page has btnMonthClick).
    void switchToPage(Page page);
    void ToggleFullWidth();
    void ApplyWindowSize(int width, int height);
    void CommitPendingEdits();
    void SaveWindowSettings();
    void ResetTitleButtons();
    void closeByButton();
    void N_ExitPrjClick();
    // The daily check found the open notebook damaged (reason says how): tells the user,
    // names the newest sound copy and offers to restore it.
    void reportDamagedDatabase(const QString &reason);

    // Accessors for the other windows and for tests.
    qelvio::control::TChnCalendar *navigator() const { return m_navigator; }
    qelvio::pages::DeskPage *deskPage() const { return m_deskPage; }
    qelvio::pages::NotePage *page(Page page) const { return m_pages[page]; }
    Page activePage() const { return m_activePage; }
    QMenu *optionsMenu() const { return m_popSysset; }
    TFrmSetFrm *sizeDialog() const { return m_sizeDialog; }
    int normalWidth() const { return m_FFormWidth; }
    int normalHeight() const { return m_FFormHeight; }
    bool askSetBg() const { return m_askSetBg; }
    int fontSizeIndex() const;
    // Whether the full-width slot shows the restore picture.
    bool showsRestorePicture() const;

    // The password dialog, attached by start-up (the lock belongs to start-up).
    std::function<void()> onPassword;

    qelvio::pages::MemoPanel *memoPanel() const;
    qelvio::wallpaper::WallpaperCommands &wallpaper() { return *m_wallpaper; }
    qelvio::pages::EditingCommands *editingCommands() const { return m_commands; }
    SearchPanel *searchPanel() const { return m_searchPanel; }

    // 查找… (Ctrl+F): the search panel over the page area, the focus in its field.
    void openSearch();
    void closeSearch();
    // Shows the page, month and note of the address, the focus in the note and the first
    // of the words found in it selected.
    void openNote(const qelvio::store::NoteAddress &address, const QStringList &words);

    // The anniversaries, shared with the reminders.
    qelvio::notes::AnniversaryDocument &anniversaries() { return *m_anniversaries; }
    // 纪念日与提醒…: the list, modal.
    // With `selected`, the row of that anniversary is selected.
    void openAnniversaries(qint64 selected = 0);
    // 添加纪念日…: the edit dialog for a new anniversary on `day`.
    void addAnniversary(const QDate &day);
    // Shows the window (from the tray or a notification) on the desk page at `day`.
    void showDay(const QDate &day);
    // The path of the program the autostart entry starts; tests give their own.
    QString autostartProgram;
    // Started in the background with a tray icon: the close button hides the window.
    bool closesToTray = false;
    SyncCommands *syncCommands() const { return m_sync; }
    QLabel *statusLine() const { return m_lblStatus; }

  protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void FormCreate();
    void FormShow();
    // Gives every page the navigator's date.
    void shareNavigatorDate();
    // Where the window opens: the stored place, moved back onto a screen if need be.
    QPoint startPosition() const;
    void readFormSettings();
    void readWallpaperSettings();
    void buildHeader();
    void buildPageButtons();
    void buildTextTools();
    void buildNavigator();
    void buildSidePanel();
    void buildMenu();
    // The keys of the frame, as actions of the window listed in the options menu.
    QMenu *buildKeyMenu();
    // The keys' commands. Each first lets the pages store the note being typed, as a
    // click elsewhere would.
    void moveByMonths(int months);
    // The nearest month before (-1) or after (1) the shown one that holds notes.
    void moveToMonthWithNotes(int direction);
    // The navigator marks the days of its month whose day plan holds text.
    void refreshPlanMarks();
    void moveDeskDay(int days);
    void goToDeskDay(const QDate &day);
    void goToTodaysNote();
    void showPageByKey(Page page);
    void layoutFrame();
    void placeNavigator();
    void centreOnScreen();
    void activatePage(Page page);
    void UpdatePageTools();
    void ChnCalendar1Change();
    void setNavigatorToToday();
    void minimise();
    void ccbFontSelect();
    void cbbFontSizeSelect();
    bool settleAllPages();
    bool confirmExit();
    void openHelp();
    void openFeedback();
    // 从备份恢复…: the refused database goes aside, the newest copy takes its place.
    void setDesktopWallpaper();
    // 打印…: the preview of the page shown (the desk month, the year notes or the general notes).
    void printShownPage();
    // The anniversary marks of the calendar controls and the desk grid, for the months
    // they show now.
    void refreshAnniversaryMarks();
    // 导出 iCalendar…: the whole notebook or the shown page.
    void exportCalendar();
    // Notes changed in the store from outside (the sync folder): every page reads its notes anew.
    void reloadAllNotes();
    QSize screenSize() const;

    qelvio::store::TDM &m_database;
    qelvio::support::DataFolder m_dataFolder;
    qelvio::support::Settings m_settings;

    int m_FFormWidth = qelvio::support::WindowSettings::DefaultWidth;
    int m_FFormHeight = qelvio::support::WindowSettings::DefaultHeight;
    int m_FFormLeft = 0;
    int m_FFormTop = 0;
    int m_FFullWidth = 0;
    int m_FFontSizeIndex = 0;
    bool m_askSetBg = true;
    bool m_shownOnce = false;
    bool m_closing = false;
    Page m_activePage = DeskPageIndex;

    qelvio::widgets::PaintedPicture *m_imgBackGround = nullptr;
    TitleStrip *m_titleStrip = nullptr;
    QLabel *m_lblDateTime = nullptr;
    std::array<QToolButton *, 4> m_pageButtons{};
    qelvio::widgets::PictureButton *m_colourTool = nullptr;
    QComboBox *m_ccbFont = nullptr;
    QComboBox *m_cbbFontSize = nullptr;
    QToolButton *m_tickButton = nullptr;
    QToolButton *m_crossButton = nullptr;
    QLabel *m_lblSet = nullptr;
    qelvio::widgets::PictureButton *m_imgAppToDesk = nullptr;
    qelvio::control::TChnCalendar *m_navigator = nullptr;
    QWidget *m_pageArea = nullptr;
    QStackedWidget *m_pgcMain = nullptr;
    std::array<qelvio::pages::NotePage *, 4> m_pages{};
    qelvio::pages::DeskPage *m_deskPage = nullptr;
    qelvio::pages::YearNotesPage *m_yearPage = nullptr;
    qelvio::pages::GeneralNotesPage *m_generalPage = nullptr;
    qelvio::pages::CalendarNotesPage *m_calendarPage = nullptr;
    qelvio::pages::EditingCommands *m_commands = nullptr;
    std::unique_ptr<qelvio::wallpaper::WallpaperCommands> m_wallpaper;
    SidePanel *m_sidePanel = nullptr;
    SearchPanel *m_searchPanel = nullptr;
    // Where the focus was when the search opened; Esc returns it there.
    QPointer<QWidget> m_focusBeforeSearch;
    DatabaseRecovery *m_recovery = nullptr;
    QMenu *m_popSysset = nullptr;
    qelvio::notes::AnniversaryDocument *m_anniversaries = nullptr;
    SyncCommands *m_sync = nullptr;
    QLabel *m_lblStatus = nullptr;
    TFrmSetFrm *m_sizeDialog = nullptr;
};

} // namespace qelvio::app
