/*
 * The frameless main window of the notebook: a painted header with page buttons and shared text
 * tools, four note pages in a stack, a side panel, a search panel, a status line and the options
 * menu. The navigator calendar holds the date: its OnChange first passes the date to every page,
 * then lets the shown page load. m_activePage decides which page the shared tools, keys and
 * commands act on. Most commands first call CommitPendingEdits so the field being edited loses
 * focus before anything reads or leaves the notes. Layout, note loading and saving of edits start
 * only in FormShow on the first show, which m_shownOnce records.
 */
#include "app/TMainForm.h"

#include "app/Autostart.h"
#include "app/DatabaseRecovery.h"
#include "app/FocusReturn.h"
#include "app/FrameWidgets.h"
#include "app/HelpWindow.h"
#include "app/HolidayImport.h"
#include "app/PrintCommand.h"
#include "app/ScreenSize.h"
#include "app/SearchPanel.h"
#include "app/SidePanel.h"
#include "app/SyncCommands.h"
#include "app/TFrmSetFrm.h"
#include "app/TitleStrip.h"
#include "app/TodayPage.h"
#include "calendar/CivilDate.h"
#include "control/ChnCalendarPicker.h"
#include "notes/AnniversaryDocument.h"
#include "notes/NoteDocument.h"
#include "pages/AnniversaryDialogs.h"
#include "pages/CalendarNotesPage.h"
#include "pages/DeskPage.h"
#include "pages/EditingCommands.h"
#include "pages/FormCalendarStyle.h"
#include "pages/GeneralNotesPage.h"
#include "pages/LineNoteEdit.h"
#include "pages/MemoPanel.h"
#include "pages/MonthGridView.h"
#include "pages/NoteExport.h"
#include "pages/YearNotesPage.h"
#include "pages/richtext/RichNoteEdit.h"
#include "pages/richtext/RtfReader.h"
#include "store/SearchText.h"
#include "store/TDM.h"
#include "support/DataFolder.h"
#include "support/Settings.h"
#include "support/TextFile.h"
#include "sync/IcsTransfer.h"
#include "sync/SyncFolder.h"
#include "wallpaper/WallpaperCommands.h"
#include "widgets/MessageBox.h"
#include "widgets/PaintedPicture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <cstdlib>

namespace qelvio::app {

using namespace qelvio::control;
using namespace qelvio::notes;
using namespace qelvio::pages;
using namespace qelvio::richtext;
using namespace qelvio::store;
using namespace qelvio::support;
using namespace qelvio::wallpaper;
using namespace qelvio::widgets;

namespace {

// The layout is given for a client area of this size; anchored controls keep their
// distance to the right and bottom edges.
constexpr int DesignWidth = 1008;
// layoutFrame adds the difference between the real and these sizes to anchored controls: a 1280 by
// 770 window gives dx 272 and dy 74.
constexpr int DesignHeight = 696;
constexpr int NavigatorWidth = 242;
constexpr int NavigatorHeight = 42;

// Background index of a page: the labels stand in the order of the buttons on screen.
int backgroundIndex(TMainForm::Page page)
{
    // The order of values returned here decides both the painted background and the button
    // rectangle of a page. A value outside the four cases falls back to the desk's 1.
    switch (page) {
    case TMainForm::YearPageIndex:
        return 0;
    case TMainForm::DeskPageIndex:
        return 1;
    case TMainForm::GeneralPageIndex:
        return 2;
    case TMainForm::CalendarPageIndex:
        return 3;
    }
    return 1;
}

} // namespace

// Frameless: TitleStrip draws the title bar and its close, maximise and minimise buttons.
TMainForm::TMainForm(TDM &database, const qelvio::support::DataFolder &dataFolder, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_database(database), m_dataFolder(dataFolder),
      m_settings(dataFolder)
{
    FormCreate();
}

TMainForm::~TMainForm() = default;

MemoPanel *TMainForm::memoPanel() const
{
    return m_sidePanel->memoPanel();
}

QSize TMainForm::screenSize() const
{
    return screen::sizeFor(this);
}

void TMainForm::FormCreate()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Qelvio桌面月历R560"));
    setAttribute(Qt::WA_StyledBackground);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);

