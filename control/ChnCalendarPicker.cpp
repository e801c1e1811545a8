/*
 * TChnCalendar joins a grid view, month and year spin arrows, clickable title labels and their
 * menus into one calendar control. The spins, menus, today actions and cell selection set the date
 * through setDateTime, which checks the range, refills the CalendarMonth, updates labels, spins
 * and background, and emits OnChange. The layout is designed at DefaultWidth x DefaultHeight and
 * magnified by applyScale, which applyShowTitle runs on each resize before it places the grid,
 * rebuilds the cached background and repaints. Plan days and anniversaries are kept here and
 * change only what the grid paints. m_selecting keeps the grid's selection from setting the date
 * again while a fill moves it.
 */
#include "control/ChnCalendarPicker.h"
#include "calendar/CivilDate.h"

#include "control/CalendarText.h"
#include "control/SpinArrows.h"
#include "control/SpokenDate.h"
#include "control/TitleLabel.h"

#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace qelvio::control {

using namespace qelvio::control;

namespace {

// Where the title sits in the 313 x 253 layout the control was designed at.
constexpr QPoint TodayAnchor(272, 18);
constexpr QPoint MonthRightAnchor(45, 3); // right edge: the month number ends where "月" starts
constexpr QPoint MonthUnitAnchor(45, 20);
constexpr QPoint YearAnchor(120, 0);
constexpr QPoint YearUnitAnchor(205, 18);
// Only the x and the lowest y of the status line; applyShowTitle moves it down with the bottom of
// a taller control.
constexpr QPoint StatusAnchor(10, 236);
constexpr QPoint MonthSpinPosition(60, 10);
constexpr QPoint YearSpinPosition(220, 10);
// The status line keeps its distance from the bottom edge of a taller control, so
// it stays under the grid; a shorter one (the navigator shows only its title)
// keeps it out of sight below.
constexpr int StatusBottomGap = TChnCalendar::DefaultHeight - 236;

// The grid's place at scale 1: its left and top offsets, and how much narrower and shorter than
// the control it is; applyShowTitle scales all four.
constexpr int GridLeft = 8;
constexpr int GridTop = 40;
constexpr int GridWidthMargin = 15;
constexpr int GridHeightMargin = 67;
// The highest cell index that gridSelectCell and offerAnniversaryMenu accept as a day.
constexpr int LastCellWithDay = 37;

// 9 points, 12 layout pixels; used for the smaller title labels and for the week-number and
// information cells.
QFont smallSongFont()
{
    return layoutFont(QStringLiteral("宋体"), 9);
}

} // namespace

TChnCalendar::TChnCalendar(QWidget *parent) : QWidget(parent)
{
    // paintEvent covers the whole control with the background image, so Qt need not erase it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_fontDate = layoutFont(QStringLiteral("黑体"), 9, true);
    m_fontCnDate = smallSongFont();
    m_style.showWeekNum = false;
    m_style.showWeekNumLine = true;
    // Defaults are TColor values with the low byte red: 255 gives pure red for the weekend titles.
    m_style.colorTitleWeekLine = colorFromTColor(12961221);
    m_style.colorTitleWeekEnd = colorFromTColor(255);
    m_style.colorTitleWeek = colorFromTColor(5197647);
    m_style.colorWeekNum = colorFromTColor(8421504);
    m_style.colorSelectedStart = colorFromTColor(5484032);
    m_style.colorSelectedEnd = colorFromTColor(6673664);
    m_style.colorSelectedFrame = colorFromTColor(4625152);
    m_style.colorTitleConstellation = Qt::black;
    m_style.colorTitleAnimalsYear = Qt::black;

    // These go into CalendarMonth::fill and end up in the cells, so their setters refill the month
    // instead of only repainting.
    m_monthColors.cnDate = colorFromTColor(32768);
    m_monthColors.date = colorFromTColor(5197647);
    m_monthColors.holiday = colorFromTColor(33023);
    m_monthColors.lunarHoliday = colorFromTColor(16733011);
    m_monthColors.cnHoliday = colorFromTColor(33023);

    m_colorShowFrame = colorFromTColor(8421504);
    m_colorBackYear = colorFromTColor(14543103);
    m_colorBackMonth = colorFromTColor(15461355);

    m_grid = new CalendarGridView(*this, this);
    m_grid->setObjectName(QStringLiteral("DrawGrid"));
    m_grid->setAccessibleName(QStringLiteral("日期"));
    // Without the title the year menu is the grid's popup menu.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The anniversary menu has first claim on a day cell; when it declines, the year menu opens
    // only while the title, whose labels otherwise carry it, is hidden.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        if (m_offersAnniversaries && offerAnniversaryMenu(position))
            return;
        if (!m_showTitle)
            m_yearMenu->popup(m_grid->mapToGlobal(position));
    });

    m_monthSpin = new SpinArrows(this);
    m_monthSpin->setObjectName(QStringLiteral("udMonth"));
    m_monthSpin->setAccessibleName(QStringLiteral("上个月、下个月"));
    // One step past each end is allowed: monthSpinClicked turns 13 into January of the next year
    // and 0 into December of the previous one.
    m_monthSpin->setRange(0, 13);
    connect(m_monthSpin, &SpinArrows::clicked, this, [this] { monthSpinClicked(); });
    m_yearSpin = new SpinArrows(this);
    m_yearSpin->setObjectName(QStringLiteral("udYear"));
    m_yearSpin->setAccessibleName(QStringLiteral("上一年、下一年"));
    // The year arrows stop at the same range that setDateTime accepts.
    m_yearSpin->setRange(CalendarMonth::FirstYear, CalendarMonth::LastYear);
    connect(m_yearSpin, &SpinArrows::clicked, this, [this] { yearSpinClicked(); });

    // Menus come first because createLabels hands them to the month and year labels.
    createMenus();
    createLabels();
    // A name for the whole control; the frame may give its own (the navigator).
    setAccessibleName(QStringLiteral("日历"));

    // The size is set before applyScale, which derives the scale from it.
    resize(DefaultWidth, DefaultHeight);
    applyScale();
    m_grid->setGeometry(GridLeft, GridTop, DefaultWidth - GridWidthMargin, DefaultHeight - GridHeightMargin);
    layoutGrid();
    // The date is set only once the grid, spins and labels exist, since setDateTime writes to all
    // three; setShowTitle then places the grid and builds the background for the shown title.
    setDateTime(QDate::currentDate());
    setShowTitle(true);
}

