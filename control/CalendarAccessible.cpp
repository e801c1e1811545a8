/*
 * Exposes the calendar grid to Qt accessibility as a six-week by seven-day table. The factory
 * function wraps a CalendarGridView in a GridAccessible. It creates cell interfaces lazily,
 * registers them with QAccessible and deletes them with itself. Each cell reads the grid's month
 * record: its name combines the spoken date, festivals and solar term, and the official
 * arrangement. Table indices are 0-based, while the view's rows and columns are 1-based with row 0
 * holding the weekday titles, so the code adds or removes one when it crosses between the two.
 */
#include "control/CalendarAccessible.h"

#include "calendar/ChnCal.h"
#include "calendar/OfficialHolidays.h"
#include "control/CalendarGridView.h"
#include "control/CalendarMonth.h"
#include "control/SpokenDate.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <array>

namespace qelvio::control {

using namespace qelvio::calendar;

namespace {

constexpr int Weeks = 6;
constexpr int Days = 7;

class GridAccessible;

// One day of the grid: grid row 1..6, column 1..7 (row 0 holds the weekday titles).
class CellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
  public:
    // `week` is 0..5 and `day` 0..6, as table indices. The table outlives its cells because its
    // destructor deletes them.
    CellAccessible(GridAccessible *table, int week, int day) : m_table(table), m_week(week), m_day(day) {}

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this)
                                                       : nullptr;
    }

    bool isSelected() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    // Reports 0-based indices, while the view's own row and column are one higher.
    int columnIndex() const override { return m_day; }
    int rowIndex() const override { return m_week; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override;

  private:
    // The month record's index of this cell, 1..42.
    int monthIndex() const { return m_week * Days + m_day + 1; }

    GridAccessible *m_table;
    int m_week;
    int m_day;
};

class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
  public:
    explicit GridAccessible(CalendarGridView *grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    // Cells were registered with QAccessible, so they are deleted by id; ids never handed out stay
    // 0 and are skipped.
    ~GridAccessible() override
    {
        for (QAccessible::Id id : m_cellIds)
            if (id != 0)
                QAccessible::deleteAccessibleInterface(id);
    }

    CalendarGridView *grid() const { return static_cast<CalendarGridView *>(widget()); }
    const CalendarMonth &month() const { return grid()->month(); }

    int childCount() const override { return Weeks * Days; }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= Weeks * Days)
            return nullptr;
        // Cells are created on first request and cached by id. The const_cast is needed because
        // child() is const while the cell keeps a non-const table pointer.
        QAccessible::Id &id = m_cellIds[size_t(index)];
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(
                new CellAccessible(const_cast<GridAccessible *>(this), index / Days, index % Days));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < Weeks * Days; ++i)
            if (m_cellIds[size_t(i)] != 0 && QAccessible::accessibleInterface(m_cellIds[size_t(i)]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        int column = 0;
        int row = 0;
        const QPoint point = grid()->mapFromGlobal(QPoint(x, y));
        // The view's title row 0 and anything outside columns 1..7 have no cell. View row 3,
        // column 5 maps to child 2*7+4 = 18.
        if (!grid()->gridLayout().cellAt(point, column, row) || row < 1 || column < 1 || column > Days)
            return nullptr;
        return child((row - 1) * Days + column - 1);
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        if (row < 0 || row >= Weeks || column < 0 || column >= Days)
            return nullptr;
        return child(row * Days + column);
    }
    int selectedCellCount() const override { return selectedCells().size(); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        // At most one cell is ever selected: the view's current cell, and only while the selection
        // is shown.
        if (grid()->selectionShown() && grid()->currentRow() >= 1 && grid()->currentColumn() >= 1 &&
            grid()->currentColumn() <= Days)
            cells << cellAt(grid()->currentRow() - 1, grid()->currentColumn() - 1);
        return cells;
    }
    QString columnDescription(int column) const override
    {
        static const char *const names[] = {"星期日", "星期一", "星期二", "星期三",
                                            "星期四", "星期五", "星期六"};
        return column >= 0 && column < Days ? QString::fromUtf8(names[column]) : QString();
    }
    QString rowDescription(int row) const override { return QStringLiteral("第%1周").arg(row + 1); }
    int columnCount() const override { return Days; }
    int rowCount() const override { return Weeks; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

  private:
    // Zero marks a cell not yet created.
    mutable std::array<QAccessible::Id, Weeks * Days> m_cellIds{};
};

bool CellAccessible::isValid() const
{
    return m_table && m_table->isValid();
}

QAccessibleInterface *CellAccessible::parent() const
{
    return m_table;
}

QAccessibleInterface *CellAccessible::table() const
{
    return m_table;
}

QString CellAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name)
        return {};
    // Invalid month cells have no name.
    const TcnDateInf &cell = m_table->month().cell(monthIndex());
    if (!cell.valid)
        return {};
    // The last cells hold the selected date's constellation and year names, not days.
    if (monthIndex() >= CalendarMonth::ConstellationCell)
        return cell.dayText;
    const QDate shown = m_table->month().date();
    // The cell's day is taken as a day of the shown month, so the date is built from the shown
    // year and month.
    const QDate date(shown.year(), shown.month(), cell.day);
    QString name = spokenDate(date, true);
    TChnCal info;
    if (info.ComputeDayInfo(date.year(), date.month(), date.day())) {
        // Festivals are appended in a fixed order: Chinese holiday, other holiday, then solar
        // term, each only when present.
        for (const std::string *festival : {&info.CnHoliday, &info.Holiday, &info.SolarTerm})
            if (!festival->empty())
                name += u' ' + QString::fromStdString(*festival);
    }
    switch (officialArrangement({date.year(), date.month(), date.day()}).kind) {
    case Arrangement::DayOff:
        name += QStringLiteral(" 放假");
        break;
    case Arrangement::WorkDay:
        name += QStringLiteral(" 调休上班");
        break;
    case Arrangement::None:
        break;
    }
    return name;
}

QRect CellAccessible::rect() const
{
    CalendarGridView *grid = m_table->grid();
    // cellRect takes column then row in the view's 1-based coordinates. The result is mapped to
    // global coordinates because assistive tools work in screen coordinates.
    const QRect cell = grid->gridLayout().cellRect(m_day + 1, m_week + 1);
    return QRect(grid->mapToGlobal(cell.topLeft()), cell.size());
}

bool CellAccessible::isSelected() const
{
    const CalendarGridView *grid = m_table->grid();
    return grid->selectionShown() && grid->currentRow() == m_week + 1 && grid->currentColumn() == m_day + 1;
}

QAccessible::State CellAccessible::state() const
{
    QAccessible::State state;
    // Only valid day cells before the constellation cells can be selected.
    state.selectable =
        m_table->month().cell(monthIndex()).valid && monthIndex() < CalendarMonth::ConstellationCell;
    state.selected = isSelected();
    return state;
}

} // namespace

QAccessibleInterface *calendarGridAccessible(const QString &className, QObject *object)
{
    auto *grid = qobject_cast<CalendarGridView *>(object);
    // The class name must match exactly, so a subclass that reports its own class name gets no
    // interface from here.
    if (!grid || className != QLatin1String(CalendarGridView::staticMetaObject.className()))
        return nullptr;
    return new GridAccessible(grid);
}

} // namespace qelvio::control