    // The header comes first because it creates the navigator, whose calendar the constructor
    // later connects and reads.
    buildHeader();
    m_pageArea = new QWidget(this);
    m_pageArea->setObjectName(QStringLiteral("PanelCanlender"));
    m_pgcMain = new QStackedWidget(m_pageArea);
    m_pgcMain->setObjectName(QStringLiteral("pgcMain"));
    // m_pages is indexed by Page, so the stack holds the pages in the order of those index values,
    // not in the order they are created here.
    m_deskPage = new DeskPage(m_database, m_pgcMain);
    m_pages[DeskPageIndex] = m_deskPage;
    m_yearPage = new YearNotesPage(m_database, m_pgcMain);
    m_generalPage = new GeneralNotesPage(m_database, m_pgcMain);
    m_calendarPage = new CalendarNotesPage(m_database, m_pgcMain);
    m_pages[YearPageIndex] = m_yearPage;
    m_pages[GeneralPageIndex] = m_generalPage;
    m_pages[CalendarPageIndex] = m_calendarPage;
    for (NotePage *page : m_pages)
        m_pgcMain->addWidget(page);
    // The anniversary document must exist before the side panel's anniversaries callback and the
    // calendars' mark refresh use it.
    m_anniversaries = new AnniversaryDocument(m_database, this);
    // The side panel is built after the desk page because it is handed the desk page's day-plan
    // field.
    buildSidePanel();
    // The index reads the plain text of every rich-text note the pages save.
    TDM::setPlainTextReader(&qelvio::richtext::RtfReader::plainText);
    m_searchPanel = new SearchPanel(m_database, this);
    m_searchPanel->hide();
    connect(m_searchPanel, &SearchPanel::closeRequested, this, &TMainForm::closeSearch);
    connect(m_searchPanel, &SearchPanel::noteChosen, this,
            [this](const SearchHit &hit, const QStringList &words) { openNote(hit.address, words); });
    // Plan marks follow both edits of the day plan and changes of month in the calendar page's own
    // calendar.
    connect(m_deskPage->memday(), &QTextEdit::textChanged, this, &TMainForm::refreshPlanMarks);
    connect(m_calendarPage->chnRili(), &TChnCalendar::OnChange, this, &TMainForm::refreshPlanMarks);
    buildMenu();
    m_commands = new EditingCommands(this);
    m_commands->attachDeskMenu(m_deskPage);
    // A day's menu offers a new anniversary on that day: the desk page's day notes, and
    // the days of both calendar controls.
    m_commands->deskMenu()->addSeparator();
    QAction *addOnDay = m_commands->deskMenu()->addAction(QStringLiteral("添加纪念日…"));
    addOnDay->setObjectName(QStringLiteral("N_AddAnniversary"));
    connect(addOnDay, &QAction::triggered, this, [this] { addAnniversary(m_deskPage->keyboardDay()); });
    // Both the navigator and the calendar page's calendar offer a new anniversary on a day, and
    // both refresh their marks when their month changes.
    for (TChnCalendar *calendar : {m_navigator, m_calendarPage->chnRili()}) {
        calendar->setOffersAnniversaries(true);
        connect(calendar, &TChnCalendar::addAnniversaryRequested, this, &TMainForm::addAnniversary);
        connect(calendar, &TChnCalendar::OnChange, this, &TMainForm::refreshAnniversaryMarks);
    }
    connect(m_anniversaries, &AnniversaryDocument::failed, this,
            [this](const QString &message) { qelvio::widgets::showError(this, message); });
    connect(m_anniversaries, &AnniversaryDocument::changed, this, [this] {
        refreshAnniversaryMarks();
        m_sidePanel->showToday(QDate::currentDate());
    });
    m_sidePanel->anniversaries = [this](const QDate &today) {
        return anniversaryLines(*m_anniversaries, today);
    };
    // A notebook that did not open loads no anniversaries; the marks then stay empty.
    if (m_database.isOpen())
        m_anniversaries->load();
    m_commands->attachYearMenu(m_yearPage);
    // The mark buttons ask for the page at each click, so they follow page switches.
    m_commands->attachMarkButtons(m_tickButton, m_crossButton, [this] { return m_pages[m_activePage]; });
    m_wallpaper = std::make_unique<WallpaperCommands>(m_database, m_dataFolder, this);
    m_recovery = new DatabaseRecovery(m_database, m_dataFolder, this);
    // m_closing lets closeEvent accept the quit instead of turning it into a close-button click.
    connect(m_recovery, &DatabaseRecovery::restored, this, [this] {
        m_closing = true;
        QApplication::quit();
    });
    m_recovery->showBannerIfClosed(m_pageArea);
    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setAccessibleName(QStringLiteral("状态"));
    m_lblStatus->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0);"));
    // The status label must exist before SyncCommands, which is handed it. m_sync is null until
    // this line, which is why layoutFrame checks it.
    m_sync = new SyncCommands(m_database, m_dataFolder, this, m_lblStatus);
    // Only the note documents that are children of the window at this point are watched; one
    // created later is not.
    for (qelvio::notes::NoteDocument *document : findChildren<qelvio::notes::NoteDocument *>())
        m_sync->folder().watch(document);
    m_sync->folder().watch(m_anniversaries);
    // A large folder from another computer arrives batch by batch: the pages are read
    // again once the batches pause, not after each.
    auto *reloadSoon = new QTimer(this);
    reloadSoon->setSingleShot(true);
    reloadSoon->setInterval(100);
    connect(reloadSoon, &QTimer::timeout, this, &TMainForm::reloadAllNotes);
    // Each notesChanged restarts the 100 ms single-shot timer, so the pages are read once, 100 ms
    // after the last batch.
    connect(&m_sync->folder(), &qelvio::sync::SyncFolder::notesChanged, reloadSoon,
            qOverload<>(&QTimer::start));
    connect(&m_sync->folder(), &qelvio::sync::SyncFolder::anniversariesChanged, m_anniversaries,
            &AnniversaryDocument::load);
    // Started only after the watches and connections above exist, so changes from the folder's
    // first read reach the pages.
    m_sync->startFromSettings();
    // The size dialog is created once and reused; sizeChosen resizes the window through
    // ApplyWindowSize.
    m_sizeDialog = new TFrmSetFrm(this);
    connect(m_sizeDialog, &TFrmSetFrm::sizeChosen, this, &TMainForm::ApplyWindowSize);

    // Steps of the window's creation, in order.
    m_deskPage->setSavesEdits(false);
    // A starting value only; readFormSettings replaces it with the stored index.
    m_FFontSizeIndex = 0;
    readFormSettings();
    // Full width means the whole screen width and the screen height minus BottomReserve.
    if (m_FFullWidth != 0)
        resize(screenSize().width(), screenSize().height() - screen::BottomReserve);
    else
        resize(m_FFormWidth, m_FFormHeight);
    // Placed before it is shown: a window manager told a new place after mapping the
    // window keeps the old one for its menus until the window is moved.
    move(startPosition());
    // The maximise button shows "restore" for a window stored wider than the screen.
    ResetTitleButtons();
    // Setting the navigator here emits OnChange before the first show. The m_shownOnce checks keep
    // the pages from loading at this point, though the plan marks are already refreshed.
    m_navigator->setDateTime(QDate::currentDate());
    const QDate today = QDate::currentDate();
    m_lblDateTime->setText(QStringLiteral("今天是 %1年%2月%3日(%4)")
                               .arg(today.year())
                               .arg(today.month())
                               .arg(today.day())
                               .arg(QString::fromUtf8(qelvio::calendar::weekdayName(today.dayOfWeek() % 7))));
    readWallpaperSettings();
    // The desk's day editors stay hidden until FormShow lays them out and shows them.
    for (int cell = 0; cell < DeskPage::CellCount; ++cell)
        m_deskPage->dayEditor(cell)->hide();

    // The Chinese faces first, so the default "宋体" can be chosen even where no font
    // of that name is installed; then every installed family.
    QStringList families = {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"),
                            QStringLiteral("幼圆")};
    for (const QString &family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        // A family several foundries make is listed once per foundry ("C059 [UKWN]");
        // the user chooses the family, so each is offered once, by its plain name.
        const QString plain = family.section(QStringLiteral(" ["), 0, 0);
        if (!families.contains(plain))
            families.append(plain);
    }
    m_ccbFont->addItems(families);
    // Index 0 is "宋体", the first of the Chinese faces put at the front of the list.
    m_ccbFont->setCurrentIndex(0);
    // The stored index counts into the five sizes 10 to 14: index 2 is 12.
    m_cbbFontSize->setCurrentIndex(m_FFontSizeIndex);
    m_deskPage->clearLastSelection();
    m_wallpaper->LoadBGPicList(false);
}

void TMainForm::readFormSettings()
{
    const qelvio::support::WindowSettings window =
        m_settings.readWindow(qelvio::support::WindowSettings::centred(screenSize(), screen::BottomReserve));
    m_FFormWidth = window.width;
    m_FFormHeight = window.height;
    m_FFormLeft = window.left;
    m_FFormTop = window.top;
    // Kept as an int, 0 or 1, and tested against 0 elsewhere.
    m_FFullWidth = window.fullWidth ? 1 : 0;
    m_FFontSizeIndex = window.fontSizeIndex;
}

void TMainForm::readWallpaperSettings()
{
    QString error;
    // readAskBeforeWallpaper reports a problem through the error text; an empty text means it read
    // without one.
    m_askSetBg = m_settings.readAskBeforeWallpaper(&error);
    // Asking stays on; the rest of the window is still built.
    if (!error.isEmpty())
        qelvio::widgets::showError(this, error);
}

void TMainForm::buildHeader()
{
    // The painter is moved back by the picture's own position, so the background and the logo are
    // painted in window coordinates while the picture starts below the title strip.
    m_imgBackGround = dragPicture(
        [this](QPainter &painter, const QRect &rect) {
            painter.translate(-m_imgBackGround->pos());
            // The background is chosen by the active page, which is why activatePage asks for a
            // repaint.
            frame::paintBackground(painter, rect.translated(m_imgBackGround->pos()),
                                   backgroundIndex(m_activePage));
            frame::paintLogo(painter, QRect(15, 19, 300, 62));
        },
        this);
    m_imgBackGround->setObjectName(QStringLiteral("imgBackGround"));
    // Mouse movement over the header lets the title buttons reset their look.
    connect(m_imgBackGround, &qelvio::widgets::PaintedPicture::mouseMoved, this,
            &TMainForm::ResetTitleButtons);

    m_titleStrip = new TitleStrip(this);
    connect(m_titleStrip, &TitleStrip::closeClicked, this, &TMainForm::closeByButton);
    connect(m_titleStrip, &TitleStrip::maximiseClicked, this, &TMainForm::ToggleFullWidth);
    connect(m_titleStrip, &TitleStrip::minimiseClicked, this, &TMainForm::minimise);
    connect(m_titleStrip, &TitleStrip::mouseMoved, this, &TMainForm::ResetTitleButtons);

    m_lblDateTime = new QLabel(this);
    m_lblDateTime->setObjectName(QStringLiteral("lblDateTime"));
    m_lblDateTime->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0);"));
    // The date label keeps this fixed position; layoutFrame only fits its size to the text.
    m_lblDateTime->move(327, 36);

    buildPageButtons();
    buildTextTools();
    buildNavigator();
}