TChnCalendar::~TChnCalendar() = default;

void TChnCalendar::createLabels()
{
    // Fonts and places follow the scale (applyScale).
    auto makeLabel = [this](const char *name, const QColor &color, bool clickable) {
        auto *label = new TitleLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setColor(color);
        // Only the cursor depends on `clickable`; each caller connects clicked itself.
        if (clickable)
            label->setCursor(Qt::PointingHandCursor);
        return label;
    };

    m_todayLabel = makeLabel("lblToday", Qt::blue, true);
    m_todayLabel->setText(QStringLiteral("今天"));
    m_todayLabel->setAccessibleName(QStringLiteral("今天"));
    connect(m_todayLabel, &TitleLabel::clicked, this, [this] { goToToday(); });

    m_monthLabel = makeLabel("lblMonth", colorFromTColor(12615808), true);
    m_monthLabel->setRightJustified(true);
    m_monthUnitLabel = makeLabel("lblMonthUnit", Qt::black, true);
    m_monthUnitLabel->setText(QStringLiteral("月"));
    m_monthLabel->setAccessibleName(QStringLiteral("选择月份"));
    m_monthUnitLabel->setAccessibleName(QStringLiteral("选择月份"));
    // The number and the unit open the same menu, both by click and as the label's popup menu.
    for (TitleLabel *label : {m_monthLabel, m_monthUnitLabel}) {
        label->setPopupMenu(m_monthMenu);
        connect(label, &TitleLabel::clicked, this, [this](const QPoint &at) { m_monthMenu->popup(at); });
    }

    m_yearLabel = makeLabel("lblYear", Qt::blue, true);
    m_yearUnitLabel = makeLabel("lblYearUnit", Qt::black, true);
    m_yearUnitLabel->setText(QStringLiteral("年"));
    m_yearLabel->setAccessibleName(QStringLiteral("选择年份"));
    m_yearUnitLabel->setAccessibleName(QStringLiteral("选择年份"));
    for (TitleLabel *label : {m_yearLabel, m_yearUnitLabel}) {
        label->setPopupMenu(m_yearMenu);
        connect(label, &TitleLabel::clicked, this, [this](const QPoint &at) { m_yearMenu->popup(at); });
    }

    // The status line gets no menu and no click connection.
    m_statusLabel = makeLabel("lblSelected", colorFromTColor(8421504), false);
    m_statusLabel->setAccessibleName(QStringLiteral("所选日期"));
}

