// TChnCalendar, the month-view date picker of Gregorian and lunar dates: the date
// navigator of the main window and the calendar page's large calendar. Above the
// grid it shows the month and year as clickable numbers with spin arrows and popup
// menus, in the grid the day numbers with their lunar lines, below it the lunar
// date of the selected day; the last three cells name the constellation, the
// stem-branch year and the zodiac year. Dates are whole days from 1 to 2100.
//
//     auto *navigator = new TChnCalendar(parent);        // shows today, 313 x 253
//     navigator->setDateTime(QDate(2024, 6, 1));
//     QObject::connect(navigator, &TChnCalendar::OnChange, page, &Page::reload);
#pragma once

#include "calendar/ChnCal.h"
#include "control/CalendarBackground.h"
#include "control/CalendarGridView.h"
#include "control/CalendarMonth.h"
#include "control/CellPainter.h"

#include <QDate>
#include <QImage>
#include <QSet>
#include <QWidget>

class QMenu;

namespace qelvio::control {

class SpinArrows;
class TitleLabel;

class TChnCalendar : public QWidget, private qelvio::control::CalendarGridHost
{
    Q_OBJECT
  public:
    // Fills the shown month again: after the holiday arrangements changed (an import), the
    // day cells' marks and colours are worked out anew.
    void refillMonth();
    static constexpr int DefaultWidth = 313;
    static constexpr int DefaultHeight = 253;

    explicit TChnCalendar(QWidget *parent = nullptr);
    ~TChnCalendar() override;

    // The selected date. Setting the date it already has does nothing; a date whose
    // year lies outside 1..2100 is ignored (the arrows show the kept date again).
    // Otherwise the month is refilled, the background rebuilt and OnChange fired.
    QDate dateTime() const { return m_dateTime; }
    void setDateTime(const QDate &date);
    // Days (1..31) of the month year-month whose day plan holds text, marked in their
    // cells while that month is shown; the owner gives them for each month shown.
    void setPlanDays(int year, int month, const QSet<int> &days);
    // Whether the shown month's day carries that mark.
    bool showsPlanMark(int day) const;
    // Today, as the "今天" label and the "今日" menu items do.
    void goToToday();

    // Lunar texts of the selected date ("四月", "廿五", "四月廿五"); writing only
    // stores the text.
    QString cnDate() const { return m_cnDate; }
    void setCnDate(const QString &text) { m_cnDate = text; }
    QString cnMonth() const { return m_cnMonth; }
    void setCnMonth(const QString &text) { m_cnMonth = text; }
    QString cnDay() const { return m_cnDay; }
    void setCnDay(const QString &text) { m_cnDay = text; }

    // Layout switches.
    bool showTitle() const { return m_showTitle; }
    void setShowTitle(bool show);
    bool showWeekNum() const { return m_style.showWeekNum; }
    void setShowWeekNum(bool show);
    bool showWeekNumLine() const { return m_style.showWeekNumLine; }
    void setShowWeekNumLine(bool show);
    bool showFrame() const { return m_showFrame; }
    void setShowFrame(bool show);
    bool showBackYearMonth() const { return m_showBackYearMonth; }
    void setShowBackYearMonth(bool show);
    bool hideSelection() const { return m_hideSelection; }
    void setHideSelection(bool hide);

    // Fonts of the day numbers and of the lunar lines, at the default size (a larger
    // control draws them magnified, see layoutScale).
    QFont fontDate() const { return m_fontDate; }
    void setFontDate(const QFont &font);
    QFont fontCnDate() const { return m_fontCnDate; }
    void setFontCnDate(const QFont &font);