void TMainForm::buildPageButtons()
{
    // The header's page buttons, in their order in the list of pages.
    static const struct
    {
        const char *name;
        const char *tip;
        Page page;
    } pageButtons[] = {
        {"btnMonth", "桌面月历", DeskPageIndex},
        {"btnYear", "年度记事", YearPageIndex},
        {"btnYiban", "一般记事", GeneralPageIndex},
        {"btnRili", "日历", CalendarPageIndex},
    };
    // Four buttons, one per entry of pageButtons.
    for (int i = 0; i < 4; ++i) {
        const Page page = pageButtons[i].page;
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(pageButtons[i].name));
        button->setToolTip(QString::fromUtf8(pageButtons[i].tip));
        button->setAccessibleName(button->toolTip());
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            QStringLiteral("QToolButton{background:transparent;border:none;border-radius:9px;}"
                           "QToolButton:hover{background:rgba(74,132,204,40);}"));
        // The rectangle comes from the same background index, so each button lies over its label
        // in the painted header.
        button->setGeometry(frame::pageButtonRect(backgroundIndex(page)));
        m_pageButtons[size_t(i)] = button;
        // The desk button is also the way back to today on the desk page itself.
        connect(button, &QToolButton::clicked, this,
                [this, page] { page == DeskPageIndex ? btnMonthClick() : switchToPage(page); });
    }
}

// The tools the pages share: text colour, font, size, tick and cross; then the options and
// the wallpaper command at the right.
void TMainForm::buildTextTools()
{
    m_colourTool = makeToolPicture(frame::paintColourTool, QSize(24, 22), this);
    m_colourTool->setObjectName(QStringLiteral("img4"));
    m_colourTool->setToolTip(QStringLiteral("文字颜色"));
    m_colourTool->setAccessibleName(m_colourTool->toolTip());
    m_colourTool->setGeometry(329, 84, 24, 22);
    // The colour command goes to whichever page is active when it is clicked.
    connect(m_colourTool, &qelvio::widgets::PictureButton::clicked, this,
            [this] { m_pages[m_activePage]->colourCommand(); });

    m_ccbFont = new QComboBox(this);
    m_ccbFont->setObjectName(QStringLiteral("ccbFont"));
    m_ccbFont->setAccessibleName(QStringLiteral("字体"));
    // A combo box on Linux is read by the text it shows; the description says what it is.
    m_ccbFont->setAccessibleDescription(m_ccbFont->accessibleName());
    m_ccbFont->setFocusPolicy(Qt::NoFocus);
    m_ccbFont->setGeometry(357, 84, 88, 22);
    m_ccbFont->setMaxVisibleItems(20);
    // activated is sent only for a choice by the user, so setCurrentIndex in FormCreate does not
    // restyle any note.
    connect(m_ccbFont, &QComboBox::activated, this, &TMainForm::ccbFontSelect);
    m_cbbFontSize = new QComboBox(this);
    m_cbbFontSize->setObjectName(QStringLiteral("cbbFontSize"));
    m_cbbFontSize->setAccessibleName(QStringLiteral("字号"));
    m_cbbFontSize->setAccessibleDescription(m_cbbFontSize->accessibleName());
    m_cbbFontSize->setFocusPolicy(Qt::NoFocus);
    // Five sizes; the index of the chosen one is what SaveWindowSettings stores.
    m_cbbFontSize->addItems({"10", "11", "12", "13", "14"});
    m_cbbFontSize->setGeometry(448, 84, 42, 22);
    connect(m_cbbFontSize, &QComboBox::activated, this, &TMainForm::cbbFontSizeSelect);

    m_tickButton = new QToolButton(this);
    m_tickButton->setObjectName(QStringLiteral("btn3"));
    m_tickButton->setText(QStringLiteral("√"));
    m_crossButton = new QToolButton(this);
    m_crossButton->setObjectName(QStringLiteral("btn4"));
    m_crossButton->setText(QStringLiteral("X"));
    QFont markFont(QStringLiteral("Arial Black"));
    markFont.setPixelSize(13);
    markFont.setBold(true);
    for (QToolButton *button : {m_tickButton, m_crossButton}) {
        button->setFont(markFont);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    m_tickButton->setToolTip(QStringLiteral("打勾"));
    m_crossButton->setToolTip(QStringLiteral("打叉"));
    m_tickButton->setGeometry(494, 83, 23, 24);
    m_crossButton->setGeometry(518, 83, 23, 24);
    // Read by what they do, not by their marks.
    m_tickButton->setAccessibleName(m_tickButton->toolTip());
    m_crossButton->setAccessibleName(m_crossButton->toolTip());

    m_lblSet = new QLabel(QStringLiteral("|  选项"), this);
    m_lblSet->setObjectName(QStringLiteral("lblSet"));
    m_lblSet->setAccessibleName(QStringLiteral("选项"));
    m_lblSet->setCursor(Qt::PointingHandCursor);
    m_lblSet->setStyleSheet(QStringLiteral("color: rgb(34, 62, 104);"));
    // The label has no click signal; eventFilter opens the options menu on a mouse press.
    m_lblSet->installEventFilter(this);
    // Fitted to its text here; layoutFrame only moves it.
    m_lblSet->adjustSize();

    m_imgAppToDesk = makeToolPicture(frame::paintWallpaperTool, QSize(88, 30), this);
    m_imgAppToDesk->setObjectName(QStringLiteral("imgAppToDesk"));
    m_imgAppToDesk->setToolTip(QStringLiteral("把当前月历设为桌面壁纸"));
    m_imgAppToDesk->setAccessibleName(QStringLiteral("设为壁纸"));
    m_imgAppToDesk->setAccessibleDescription(m_imgAppToDesk->toolTip());
    connect(m_imgAppToDesk, &qelvio::widgets::PictureButton::clicked, this, &TMainForm::setDesktopWallpaper);
}

void TMainForm::buildNavigator()
{
    m_navigator = new TChnCalendar(this);
    m_navigator->setObjectName(QStringLiteral("ChnCalendar1"));
    m_navigator->setAccessibleName(QStringLiteral("日期导航"));
    m_navigator->setCursor(Qt::PointingHandCursor);
    // Fixed at 242 by 42; placeNavigator and centreOnScreen place it relative to the options
    // label.
    m_navigator->resize(NavigatorWidth, NavigatorHeight);
    applyFormCalendarStyle(*m_navigator);
    m_navigator->setColorBackYear(Qt::white);
    m_navigator->setColorBackMonth(Qt::white);
    m_navigator->setColorTitleMonth(QColor(0, 0, 255));
    m_navigator->setBackGround(
        frame::navigatorBackground(QSize(TChnCalendar::DefaultWidth, TChnCalendar::DefaultHeight)));
    // The pages learn the new date first, then the shown one loads its notes.
    connect(m_navigator, &TChnCalendar::OnChange, this, &TMainForm::shareNavigatorDate);
    connect(m_navigator, &TChnCalendar::OnChange, this, &TMainForm::ChnCalendar1Change);
}

void TMainForm::buildSidePanel()
{
    m_sidePanel = new SidePanel(m_database, m_deskPage->memday(), this);
}

void TMainForm::buildMenu()
{
    m_popSysset = new QMenu(this);
    m_popSysset->setObjectName(QStringLiteral("popSysset"));
    // An item may have no action; its triggered signal then does nothing, as for the autostart
    // item, which works through toggled.
    auto add = [this](const char *name, const char *caption, std::function<void()> action) {
        QAction *item = m_popSysset->addAction(QString::fromUtf8(caption));
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, [action = std::move(action)] {
            if (action)
                action();
        });
        return item;
    };
    // The dialog checks the stored window width, not the current one, so a full-width window still
    // shows its normal size.
    add("N_SetFrmSize", "设置界面大小", [this] { m_sizeDialog->showFor(m_FFormWidth); });
    add("N_PicSel", "选择桌面壁纸", [this] { m_wallpaper->N_PicSelClick(); });
    add("N_SetDeskTopBG", "设为桌面背景", [this] { setDesktopWallpaper(); });
    m_popSysset->addSeparator()->setObjectName(QStringLiteral("N10"));
    add("N_NoteToTxt", "内容导出", [this] {
        const FocusReturn focus(this);
        CommitPendingEdits();
        qelvio::pages::ExportNotesToText(this, m_pages[m_activePage], m_navigator->dateTime());
        focus.restore();
    });
    QAction *find = add("N_Find", "查找…", [this] { openSearch(); });
    // The action is also added to the window itself, so Ctrl+F works while the menu is closed.
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WindowShortcut);
    addAction(find);
    add("N_ExportIcal", "导出 iCalendar…", [this] { exportCalendar(); });
    add("N_SyncFolder", "同步文件夹…", [this] {
        CommitPendingEdits();
        m_sync->chooseFolder();
    });
    // Ctrl+P works wherever the focus is in the window, the menu closed.
    QAction *print = add("N_Print", "打印…", [this] { printShownPage(); });
    print->setShortcut(QKeySequence::Print);
    print->setShortcutContext(Qt::WindowShortcut);
    addAction(print);
    add("N_ImportHolidays", "导入放假安排…", [this] {
        // A failed or cancelled import refreshes nothing.
        if (!holidayimport::importChosenFile(this, m_dataFolder))
            return;
        // Every calendar of the window marks days from the arrangements: the controls fill their
        // month anew, the desk grid sees the change when it paints, and all are drawn again.
        for (TChnCalendar *calendar : findChildren<TChnCalendar *>())
            calendar->refillMonth();
        // Today's page counts down to the next holiday, perhaps one of the imported year.
        m_sidePanel->showToday(QDate::currentDate());
        for (QWidget *child : findChildren<QWidget *>())
            child->update();
    });
    add("N_Anniversaries", "纪念日与提醒…", [this] { openAnniversaries(); });
    QAction *background = add("N_Background", "开机后在后台运行", nullptr);
    background->setCheckable(true);
    background->setChecked(autostart::isEnabled());
    connect(background, &QAction::toggled, this, [this, background](bool on) {
        QString error;
        // autostartProgram, when set, replaces the running program's path in the autostart entry.
        const QString program =
            autostartProgram.isEmpty() ? QCoreApplication::applicationFilePath() : autostartProgram;
        // On failure the check mark is put back to the real state. The signal blocker keeps that
        // change from emitting toggled and trying once more.
        if (!autostart::setEnabled(on, program, &error)) {
            qelvio::widgets::showError(this, error);
            const QSignalBlocker quiet(background);
            background->setChecked(autostart::isEnabled());
        }
    });
    add("N4", "密码设置", [this] {
        // Without an onPassword handler the item does nothing.
        if (onPassword)
            onPassword();
    });
    m_popSysset->addMenu(buildKeyMenu());
    m_popSysset->addSeparator()->setObjectName(QStringLiteral("N8"));
    QAction *help = add("N5", "帮助说明", [this] { openHelp(); });
    // F1 is also added to the window, so it opens help with the menu closed.
    help->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(help);
    add("N7", "意见反馈", [this] { openFeedback(); });
    add("N_ExitPrj", "退出程序", [this] { N_ExitPrjClick(); });
}