void TChnCalendar::createMenus()
{
    // 今日 is each menu's default action and jumps to today, as the today label does.
    auto addToday = [this](QMenu *menu, const char *name) {
        QAction *today = menu->addAction(QStringLiteral("今日"));
        today->setObjectName(QString::fromLatin1(name));
        connect(today, &QAction::triggered, this, [this] { goToToday(); });
        menu->setDefaultAction(today);
    };
    auto addSeparator = [](QMenu *menu, const QString &name) { menu->addSeparator()->setObjectName(name); };

    m_monthMenu = new QMenu(this);
    m_monthMenu->setObjectName(QStringLiteral("MonthMenu"));
    addToday(m_monthMenu, "MenuMonth_ToDay");
    addSeparator(m_monthMenu, QStringLiteral("MenuMonth_ToDay_"));
    // Chinese month names whatever the desktop's language.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // Each item carries its month 1 to 12 as data, while its object name counts from 0.
    for (int month = 1; month <= 12; ++month) {
        QAction *item = m_monthMenu->addAction(chinese.monthName(month, QLocale::LongFormat));
        item->setObjectName(QStringLiteral("MenuMonth_%1").arg(month - 1));
        item->setData(month);
        connect(item, &QAction::triggered, this, [this, month] { setMonthFromMenu(month); });
    }

    m_yearMenu = new QMenu(this);
    m_yearMenu->setObjectName(QStringLiteral("YearMenu"));
    addToday(m_yearMenu, "MenuYear_ToDay");
    addSeparator(m_yearMenu, QStringLiteral("MenuYear_ToDay_1"));
    // A chosen year outside the accepted range is refused by setDateStepping, which only shows the
    // held date on the spins again.
    auto addYear = [this](QMenu *menu, int year, const QString &name) {
        QAction *item = menu->addAction(QString::number(year));
        item->setObjectName(name);
        item->setData(year);
        connect(item, &QAction::triggered, this, [this, year] { setYearFromMenu(year); });
    };
    // Before 1900 a century at a glance: every tenth year.
    QMenu *history = m_yearMenu->addMenu(QStringLiteral("历史日期"));
    history->setObjectName(QStringLiteral("MenuYear_History"));
    // Centuries 0 to 1800, each listing ten years from century + 10 to century + 100: the 1800
    // submenu ends with 1900, which the 1900 submenu also holds.
    for (int century = 0; century <= 1800; century += 100) {
        QMenu *submenu = history->addMenu(QString::number(century));
        submenu->setObjectName(QStringLiteral("MenuYear_History_%1").arg(century));
        for (int year = century + 10; year <= century + 100; year += 10)
            addYear(submenu, year, QStringLiteral("MenuYear_History_%1").arg(year));
    }
    addSeparator(m_yearMenu, QStringLiteral("MenuYear_ToDay_2"));
    // Every year from 1900 to 2099, in one submenu per decade.
    for (int decade = 1900; decade <= 2090; decade += 10) {
        QMenu *submenu = m_yearMenu->addMenu(QString::number(decade));
        submenu->setObjectName(QStringLiteral("MenuYear_%1").arg(decade));
        for (int year = decade; year < decade + 10; ++year)
            addYear(submenu, year, QStringLiteral("MenuYear_%1").arg(year));
    }
}

// ---------------------------------------------------------------------------
// Date

void TChnCalendar::setDateTime(const QDate &date)
{
    // Refused are invalid dates, the date already held and years outside the range. The spins may
    // already show the asked date, so even a refusal puts the held one back on them.
    if (!date.isValid() || date == m_dateTime || date.year() < CalendarMonth::FirstYear ||
        date.year() > CalendarMonth::LastYear) {
        // A spin step that asked for a refused date shows the kept date again.
        showDateOnSpins();
        return;
    }
    m_dateTime = date;
    // What a screen reader says of the control: the date it holds.
    const QString spoken = spokenDate(date, true);
    setAccessibleDescription(spoken);
    m_grid->setAccessibleDescription(spoken);
    m_statusLabel->setAccessibleDescription(spoken);
    showDateOnSpins();
    fillShownMonth();
    // OnChange is emitted last, after the fill, so its handlers see the new cells and may set yet
    // another date.
    emit OnChange();
}

void TChnCalendar::goToToday()
{
    setDateTime(QDate::currentDate());
}

void TChnCalendar::showDateOnSpins()
{
    // No date is held before the constructor's first setDateTime.
    if (!m_dateTime.isValid())
        return;
    m_yearSpin->setPosition(m_dateTime.year());
    m_monthSpin->setPosition(m_dateTime.month());
    m_yearSpin->update();
    m_monthSpin->update();
}

void TChnCalendar::setPlanDays(int year, int month, const QSet<int> &days)
{
    // Plan days are keyed by year * 100 + month, so May 2024 is 202405; an unchanged month and set
    // skip the repaint.
    if (m_planMonth == year * 100 + month && m_planDays == days)
        return;
    m_planMonth = year * 100 + month;
    m_planDays = days;
    repaintGrid();
}