    // Colours painted by the grid.
    QColor colorTitleWeekLine() const { return m_style.colorTitleWeekLine; }
    void setColorTitleWeekLine(const QColor &color);
    QColor colorTitleWeekEnd() const { return m_style.colorTitleWeekEnd; }
    void setColorTitleWeekEnd(const QColor &color);
    QColor colorTitleWeek() const { return m_style.colorTitleWeek; }
    void setColorTitleWeek(const QColor &color);
    QColor colorSelectedStart() const { return m_style.colorSelectedStart; }
    void setColorSelectedStart(const QColor &color);
    QColor colorSelectedEnd() const { return m_style.colorSelectedEnd; }
    void setColorSelectedEnd(const QColor &color);
    QColor colorSelectedFrame() const { return m_style.colorSelectedFrame; }
    void setColorSelectedFrame(const QColor &color);
    QColor colorWeekNum() const { return m_style.colorWeekNum; }
    void setColorWeekNum(const QColor &color);
    QColor colorTitleConstellation() const { return m_style.colorTitleConstellation; }
    void setColorTitleConstellation(const QColor &color);
    QColor colorTitleAnimalsYear() const { return m_style.colorTitleAnimalsYear; }
    void setColorTitleAnimalsYear(const QColor &color);

    // Colours stored in the cell records: a change refills the shown month.
    QColor colorCnDate() const { return m_monthColors.cnDate; }
    void setColorCnDate(const QColor &color);
    QColor colorDate() const { return m_monthColors.date; }
    void setColorDate(const QColor &color);
    QColor colorHoliday() const { return m_monthColors.holiday; }
    void setColorHoliday(const QColor &color);
    QColor colorLunarHolDay() const { return m_monthColors.lunarHoliday; }
    void setColorLunarHolDay(const QColor &color);
    QColor colorCnHolDay() const { return m_monthColors.cnHoliday; }
    void setColorCnHolDay(const QColor &color);

    // Colours of the background: a change rebuilds it.
    QColor colorShowFrame() const { return m_colorShowFrame; }
    void setColorShowFrame(const QColor &color);
    QColor colorBackYear() const { return m_colorBackYear; }
    void setColorBackYear(const QColor &color);
    QColor colorBackMonth() const { return m_colorBackMonth; }
    void setColorBackMonth(const QColor &color);

    // Colours of the labels.
    QColor colorTitleToday() const;
    void setColorTitleToday(const QColor &color);
    QColor colorTitleMonth() const;
    void setColorTitleMonth(const QColor &color);
    QColor colorTitleYear() const;
    void setColorTitleYear(const QColor &color);
    QColor colorTitleSelected() const;
    void setColorTitleSelected(const QColor &color);

    // The background picture, copied in; a null image removes it. Placed at its own
    // size at the top left, centred (Center), or fitted (Stretch), and blended in
    // at AlphaBlend mod 100 percent, leaving out the colour of its top-left pixel.
    QImage backGround() const { return m_picture; }
    void setBackGround(const QImage &picture);
    bool center() const { return m_center; }
    void setCenter(bool center);
    bool stretch() const { return m_stretch; }
    void setStretch(bool stretch);
    bool transparent() const { return m_transparent; }
    void setTransparent(bool transparent);
    int alphaBlend() const { return m_alphaBlend; }
    void setAlphaBlend(int alpha); // 0..255

    // OnDrawDateCell and OnDrawCnDateCell (see DrawDateCellEvent); an empty function
    // removes the handler.
    void setOnDrawDateCell(qelvio::control::DrawDateCellEvent handler);
    void setOnDrawCnDateCell(qelvio::control::DrawDateCellEvent handler);

    // The control is laid out for 313 x 253 pixels. Larger, it keeps that design
    // magnified by this factor (the smaller of the width and height ratios, at
    // least 1): title, fonts, margins and the grid's title row grow with it, and
    // the grid takes all the room left.
    qreal layoutScale() const { return m_scale; }

    // The anniversaries' titles by day: days of the shown month get the mark and the
    // tooltip, now and after each change of month (the owner gives them anew on OnChange).
    void setAnniversaries(const std::map<QDate, QStringList> &titles);
    // Offers 添加纪念日… in a day's context menu (addAnniversaryRequested).
    void setOffersAnniversaries(bool offers) { m_offersAnniversaries = offers; }

    // What the control shows, for the pages and for tests.
    const TcnDateInf &cellInfo(int index) const { return m_month.cell(index); }
    QString weekNumberText(int row) const { return m_month.weekNumberText(row); }
    QString statusText() const;
    QWidget *gridWidget() const;
    // A grid cell's rectangle in control coordinates, and the grid's current cell.
    QRect cellRect(int column, int row) const;
    int currentColumn() const;
    int currentRow() const;
    QMenu *monthMenu() const { return m_monthMenu; }
    QMenu *yearMenu() const { return m_yearMenu; }
    SpinArrows *monthSpin() const { return m_monthSpin; }
    SpinArrows *yearSpin() const { return m_yearSpin; }
    const QImage &backgroundImage() const { return m_background.image(); }