void TMainForm::openAnniversaries(qint64 selected)
{
    const FocusReturn focus(this);
    CommitPendingEdits();
    // FocusReturn is made before the edits are committed, so focus.restore returns focus to the
    // field the user was in.
    qelvio::pages::AnniversaryListDialog dialog(*m_anniversaries, this);
    // 0 means no row is chosen in the list.
    if (selected)
        dialog.selectAnniversary(selected);
    dialog.exec();
    focus.restore();
}

void TMainForm::addAnniversary(const QDate &day)
{
    const FocusReturn focus(this);
    CommitPendingEdits();
    qelvio::pages::addAnniversaryOn(*m_anniversaries, day, this);
    focus.restore();
}

void TMainForm::showDay(const QDate &day)
{
    // A minimised window is restored first; an invalid day only brings the window to the front.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    if (!day.isValid())
        return;
    if (m_activePage != DeskPageIndex)
        btnMonthClick();
    goToDeskDay(day);
}

void TMainForm::refreshAnniversaryMarks()
{
    for (TChnCalendar *calendar : {m_navigator, m_calendarPage->chnRili()}) {
        const QDate shown = calendar->dateTime();
        if (!shown.isValid())
            continue;
        // Each calendar is given the titles of its own month: for February 2024, 2024-02-01 to
        // 2024-02-29.
        const QDate first(shown.year(), shown.month(), 1);
        calendar->setAnniversaries(m_anniversaries->titlesBetween(first, first.addMonths(1).addDays(-1)));
    }
    // The desk grid shows six weeks around the navigator's month.
    const QDate month = m_navigator->dateTime();
    if (month.isValid()) {
        const QDate first(month.year(), month.month(), 1);
        // From seven days before the 1st to 49 days after: for March 2024, 2024-02-23 to
        // 2024-04-19, which holds the six shown weeks wherever the month starts.
        m_deskPage->grid()->setAnniversaries(
            m_anniversaries->titlesBetween(first.addDays(-7), first.addDays(49)));
    }
}

void TMainForm::printShownPage()
{
    const FocusReturn focus(this);
    CommitPendingEdits();
    using printcommand::PrintedPage;
    // The calendar page shows the month too; its month is what a printed calendar holds.
    const PrintedPage page = m_activePage == YearPageIndex      ? PrintedPage::YearNotes
                             : m_activePage == GeneralPageIndex ? PrintedPage::GeneralNotes
                                                                : PrintedPage::DeskMonth;
    printcommand::preview(this, m_database, page, m_navigator->dateTime());
    focus.restore();
}