bool TChnCalendar::showsPlanMark(int day) const
{
    const QDate &shown = m_month.date();
    // Marks show only while the shown month is the one the plan days were given for.
    return shown.isValid() && m_planMonth == shown.year() * 100 + shown.month() && m_planDays.contains(day);
}

bool TChnCalendar::gridCellHasPlan(int cell) const
{
    const QDate &shown = m_month.date();
    if (m_planDays.isEmpty() || !shown.isValid())
        return false;
    // The cell index minus the month's first-cell offset gives the day: with offset 3, cell 5 is
    // day 2. Cells before day 1 or after the month's last day have no plan.
    const int day = cell - qelvio::calendar::firstCellOffset(shown.year(), shown.month());
    return day >= 1 && day <= shown.daysInMonth() && showsPlanMark(day);
}

void TChnCalendar::fillShownMonth()
{
    // After a failed fill nothing below runs, and the labels, cached lunar values and background
    // keep the previous month.
    if (!m_month.fill(m_dateTime, m_monthColors, m_info))
        return;
    // Anniversaries are marked again after every fill, so the new month's cells carry them.
    m_month.markAnniversaries(m_anniversaries);
    m_cnMonth = m_month.cnMonth();
    m_cnDay = m_month.cnDay();
    m_cnDate = m_month.cnDate();
    m_yearLabel->setText(QString::number(m_dateTime.year()));
    m_monthLabel->setText(QString::number(m_dateTime.month()));
    m_statusLabel->setText(m_month.statusText());

    const int selected = m_month.selectedCell();
    // While m_selecting is set, gridSelectCell accepts the grid's move at once instead of setting
    // the date again; an index of 0 or less selects nothing.
    if (selected > 0) {
        m_selecting = true;
        m_grid->selectCell(CalendarMonth::columnOfCell(selected), CalendarMonth::rowOfCell(selected));
        m_selecting = false;
    }
    // The background is rebuilt because it carries the year and month.
    rebuildBackground();
    repaintGrid();
}

void TChnCalendar::setAnniversaries(const std::map<QDate, QStringList> &titles)
{
    m_anniversaries = titles;
    // Marked on the shown month at once; later months get them in fillShownMonth.
    m_month.markAnniversaries(m_anniversaries);
    repaintGrid();
}

bool TChnCalendar::offerAnniversaryMenu(const QPoint &position)
{
    int column = 0;
    int row = 0;
    // Only cells in rows from 1 on and columns 1 to 7, at most LastCellWithDay and valid, get the
    // menu; anything else returns false so the caller may show the year menu instead.
    if (!m_grid->gridLayout().cellAt(position, column, row) || row < 1 || column < 1 || column > 7)
        return false;
    const int index = CalendarMonth::cellIndex(row, column);
    if (index > LastCellWithDay || !m_month.cell(index).valid)
        return false;
    // The day lies in the held month, the one the grid shows.
    const QDate day(m_dateTime.year(), m_dateTime.month(), m_month.cell(index).day);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pmDay"));
    QAction *add = menu.addAction(QStringLiteral("添加纪念日…"));
    add->setObjectName(QStringLiteral("N_AddAnniversary"));
    if (!m_showTitle) {
        menu.addSeparator();
        menu.addMenu(m_yearMenu)->setText(QStringLiteral("年份"));
    }
    // exec blocks until the menu closes. The request is emitted only for the add item, yet true is
    // returned whatever was chosen, so no second menu follows.
    if (menu.exec(m_grid->mapToGlobal(position)) == add)
        emit addAnniversaryRequested(day);
    return true;
}

void TChnCalendar::refillMonth()
{
    // Before a date is held there is no month to refill.
    if (m_dateTime.isValid())
        fillShownMonth();
}

bool TChnCalendar::setDateStepping(int year, int month, int day)
{
    // An out-of-range year is refused, and the spins show the held date again.
    if (year < CalendarMonth::FirstYear || year > CalendarMonth::LastYear) {
        showDateOnSpins();
        return false;
    }
    // A day past the month's end steps back to its last day: 31 with February 2023 tries 31, 30
    // and 29 and takes 28.
    for (int candidate = day; candidate >= 1; --candidate) {
        if (QDate::isValid(year, month, candidate)) {
            setDateTime(QDate(year, month, candidate));
            return true;
        }
    }
    // When no day from `day` down to 1 is valid, as for a month outside 1 to 12 or a day below 1,
    // today is set instead and false returned.
    setDateTime(QDate::currentDate());
    return false;
}