  signals:
    // After every successful change of the date, once the month is refilled.
    void OnChange();
    // 添加纪念日… was chosen in the context menu of `day`.
    void addAnniversaryRequested(const QDate &day);
    // A click on the grid's current cell.
    void OnDateSelect();
    // A day chosen in the grid while the mouse-pressed flag is set (the mouse went
    // down in the grid and has not left the control since).
    void OnDateClick();
    // A click on the control outside its grid and labels.
    void OnClick();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    // Grid host.
    const QImage &gridBackground() const override { return m_background.image(); }
    const qelvio::control::CalendarMonth &gridMonth() const override { return m_month; }
    const qelvio::control::CellPaintStyle &gridStyle() const override { return m_style; }
    qelvio::control::CellPaintEvents gridEvents() override;
    bool gridHideSelection() const override { return m_hideSelection; }
    bool gridSelectCell(int column, int row) override;
    void gridMouseDown() override { m_mousePressed = true; }
    void gridClick(int column, int row) override;
    bool gridKeyPress(int key, Qt::KeyboardModifiers modifiers) override;
    bool gridCellHasPlan(int cell) const override;

    void createLabels();
    void createMenus();
    // The menu of a day cell under `position` (grid coordinates); false off the days.
    bool offerAnniversaryMenu(const QPoint &position);
    void applyShowTitle();
    void applyScale();
    void layoutGrid();
    void fillShownMonth();
    void rebuildBackground();
    void repaintGrid();
    void showDateOnSpins();
    void monthSpinClicked();
    void yearSpinClicked();
    // (year, month, day), stepping the day back until the date exists; false when no
    // day down to 1 forms a date.
    bool setDateStepping(int year, int month, int day);
    void setMonthFromMenu(int month);
    void setYearFromMenu(int year);
    void moveByKey(const QDate &target);
    qelvio::control::BackgroundSettings backgroundSettings() const;

    QDate m_dateTime;
    QString m_cnDate;
    QString m_cnMonth;
    QString m_cnDay;
    bool m_showTitle = false;
    bool m_showFrame = true;
    bool m_showBackYearMonth = true;
    bool m_hideSelection = false;
    // setPlanDays: the month they belong to (year * 100 + month) and the days.
    int m_planMonth = 0;
    QSet<int> m_planDays;
    QColor m_colorShowFrame;
    QColor m_colorBackYear;
    QColor m_colorBackMonth;
    QImage m_picture;
    QFont m_fontDate;
    QFont m_fontCnDate;
    qreal m_scale = 0; // none applied yet
    bool m_center = false;
    bool m_stretch = false;
    bool m_transparent = false;
    int m_alphaBlend = 50;

    qelvio::control::CellPaintStyle m_style;
    qelvio::control::MonthColors m_monthColors;
    qelvio::control::CalendarMonth m_month;
    qelvio::control::CalendarBackground m_background;
    qelvio::calendar::TChnCal m_info;
    qelvio::control::DrawDateCellEvent m_onDrawDateCell;
    qelvio::control::DrawDateCellEvent m_onDrawCnDateCell;

    qelvio::control::CalendarGridView *m_grid = nullptr;
    TitleLabel *m_todayLabel = nullptr;
    TitleLabel *m_monthLabel = nullptr;
    TitleLabel *m_monthUnitLabel = nullptr;
    TitleLabel *m_yearLabel = nullptr;
    TitleLabel *m_yearUnitLabel = nullptr;
    TitleLabel *m_statusLabel = nullptr;
    SpinArrows *m_monthSpin = nullptr;
    SpinArrows *m_yearSpin = nullptr;
    QMenu *m_monthMenu = nullptr;
    QMenu *m_yearMenu = nullptr;
    std::map<QDate, QStringList> m_anniversaries;
    bool m_offersAnniversaries = false;

    bool m_mousePressed = false;
    bool m_selecting = false;
    bool m_pressedOnControl = false;
};

} // namespace qelvio::control