void TMainForm::exportCalendar()
{
    const FocusReturn focus(this);
    CommitPendingEdits();
    const QDate date = m_navigator->dateTime();
    std::vector<qelvio::sync::NotePlace> places;
    QString name;
    switch (m_activePage) {
    case DeskPageIndex:
        // Each page exports its own places under a name built from the navigator's date, for
        // example "2024年3月桌面月历" on the desk page in March 2024.
        places = qelvio::sync::deskMonthPlaces(date.year(), date.month());
        name = QStringLiteral("%1年%2月桌面月历").arg(date.year()).arg(date.month());
        break;
    case YearPageIndex:
        places = qelvio::sync::yearPlaces(date.year());
        name = QStringLiteral("%1年年度记事").arg(date.year());
        break;
    case GeneralPageIndex:
        places = qelvio::sync::generalPlaces(date.year(), date.month());
        name = QStringLiteral("%1年%2月一般记事").arg(date.year()).arg(date.month());
        break;
    case CalendarPageIndex:
        places = qelvio::sync::calendarPlaces();
        name = QStringLiteral("日历记事");
        break;
    }
    m_sync->exportCalendar(places, name);
    focus.restore();
}

void TMainForm::reloadAllNotes()
{
    // Before the first show the pages have not been loaded; FormShow reads them then.
    if (!m_shownOnce)
        return;
    // The same order as FormShow, the desk last.
    for (Page page : {YearPageIndex, GeneralPageIndex, CalendarPageIndex, DeskPageIndex})
        m_pages[page]->loadNotes();
    m_sidePanel->memoPanel()->LoadMemo();
}

QMenu *TMainForm::buildKeyMenu()
{
    // The keys are added to the window below, so they work with the options menu closed.
    auto *menu = new QMenu(QStringLiteral("转到"), m_popSysset);
    menu->setObjectName(QStringLiteral("N_GoTo"));
    auto add = [this, menu](const char *name, const char *caption, const QKeySequence &keys,
                            std::function<void()> action) {
        QAction *item = menu->addAction(QString::fromUtf8(caption));
        item->setObjectName(QString::fromLatin1(name));
        item->setShortcut(keys);
        // The keys work wherever the focus is in the window, a note field included: none
        // of them is a key a note field types or edits with.
        item->setShortcutContext(Qt::WindowShortcut);
        addAction(item);
        connect(item, &QAction::triggered, this, std::move(action));
    };
    // Ctrl+PageUp and Ctrl+PageDown move one month; with Shift they move twelve.
    add("N_PrevMonth", "上个月", QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { moveByMonths(-1); });
    add("N_NextMonth", "下个月", QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { moveByMonths(1); });
    add("N_PrevYear", "上一年", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageUp),
        [this] { moveByMonths(-12); });
    add("N_NextYear", "下一年", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageDown),
        [this] { moveByMonths(12); });
    add("N_Today", "今天", QKeySequence(Qt::ALT | Qt::Key_Home), [this] { goToTodaysNote(); });
    add("N_PrevNotesMonth", "上一个有记事的月份", QKeySequence(Qt::ALT | Qt::Key_PageUp),
        [this] { moveToMonthWithNotes(-1); });
    add("N_NextNotesMonth", "下一个有记事的月份", QKeySequence(Qt::ALT | Qt::Key_PageDown),
        [this] { moveToMonthWithNotes(1); });
    menu->addSeparator();
    add("N_PrevDay", "前一天", QKeySequence(Qt::ALT | Qt::Key_Left), [this] { moveDeskDay(-1); });
    add("N_NextDay", "后一天", QKeySequence(Qt::ALT | Qt::Key_Right), [this] { moveDeskDay(1); });
    add("N_PrevWeek", "前一周", QKeySequence(Qt::ALT | Qt::Key_Up), [this] { moveDeskDay(-7); });
    add("N_NextWeek", "后一周", QKeySequence(Qt::ALT | Qt::Key_Down), [this] { moveDeskDay(7); });
    menu->addSeparator();
    // In the order of the page buttons on screen.
    add("N_YearPage", "年度记事", QKeySequence(Qt::CTRL | Qt::Key_1),
        [this] { showPageByKey(YearPageIndex); });
    add("N_DeskPage", "桌面月历", QKeySequence(Qt::CTRL | Qt::Key_2),
        [this] { showPageByKey(DeskPageIndex); });
    add("N_GeneralPage", "一般记事", QKeySequence(Qt::CTRL | Qt::Key_3),
        [this] { showPageByKey(GeneralPageIndex); });
    add("N_CalendarPage", "日历", QKeySequence(Qt::CTRL | Qt::Key_4),
        [this] { showPageByKey(CalendarPageIndex); });
    return menu;
}

void TMainForm::layoutFrame()
{
    // Controls anchored to the right take dx, controls anchored to the bottom take dy, and the
    // rest keep their design position.
    const int dx = width() - DesignWidth;
    const int dy = height() - DesignHeight;
    m_titleStrip->setGeometry(0, 0, width(), TitleStrip::Height);
    // The background fills the window under the title strip, inset by one pixel at the left, right
    // and bottom.
    m_imgBackGround->setGeometry(1, TitleStrip::Height, width() - 2, height() - TitleStrip::Height - 1);
    m_lblDateTime->adjustSize();
    m_lblSet->move(804 + dx, 88);
    m_imgAppToDesk->setGeometry(911 + dx, 77, 88, 30);
    m_pageArea->setGeometry(6, 112, 790 + dx, 564 + dy);
    m_pgcMain->setGeometry(m_pageArea->rect());
    m_recovery->layout(m_pageArea->width());
    // The search panel covers the right strip of the page area, SearchPanel::Width wide and as
    // tall as the area.
    m_searchPanel->setGeometry(m_pageArea->x() + m_pageArea->width() - SearchPanel::Width, m_pageArea->y(),
                               SearchPanel::Width, m_pageArea->height());
    m_sidePanel->setGeometry(801 + dx, 110, SidePanel::Width, 568 + dy);
    // The status line takes the strip under the page area.
    const int pageBottom = m_pageArea->geometry().bottom() + 1;
    // The status line runs from the bottom of the page area to one pixel above the window's
    // bottom, and fitStatus cuts its text to the new width.
    m_lblStatus->setGeometry(8, pageBottom, m_pageArea->width() - 4, height() - pageBottom - 1);
    if (m_sync)
        m_sync->fitStatus();
    // The raise order keeps the navigator over the page area and the search panel above both.
    m_titleStrip->raise();
    m_navigator->raise();
    m_searchPanel->raise();
}

void TMainForm::placeNavigator()
{
    // The navigator's right edge sits 6 pixels past the page area's right edge and 22 pixels above
    // the options label.
    m_navigator->move(m_pageArea->x() + m_pageArea->width() - m_navigator->width() + 6, m_lblSet->y() - 22);
}