void TChnCalendar::monthSpinClicked()
{
    int year = m_yearSpin->position();
    int month = m_monthSpin->position();
    // The month arrows run on into the next or previous year.
    if (month > 12) {
        year += 1;
        month = 1;
    } else if (month < 1) {
        year -= 1;
        month = 12;
    }
    m_yearSpin->setPosition(year);
    m_monthSpin->setPosition(month);
    setDateStepping(year, month, m_dateTime.day());
}

void TChnCalendar::yearSpinClicked()
{
    // The year arrows keep the month shown on the month spin and the held day, which
    // setDateStepping clamps.
    setDateStepping(m_yearSpin->position(), m_monthSpin->position(), m_dateTime.day());
}

void TChnCalendar::setMonthFromMenu(int month)
{
    // Menu choices go through the spin paths, so they get the same wrapping, range check and day
    // clamping.
    m_monthSpin->setPosition(month);
    monthSpinClicked();
}

void TChnCalendar::setYearFromMenu(int year)
{
    m_yearSpin->setPosition(year);
    yearSpinClicked();
}

// ---------------------------------------------------------------------------
// Grid

CellPaintEvents TChnCalendar::gridEvents()
{
    // Pointers into this control's members, valid while it lives; paintDayCell uses a handler only
    // when both the pointer and the function it points to are set.
    return CellPaintEvents{this, &m_onDrawDateCell, &m_onDrawCnDateCell};
}

bool TChnCalendar::gridSelectCell(int column, int row)
{
    // The fill moves the selection itself, to a cell it has just made valid.
    if (m_selecting)
        return true;
    // The title row, the week column and columns past 7 cannot be selected.
    if (column < 1 || column > 7 || row < 1)
        return false;
    const int index = CalendarMonth::cellIndex(row, column);
    if (index > LastCellWithDay || !m_month.cell(index).valid)
        return false;
    // setDateTime emits OnChange, whose handler may delete the control; the guard tells whether
    // members may still be touched.
    QPointer<TChnCalendar> alive(this);
    setDateTime(QDate(m_dateTime.year(), m_dateTime.month(), m_month.cell(index).day));
    if (!alive)
        return false;
    // Only a selection made with the mouse pressed counts as a date click. Its handler may delete
    // the control too, so alive is checked again below.
    if (m_mousePressed)
        emit OnDateClick();
    // The fill has already moved the current cell to the chosen day, or, when a
    // handler of OnChange chose yet another date, to that one: keep it there.
    return alive && m_grid->currentColumn() == column && m_grid->currentRow() == row;
}

void TChnCalendar::gridClick(int column, int row)
{
    // OnDateSelect is emitted only for a click on the current cell, that is, one whose selection
    // was accepted.
    if (column == m_grid->currentColumn() && row == m_grid->currentRow())
        emit OnDateSelect();
}

bool TChnCalendar::gridKeyPress(int key, Qt::KeyboardModifiers modifiers)
{
    // Keys with Ctrl, Alt or Meta return false and are left to others; Shift does not stop them.
    if (!m_dateTime.isValid() || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    QDate target;
    switch (key) {
    case Qt::Key_Left:
        target = m_dateTime.addDays(-1);
        break;
    case Qt::Key_Right:
        target = m_dateTime.addDays(1);
        break;
    case Qt::Key_Up:
        target = m_dateTime.addDays(-7);
        break;
    case Qt::Key_Down:
        target = m_dateTime.addDays(7);
        break;
    case Qt::Key_Home:
        target = QDate(m_dateTime.year(), m_dateTime.month(), 1);
        break;
    case Qt::Key_End:
        target = QDate(m_dateTime.year(), m_dateTime.month(), m_dateTime.daysInMonth());
        break;
    case Qt::Key_PageUp:
        // addMonths keeps the day where the new month has it and otherwise takes its last day: 31
        // March goes to 28 or 29 February.
        target = m_dateTime.addMonths(-1);
        break;
    case Qt::Key_PageDown:
        target = m_dateTime.addMonths(1);
        break;
    default:
        return false;
    }
    // A handled key returns true even when setDateTime refuses the target.
    moveByKey(target);
    return true;
}

void TChnCalendar::moveByKey(const QDate &target)
{
    // Inside the shown month a key moves the grid's current cell, which selects the
    // day as a click does; across the month's edge it sets the date, like the spin
    // arrows.
    if (target.isValid() && target.year() == m_dateTime.year() && target.month() == m_dateTime.month()) {
        // A day's cell index is the month's first-cell offset plus the day, the inverse of the
        // step in gridCellHasPlan.
        const int index = qelvio::calendar::firstCellOffset(target.year(), target.month()) + target.day();
        m_grid->selectCell(CalendarMonth::columnOfCell(index), CalendarMonth::rowOfCell(index));
    } else {
        // A target outside the month, or an invalid one, goes to setDateTime, which refuses
        // invalid and out-of-range dates.
        setDateTime(target);
    }
}

// ---------------------------------------------------------------------------
// Layout and painting

void TChnCalendar::setShowTitle(bool show)
{
    m_showTitle = show;
    applyShowTitle();
}

void TChnCalendar::applyShowTitle()
{
    // The scale comes first, because the grid's place and the status anchor below are computed
    // with it.
    applyScale();
    for (QWidget *title :
         std::initializer_list<QWidget *>{m_monthSpin, m_yearSpin, m_todayLabel, m_monthLabel,
                                          m_monthUnitLabel, m_yearLabel, m_yearUnitLabel, m_statusLabel})
        title->setVisible(m_showTitle);
    auto px = [this](int pixels) { return scaledPixels(pixels, m_scale); };
    if (m_showTitle) {
        m_grid->setGeometry(px(GridLeft), px(GridTop), std::max(0, width() - px(GridWidthMargin)),
                            std::max(0, height() - px(GridHeightMargin)));
    } else {
        // Without the title the grid fills the control, leaving a two-pixel border at any scale.
        m_grid->setGeometry(2, 2, std::max(0, width() - 4), std::max(0, height() - 4));
    }
    // The status width leaves the left margin on the right as well. At the default width and 50
    // pixels above the default height the anchor's y is 236 + 50; a control shorter than the
    // default keeps 236, below its bottom.
    m_statusLabel->setMaximumWidth(std::max(1, width() - 2 * px(StatusAnchor.x())));
    m_statusLabel->setAnchor(
        QPoint(px(StatusAnchor.x()), std::max(px(StatusAnchor.y()), height() - px(StatusBottomGap))));
    // layoutGrid reads the grid's new size, so it must follow the setGeometry above.
    layoutGrid();
    rebuildBackground();
    repaintGrid();
}

void TChnCalendar::applyScale()
{
    // The smaller of the width and height ratios, and at least 1: twice the default width at the
    // default height stays at scale 1.
    const qreal scale =
        std::max(1.0, std::min(qreal(width()) / DefaultWidth, qreal(height()) / DefaultHeight));
    // With an unchanged scale, the fonts, labels and spins already fit.
    if (scale == m_scale)
        return;
    m_scale = scale;
    auto at = [scale](const QPoint &point) {
        return QPoint(scaledPixels(point.x(), scale), scaledPixels(point.y(), scale));
    };

    m_style.scale = scale;
    // Each font is scaled from an unscaled source (the widget font, m_fontDate, m_fontCnDate or a
    // layout font), so repeated rescaling never compounds.
    m_style.font = scaledFont(font(), scale);
    m_style.fontDate = scaledFont(m_fontDate, scale);
    m_style.fontCnDate = scaledFont(m_fontCnDate, scale);
    m_style.smallFont = scaledFont(smallSongFont(), scale);
    m_style.markFont = scaledFont(layoutFont(QStringLiteral("宋体"), 7), scale);

    QFont todayFont = smallSongFont();
    todayFont.setUnderline(true);
    const struct
    {
        TitleLabel *label;
        QFont font;
        QPoint anchor;
    } labels[] = {
        {m_todayLabel, todayFont, TodayAnchor},
        {m_monthLabel, layoutFont(QStringLiteral("Arial"), 24, true), MonthRightAnchor},
        {m_monthUnitLabel, smallSongFont(), MonthUnitAnchor},
        {m_yearLabel, layoutFont(QStringLiteral("Arial Black"), 22), YearAnchor},
        {m_yearUnitLabel, smallSongFont(), YearUnitAnchor},
        {m_statusLabel, smallSongFont(), StatusAnchor},
    };
    // Each label takes its scaled font and its anchor scaled from the design layout.
    for (const auto &entry : labels) {
        entry.label->setLabelFont(scaledFont(entry.font, scale));
        entry.label->setAnchor(at(entry.anchor));
    }

    const QSize spinSize(scaledPixels(SpinArrows::DefaultWidth, scale),
                         scaledPixels(SpinArrows::DefaultHeight, scale));
    m_monthSpin->setGeometry(QRect(at(MonthSpinPosition), spinSize));
    m_yearSpin->setGeometry(QRect(at(YearSpinPosition), spinSize));
}

void TChnCalendar::layoutGrid()
{
    // The week column's width depends on showWeekNum, and the title row has a fixed design height;
    // both are scaled.
    const int weekColumn =
        m_style.showWeekNum ? GridLayout::WeekColumnShownWidth : GridLayout::WeekColumnHiddenWidth;
    m_grid->setGridLayout(GridLayout(m_grid->size(), scaledPixels(weekColumn, m_scale),
                                     scaledPixels(GridLayout::TitleRowHeight, m_scale)));
}

BackgroundSettings TChnCalendar::backgroundSettings() const
{
    // Collects every input the background image is rendered from.
    BackgroundSettings settings;
    settings.size = size();
    settings.devicePixelRatio = devicePixelRatioF();
    settings.gridRect = m_grid->geometry();
    settings.scale = m_scale;
    settings.showFrame = m_showFrame;
    settings.frameColor = m_colorShowFrame;
    settings.showBackYearMonth = m_showBackYearMonth;
    settings.year = m_dateTime.year();
    settings.month = m_dateTime.month();
    settings.yearColor = m_colorBackYear;
    settings.monthColor = m_colorBackMonth;
    settings.picture = m_picture;
    settings.center = m_center;
    settings.stretch = m_stretch;
    settings.alphaBlend = m_alphaBlend;
    return settings;
}

void TChnCalendar::rebuildBackground()
{
    // The control and the grid are repainted only when update returns true.
    if (m_background.update(backgroundSettings())) {
        update();
        m_grid->update();
    }
}

void TChnCalendar::repaintGrid()
{
    m_grid->update();
}

void TChnCalendar::paintEvent(QPaintEvent *)
{
    // Moved to a screen of another pixel ratio: render the background for it.
    if (m_background.image().devicePixelRatio() != devicePixelRatioF() &&
        m_background.update(backgroundSettings()))
        m_grid->update();
    QPainter painter(this);
    // The cached image is drawn at the origin; a change of pixel ratio was rendered again above
    // first.
    painter.drawImage(QPoint(0, 0), m_background.image());
}

void TChnCalendar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new size may change the scale and the places of the grid and status line, all of which
    // applyShowTitle recomputes.
    applyShowTitle();
}