void TMainForm::centreOnScreen()
{
    const QSize screen = screenSize();
    // The window is centred in the screen height minus BottomReserve.
    move((screen.width() - width()) / 2, (screen.height() - height() - screen::BottomReserve) / 2);
    // Here the navigator is put 8 pixels left of the options label instead.
    m_navigator->move(m_lblSet->x() - m_navigator->width() - 8, m_lblSet->y() - 22);
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    // The change in width moves the navigator with the right edge: 1008 to 1280 moves it 272
    // pixels right. It is computed before the base handler runs.
    const int navigatorFromRight = width() - event->oldSize().width();
    QWidget::resizeEvent(event);
    layoutFrame();
    // The first resize has an invalid old size, so the navigator is not moved then.
    if (event->oldSize().isValid())
        m_navigator->move(m_navigator->x() + navigatorFromRight, m_navigator->y());
    // Page layout waits for the first show, which FormShow takes care of.
    if (!m_shownOnce)
        return;
    for (NotePage *page : m_pages)
        page->layoutPage();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // FormShow runs only on the first show, not each time the window is restored from the tray or
    // from minimising.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

QPoint TMainForm::startPosition() const
{
    // A full-width window, or one as wide as the screen, is placed at the top left.
    if (m_FFullWidth != 0 || screenSize().width() == m_FFormWidth)
        return {0, 0};
    // A position stored on a larger screen, or another monitor layout, must still
    // leave the title strip where the mouse can reach it.
    return screen::reachablePosition(QRect(QPoint(m_FFormLeft, m_FFormTop), size()), TitleStrip::Height,
                                     screen::screenRects());
}

void TMainForm::shareNavigatorDate()
{
    for (NotePage *page : m_pages)
        page->setDate(m_navigator->dateTime());
}

void TMainForm::FormShow()
{
    // The pages get the navigator's date before the grid, the layout and the loads below use it.
    shareNavigatorDate();
    // Moved again, since the screen may differ from the one at construction.
    move(startPosition());
    layoutFrame();
    m_deskPage->grid()->setDisplayDate(m_navigator->dateTime());
    activatePage(DeskPageIndex);
    placeNavigator();
    // After placeNavigator, so each page is laid out with the final frame.
    for (NotePage *page : m_pages)
        page->layoutPage();
    m_deskPage->grid()->grid().selectDate(QDate::currentDate(), false);
    m_sidePanel->memoPanel()->LoadMemo();
    // Every page is loaded once here; later loads follow date changes and page switches.
    for (Page page : {YearPageIndex, GeneralPageIndex, CalendarPageIndex, DeskPageIndex})
        m_pages[page]->loadNotes();
    m_deskPage->showDayEditors();
    // Only the vertical place is corrected; the horizontal one from placeNavigator stays.
    m_navigator->move(m_navigator->x(), m_lblSet->y() - 22);
    // Saving of desk edits starts only now, so the loads above are not written back as edits.
    m_deskPage->setSavesEdits(true);
    m_sidePanel->showToday(QDate::currentDate());
}

void TMainForm::activatePage(Page page)
{
    m_activePage = page;
    // The tools and the header picture depend on m_activePage, so it is set before both.
    m_pgcMain->setCurrentWidget(m_pages[page]);
    UpdatePageTools();
    m_imgBackGround->update();
}

void TMainForm::UpdatePageTools()
{
    const bool desk = m_activePage == DeskPageIndex;
    const bool year = m_activePage == YearPageIndex;
    // The calendar page has its own calendar, so the navigator is hidden there.
    m_navigator->setVisible(m_activePage != CalendarPageIndex);
    // The navigator is enabled on the desk and year pages; on the general page its enabled state
    // is left unchanged.
    if (desk || year)
        m_navigator->setEnabled(true);
    m_sidePanel->showDayPlan(desk);
    // Font and size tools are shown only where ccbFontSelect and cbbFontSizeSelect act, on the
    // desk and year pages.
    m_ccbFont->setVisible(desk || year);
    m_cbbFontSize->setVisible(desk || year);
}

namespace {
bool isSameMonth(const QDate &a, const QDate &b)
{
    return a.year() == b.year() && a.month() == b.month();
}
} // namespace

void TMainForm::setNavigatorToToday()
{
    m_navigator->setDateTime(QDate::currentDate());
}

void TMainForm::ChnCalendar1Change()
{
    // Marks are refreshed even before the first show; loading waits for it.
    refreshPlanMarks();
    if (!m_shownOnce)
        return;
    // The desk page shows the navigator's month in its grid; any other page loads its notes for
    // the new date.
    if (m_activePage == DeskPageIndex)
        m_deskPage->showMonth(m_navigator->dateTime());
    else
        m_pages[m_activePage]->loadNotes();
}

void TMainForm::btnMonthClick()
{
    const QDate today = QDate::currentDate();
    // From another page, the desk opens at today's month; the navigator's change reaches every
    // page.
    if (m_activePage != DeskPageIndex) {
        setNavigatorToToday();
        activatePage(DeskPageIndex);
        m_deskPage->LayoutTaiLiPage();
        m_deskPage->showMonth(m_navigator->dateTime());
        m_deskPage->clearLastSelection();
    } else if (!isSameMonth(m_deskPage->grid()->grid().displayDate(), today)) {
        // On the desk page itself the button is the way back to today: the
        // navigator's own link to today is hidden there.
        setNavigatorToToday();
        // A second check calls showMonth directly when the navigator's change left the grid on
        // another month.
        if (!isSameMonth(m_deskPage->grid()->grid().displayDate(), today))
            m_deskPage->showMonth(today);
    }
    // Today is selected only in a month that holds it (a month whose notes could
    // not be saved is not left).
    if (isSameMonth(m_deskPage->grid()->grid().displayDate(), today))
        m_deskPage->selectTodayAndLoadPlan();
}

void TMainForm::switchToPage(Page page)
{
    // Clicking the button of the shown page keeps its date.
    if (m_activePage == page)
        return;
    // Every page opens at today.
    setNavigatorToToday();
    // The calendar page's own calendar is also set to today.
    if (page == CalendarPageIndex)
        m_calendarPage->chnRili()->setDateTime(QDate::currentDate());
    activatePage(page);
    // The page is laid out and loaded after it becomes current.
    m_pages[page]->layoutPage();
    m_pages[page]->loadNotes();
    if (page == YearPageIndex)
        m_yearPage->clearLastSelection();
}

void TMainForm::btnYearClick()
{
    switchToPage(YearPageIndex);
}

void TMainForm::btnYibanClick()
{
    switchToPage(GeneralPageIndex);
}

void TMainForm::btnRiliClick()
{
    switchToPage(CalendarPageIndex);
}

void TMainForm::moveByMonths(int months)
{
    if (m_activePage == DeskPageIndex) {
        // QDate::addMonths keeps the day where the month has it and otherwise takes the month's
        // last day: 2024-01-31 plus one month is 2024-02-29.
        goToDeskDay(m_deskPage->keyboardDay().addMonths(months));
        return;
    }
    // The calendar page's own calendar is its month; the other pages follow the navigator,
    // as with its arrows.
    TChnCalendar *calendar = m_activePage == CalendarPageIndex ? m_calendarPage->chnRili() : m_navigator;
    const QDate target = calendar->dateTime().addMonths(months);
    // An invalid shown date gives an invalid target, and nothing moves.
    if (!target.isValid())
        return;
    const FocusReturn focus(this);
    CommitPendingEdits();
    calendar->setDateTime(target);
    focus.restore();
}

void TMainForm::moveToMonthWithNotes(int direction)
{
    TChnCalendar *calendar = m_activePage == CalendarPageIndex ? m_calendarPage->chnRili() : m_navigator;
    const QDate shown =
        m_activePage == DeskPageIndex ? m_deskPage->grid()->grid().displayDate() : calendar->dateTime();
    // Stays empty when the database has no such month or throws, which is only logged.
    std::optional<std::pair<int, int>> month;
    try {
        month = direction < 0 ? m_database.monthWithNotesBefore(shown.year(), shown.month())
                              : m_database.monthWithNotesAfter(shown.year(), shown.month());
    } catch (const StoreError &error) {
        qWarning("No month with notes: %s", error.what());
    }
    if (!month)
        return;
    // The found month is reached at its first day.
    const QDate first(month->first, month->second, 1);
    if (m_activePage == DeskPageIndex) {
        goToDeskDay(first);
        return;
    }
    const FocusReturn focus(this);
    CommitPendingEdits();
    calendar->setDateTime(first);
    focus.restore();
}

void TMainForm::refreshPlanMarks()
{
    // The navigator, and the calendar page's own calendar, which shows its grid.
    for (TChnCalendar *calendar : {m_navigator, m_calendarPage->chnRili()}) {
        const QDate shown = calendar->dateTime();
        QSet<int> days;
        try {
            // Day numbers of the calendar's shown month that have a day plan.
            for (const int day : m_database.daysWithDayPlans(shown.year(), shown.month()))
                days.insert(day);
        } catch (const StoreError &) {
            // A notebook that did not open marks nothing.
        }
        // An empty set clears the marks of that month.
        calendar->setPlanDays(shown.year(), shown.month(), days);
    }
}

void TMainForm::openSearch()
{
    // Focus is remembered only on the first open, and only when it lies inside this window;
    // reopening a visible panel keeps the first one.
    if (!m_searchPanel->isVisible()) {
        QWidget *focus = QApplication::focusWidget();
        m_focusBeforeSearch = focus && isAncestorOf(focus) ? focus : nullptr;
        CommitPendingEdits();
    }
    m_searchPanel->open();
}

void TMainForm::closeSearch()
{
    m_searchPanel->hide();
    // closeSearch gives focus back to that field, if there is one.
    if (m_focusBeforeSearch)
        m_focusBeforeSearch->setFocus(Qt::OtherFocusReason);
    m_focusBeforeSearch = nullptr;
}

namespace {

// Selects the first of the words in a note field, or puts the cursor at its start.
void selectWords(QWidget *field, const QStringList &words)
{
    if (auto *edit = qobject_cast<QTextEdit *>(field)) {
        // findWords gives start and end positions; the first pair is selected.
        const auto found = qelvio::store::searchtext::findWords(edit->toPlainText(), words);
        QTextCursor cursor(edit->document());
        if (!found.empty()) {
            cursor.setPosition(found.front().first);
            cursor.setPosition(found.front().second, QTextCursor::KeepAnchor);
        }
        edit->setTextCursor(cursor);
        edit->ensureCursorVisible();
    } else if (auto *line = qobject_cast<QLineEdit *>(field)) {
        const auto found = qelvio::store::searchtext::findWords(line->text(), words);
        // QLineEdit wants a start and a length: a pair 4 to 9 selects five characters from 4.
        if (!found.empty())
            line->setSelection(found.front().first, found.front().second - found.front().first);
    }
}

} // namespace

void TMainForm::openNote(const NoteAddress &address, const QStringList &words)
{
    using K = NoteAddress::Kind;
    // The panel is closed first, and its remembered focus dropped, because the found field takes
    // the focus.
    m_searchPanel->hide();
    m_focusBeforeSearch = nullptr;
    CommitPendingEdits();
    // Only year and month of the address decide the month to show.
    const QDate month(address.year, address.month, 1);
    QWidget *field = nullptr;
    switch (address.kind) {
    case K::DeskNote:
    case K::DayPlan: {
        if (m_activePage != DeskPageIndex)
            btnMonthClick();
        // After moving the navigator, the grid is checked again, because it keeps its month when
        // that month's notes could not be stored.
        if (!isSameMonth(m_deskPage->grid()->grid().displayDate(), month))
            m_navigator->setDateTime(month);
        if (!isSameMonth(m_deskPage->grid()->grid().displayDate(), month))
            return; // the month shown could not be left: its notes were not stored
        if (address.kind == K::DayPlan) {
            m_deskPage->focusDay(QDate(address.year, address.month, address.day));
            field = m_deskPage->memday();
        } else {
            // A cell of the month before or after has no day of its own to select.
            if (m_deskPage->grid()->grid().isInShownMonth(address.number - 1))
                m_deskPage->focusDay(m_deskPage->grid()->grid().cellDate(address.number - 1));
            field = m_deskPage->dayEditor(address.number - 1);
        }
        break;
    }
    case K::YearNote:
    case K::GeneralNote: {
        const Page page = address.kind == K::YearNote ? YearPageIndex : GeneralPageIndex;
        switchToPage(page);
        if (!isSameMonth(m_navigator->dateTime(), month))
            m_navigator->setDateTime(month);
        // Fields are found by object name: a year note by month, "redt3" for March; a general note
        // by number, "Edit2".
        field = m_pages[page]->findChild<QWidget *>(address.kind == K::YearNote
                                                        ? QStringLiteral("redt%1").arg(address.month)
                                                        : QStringLiteral("Edit%1").arg(address.number));
        break;
    }
    case K::CalendarNote:
        switchToPage(CalendarPageIndex);
        field = m_calendarPage->findChild<QWidget *>(QStringLiteral("edtr%1").arg(address.number));
        break;
    case K::MemoLine:
        // The memo is beside every page but the desk.
        if (m_activePage == DeskPageIndex)
            switchToPage(GeneralPageIndex);
        field = m_sidePanel->memoPanel()->edt(address.number);
        break;
    case K::Anniversary:
        // Shown after this search has finished closing, as a list with its row chosen.
        QTimer::singleShot(0, this, [this, id = address.number] { openAnniversaries(id); });
        return;
    }
    // An address whose field does not exist only switches the page.
    if (!field)
        return;
    field->setFocus(Qt::OtherFocusReason);
    selectWords(field, words);
}

void TMainForm::moveDeskDay(int days)
{
    // Day keys do nothing away from the desk page.
    if (m_activePage == DeskPageIndex)
        goToDeskDay(m_deskPage->keyboardDay().addDays(days));
}

void TMainForm::goToDeskDay(const QDate &day)
{
    if (!day.isValid())
        return;
    const FocusReturn focus(this);
    CommitPendingEdits();
    // Another month is reached through the navigator, so every page follows as with the
    // mouse; the grid does not move when the notes of its month could not be stored.
    if (!isSameMonth(m_deskPage->grid()->grid().displayDate(), day))
        m_navigator->setDateTime(day);
    // When the grid did not reach the day's month, or focusDay fails, focus goes back to where it
    // was.
    if (!isSameMonth(m_deskPage->grid()->grid().displayDate(), day) || !m_deskPage->focusDay(day))
        focus.restore();
}

void TMainForm::goToTodaysNote()
{
    if (m_activePage != DeskPageIndex) {
        // Edits are committed before leaving the page; goToDeskDay commits the desk's own
        // afterwards.
        CommitPendingEdits();
        btnMonthClick();
    }
    goToDeskDay(QDate::currentDate());
}

void TMainForm::showPageByKey(Page page)
{
    if (page == m_activePage)
        return;
    CommitPendingEdits();
    if (page == DeskPageIndex) {
        // As the desk button: today's month, today selected; its note takes the keys.
        btnMonthClick();
        // After btnMonthClick the keyboard day is today when the month could be left, and its note
        // takes the focus.
        m_deskPage->focusDay(m_deskPage->keyboardDay());
        return;
    }
    switchToPage(page);
    // A page without a first field leaves the focus where it is.
    if (QWidget *first = m_pages[page]->firstField())
        first->setFocus(Qt::OtherFocusReason);
}

void TMainForm::CommitPendingEdits()
{
    // Focus moves to two fields in turn, so the field being edited loses it even when it is one of
    // these two. Hidden fields are skipped.
    QWidget *first = m_pages[m_activePage]->firstField();
    QWidget *second = m_activePage == DeskPageIndex
                          ? static_cast<QWidget *>(m_deskPage->memday())
                          : static_cast<QWidget *>(m_sidePanel->memoPanel()->edt(1));
    for (QWidget *field : {first, second}) {
        if (field && field->isVisible())
            field->setFocus(Qt::OtherFocusReason);
    }
}

void TMainForm::ToggleFullWidth()
{
    const FocusReturn focus(this);
    CommitPendingEdits();
    const QSize screen = screenSize();
    // At screen width the window goes back to the stored size; otherwise it takes the screen width
    // and the height minus BottomReserve. m_FFormWidth is not changed, so a later toggle returns
    // to the stored size.
    if (width() == screen.width())
        resize(m_FFormWidth, m_FFormHeight);
    else
        resize(screen.width(), screen.height() - screen::BottomReserve);
    centreOnScreen();
    ResetTitleButtons();
    focus.restore();
}

void TMainForm::ApplyWindowSize(int width, int height)
{
    // Kept as the stored size, which full width returns to and SaveWindowSettings writes.
    m_FFormWidth = width;
    m_FFormHeight = height;
    resize(width, height);
    centreOnScreen();
    ResetTitleButtons();
}

bool TMainForm::showsRestorePicture() const
{
    return m_titleStrip->restoreShown();
}

void TMainForm::ResetTitleButtons()
{
    m_titleStrip->resetButtons();
    // The restore picture is shown only for a window wider than the screen.
    m_titleStrip->setRestoreShown(screenSize().width() < width());
}

int TMainForm::fontSizeIndex() const
{
    return m_cbbFontSize->currentIndex();
}

void TMainForm::SaveWindowSettings()
{
    qelvio::support::WindowSettings window;
    window.width = m_FFormWidth;
    window.height = m_FFormHeight;
    window.left = x();
    window.top = y();
    // Full width is stored when the window is exactly as wide as the screen; the size stored
    // beside it is the normal one.
    window.fullWidth = width() == screenSize().width();
    window.fontSizeIndex = m_cbbFontSize->currentIndex();
    m_settings.writeWindow(window);
}

bool TMainForm::settleAllPages()
{
    bool settled = true;
    for (NotePage *page : m_pages)
        settled = page->settlePendingSave() && settled;
    return m_sidePanel->memoPanel()->settlePendingSave() && settled;
}

bool TMainForm::confirmExit()
{
    if (settleAllPages())
        return true;
    return qelvio::widgets::askYesNo(this, QStringLiteral("有笔记未能保存。仍要退出吗？"));
}

void TMainForm::closeByButton()
{
    // Closing to the tray hides the window and keeps the program running, with no question about
    // unsaved notes.
    if (closesToTray) {
        CommitPendingEdits();
        SaveWindowSettings();
        hide();
        return;
    }
    // With notes that could not be saved, the user may cancel the close.
    if (!confirmExit())
        return;
    SaveWindowSettings();
    m_closing = true;
    QApplication::quit();
}

void TMainForm::N_ExitPrjClick()
{
    if (!confirmExit())
        return;
    m_closing = true;
    QApplication::quit();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Closed by the window manager (task bar, keyboard): as the close button.
    if (!m_closing) {
        // Ignoring the event keeps the window, which closeByButton then hides or quits.
        event->ignore();
        closeByButton();
        return;
    }
    QWidget::closeEvent(event);
}

void TMainForm::keyPressEvent(QKeyEvent *event)
{
    // Esc closes only when the key reaches the window itself, not when a note field
    // or a control passes it on.
    const QWidget *focus = QApplication::focusWidget();
    // Esc asks about unsaved notes like the exit command; when the user refuses, the window stays
    // open.
    if (event->key() == Qt::Key_Escape && (focus == nullptr || focus == this)) {
        CommitPendingEdits();
        if (confirmExit()) {
            m_closing = true;
            QApplication::quit();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lblSet && event->type() == QEvent::MouseButtonPress) {
        // The menu opens under the label, and returning true keeps the press from going any
        // further.
        m_popSysset->popup(m_lblSet->mapToGlobal(QPoint(0, m_lblSet->height())));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TMainForm::minimise()
{
    // The day editors are shown before the window is minimised.
    m_deskPage->showDayEditors();
    showMinimized();
    ResetTitleButtons();
}

void TMainForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // After the window leaves the minimised state, the day editors are shown again.
    if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized))
        m_deskPage->showDayEditors();
}

void TMainForm::ccbFontSelect()
{
    const QString family = m_ccbFont->currentText();
    // The size is the number shown in the size box, 10 to 14.
    const int size = m_cbbFontSize->currentText().toInt();
    if (m_activePage == DeskPageIndex)
        m_deskPage->ccbFontSelect(family, size);
    else if (m_activePage == YearPageIndex)
        m_yearPage->ccbFontSelect(family);
}

void TMainForm::cbbFontSizeSelect()
{
    const QString family = m_ccbFont->currentText();
    const int size = m_cbbFontSize->currentText().toInt();
    if (m_activePage == DeskPageIndex)
        m_deskPage->cbbFontSizeSelect(family, size);
    else if (m_activePage == YearPageIndex)
        m_yearPage->cbbFontSizeSelect(size);
}

void TMainForm::setDesktopWallpaper()
{
    // The page is drawn from what is stored, so the field being edited is stored first,
    // and nothing is drawn while an earlier save still fails.
    const FocusReturn focus(this);
    CommitPendingEdits();
    if (m_pages[m_activePage]->settlePendingSave()) {
        // Only the desk and general pages have their own kind; the year and calendar pages are
        // passed as Other.
        const auto page = m_activePage == DeskPageIndex ? WallpaperCommands::VisiblePage::DeskMonthCalendar
                          : m_activePage == GeneralPageIndex ? WallpaperCommands::VisiblePage::GeneralNotes
                                                             : WallpaperCommands::VisiblePage::Other;
        m_wallpaper->N_SetDeskTopBGClick(page, m_navigator->dateTime(), m_askSetBg);
    }
    focus.restore();
}

void TMainForm::reportDamagedDatabase(const QString &reason)
{
    // The damage report is given a way to commit pending edits.
    m_recovery->reportDamaged(reason, [this] { CommitPendingEdits(); });
}

void TMainForm::openHelp()
{
    HelpWindow::showHelp(this);
}

namespace {
// Whether the desktop names a program for links of this scheme. xdg-open starts
// without one all the same and then does nothing, so it is asked first.
bool desktopHandles(const QString &scheme)
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/") + scheme});
    // A query that does not finish within 3 seconds, crashes or fails counts as no handler.
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return false;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}
} // namespace

void TMainForm::openFeedback()
{
    const QUrl address = m_settings.feedbackAddress();
    const bool mail = address.scheme() == QLatin1String("mailto");
    // Links other than mail go straight to the desktop; mail opens only when a handler is named.
    if ((!mail || desktopHandles(address.scheme())) && QDesktopServices::openUrl(address))
        return;
    // Nothing can open it here: the user gets the address to use elsewhere.
    const QString shown = mail ? address.path() : address.toString();
    if (qelvio::widgets::askYesNo(this, QStringLiteral("没有找到可以打开“%1”的程序。意见请发送到这个地址。\n"
                                                       "要把地址复制到剪贴板吗？")
                                            .arg(shown)))
        QGuiApplication::clipboard()->setText(shown);
}

} // namespace qelvio::app