void TChnCalendar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // Only the weekday titles use the widget font; the labels keep fonts of their own.
        m_style.font = scaledFont(font(), m_scale);
        repaintGrid();
    }
    QWidget::changeEvent(event);
}

void TChnCalendar::leaveEvent(QEvent *event)
{
    // Leaving the control ends the press, so a selection made afterwards is not reported as
    // OnDateClick.
    m_mousePressed = false;
    QWidget::leaveEvent(event);
}

void TChnCalendar::mousePressEvent(QMouseEvent *event)
{
    m_pressedOnControl = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TChnCalendar::mouseReleaseEvent(QMouseEvent *event)
{
    // OnClick needs a left press and a left release on the control, with the release inside its
    // rectangle.
    const bool click = m_pressedOnControl && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressedOnControl = false;
    if (click)
        emit OnClick();
    QWidget::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------------------
// Properties

QString TChnCalendar::statusText() const
{
    return m_month.statusText();
}
QWidget *TChnCalendar::gridWidget() const
{
    return m_grid;
}

QRect TChnCalendar::cellRect(int column, int row) const
{
    // Grid-layout rectangles are in grid coordinates; translating by the grid's position gives
    // control coordinates.
    return m_grid->gridLayout().cellRect(column, row).translated(m_grid->pos());
}

int TChnCalendar::currentColumn() const
{
    return m_grid->currentColumn();
}
int TChnCalendar::currentRow() const
{
    return m_grid->currentRow();
}

void TChnCalendar::setShowWeekNum(bool show)
{
    m_style.showWeekNum = show;
    // The week column's width changes with this, so the grid layout is rebuilt.
    layoutGrid();
}

void TChnCalendar::setShowWeekNumLine(bool show)
{
    m_style.showWeekNumLine = show;
    repaintGrid();
}

void TChnCalendar::setShowFrame(bool show)
{
    m_showFrame = show;
    rebuildBackground();
}

void TChnCalendar::setShowBackYearMonth(bool show)
{
    m_showBackYearMonth = show;
    rebuildBackground();
}

void TChnCalendar::setHideSelection(bool hide)
{
    m_hideSelection = hide;
    repaintGrid();
}

void TChnCalendar::setFontDate(const QFont &font)
{
    m_fontDate = font;
    m_style.fontDate = scaledFont(font, m_scale);
    repaintGrid();
}

void TChnCalendar::setFontCnDate(const QFont &font)
{
    m_fontCnDate = font;
    m_style.fontCnDate = scaledFont(font, m_scale);
    repaintGrid();
}

void TChnCalendar::setColorTitleWeekLine(const QColor &color)
{
    m_style.colorTitleWeekLine = color;
    repaintGrid();
}

void TChnCalendar::setColorTitleWeekEnd(const QColor &color)
{
    m_style.colorTitleWeekEnd = color;
    repaintGrid();
}

void TChnCalendar::setColorTitleWeek(const QColor &color)
{
    m_style.colorTitleWeek = color;
    repaintGrid();
}

void TChnCalendar::setColorSelectedStart(const QColor &color)
{
    m_style.colorSelectedStart = color;
    repaintGrid();
}

void TChnCalendar::setColorSelectedEnd(const QColor &color)
{
    m_style.colorSelectedEnd = color;
    repaintGrid();
}

void TChnCalendar::setColorSelectedFrame(const QColor &color)
{
    m_style.colorSelectedFrame = color;
    repaintGrid();
}

void TChnCalendar::setColorTitleConstellation(const QColor &color)
{
    m_style.colorTitleConstellation = color;
    repaintGrid();
}

void TChnCalendar::setColorTitleAnimalsYear(const QColor &color)
{
    m_style.colorTitleAnimalsYear = color;
    repaintGrid();
}

void TChnCalendar::setColorWeekNum(const QColor &color)
{
    m_style.colorWeekNum = color;
    // Hidden week numbers show nothing in this colour, so no repaint is needed then.
    if (m_style.showWeekNum)
        repaintGrid();
}

void TChnCalendar::setColorCnDate(const QColor &color)
{
    m_monthColors.cnDate = color;
    // Refilled because the month colours are stored in the cells.
    refillMonth();
}

void TChnCalendar::setColorDate(const QColor &color)
{
    m_monthColors.date = color;
    refillMonth();
}

void TChnCalendar::setColorHoliday(const QColor &color)
{
    m_monthColors.holiday = color;
    refillMonth();
}

void TChnCalendar::setColorLunarHolDay(const QColor &color)
{
    m_monthColors.lunarHoliday = color;
    refillMonth();
}

void TChnCalendar::setColorCnHolDay(const QColor &color)
{
    m_monthColors.cnHoliday = color;
    refillMonth();
}

void TChnCalendar::setColorShowFrame(const QColor &color)
{
    m_colorShowFrame = color;
    // The frame colour shows only while the frame does.
    if (m_showFrame)
        rebuildBackground();
}

void TChnCalendar::setColorBackYear(const QColor &color)
{
    m_colorBackYear = color;
    rebuildBackground();
}

void TChnCalendar::setColorBackMonth(const QColor &color)
{
    m_colorBackMonth = color;
    rebuildBackground();
}

QColor TChnCalendar::colorTitleToday() const
{
    return m_todayLabel->color();
}
void TChnCalendar::setColorTitleToday(const QColor &color)
{
    m_todayLabel->setColor(color);
}
QColor TChnCalendar::colorTitleMonth() const
{
    return m_monthLabel->color();
}
void TChnCalendar::setColorTitleMonth(const QColor &color)
{
    m_monthLabel->setColor(color);
}
QColor TChnCalendar::colorTitleYear() const
{
    return m_yearLabel->color();
}
void TChnCalendar::setColorTitleYear(const QColor &color)
{
    m_yearLabel->setColor(color);
}
QColor TChnCalendar::colorTitleSelected() const
{
    return m_statusLabel->color();
}
void TChnCalendar::setColorTitleSelected(const QColor &color)
{
    m_statusLabel->setColor(color);
}

void TChnCalendar::setBackGround(const QImage &picture)
{
    m_picture = picture;
    rebuildBackground();
}

void TChnCalendar::setCenter(bool center)
{
    m_center = center;
    rebuildBackground();
}

void TChnCalendar::setStretch(bool stretch)
{
    m_stretch = stretch;
    rebuildBackground();
}

void TChnCalendar::setTransparent(bool transparent)
{
    // Kept for the settings that carry it; nothing is drawn differently.
    m_transparent = transparent;
    rebuildBackground();
}

void TChnCalendar::setAlphaBlend(int alpha)
{
    // Out-of-range values are clamped: 300 becomes 255 and -5 becomes 0.
    m_alphaBlend = std::clamp(alpha, 0, 255);
    rebuildBackground();
}

void TChnCalendar::setOnDrawDateCell(DrawDateCellEvent handler)
{
    m_onDrawDateCell = std::move(handler);
    // Repainted so every cell is drawn with the new handler.
    repaintGrid();
}

void TChnCalendar::setOnDrawCnDateCell(DrawDateCellEvent handler)
{
    m_onDrawCnDateCell = std::move(handler);
    repaintGrid();
}

} // namespace qelvio::control
