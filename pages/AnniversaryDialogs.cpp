/*
 * Builds the anniversary list dialog and the dialog that adds or edits one anniversary, both
 * working on an AnniversaryDocument. The edit dialog reads its fields into a calendar::Anniversary
 * rule laid over the row it was given, then turns that rule back into a row through
 * AnniversaryDocument. The list orders entries by their next occurrence counted from m_today. It
 * refills itself whenever the document reports a change and keeps the selected row by its id.
 * Adding and editing go through the `editor` hook when it is set, instead of a modal exec, and
 * only an accepted dialog is saved.
 */
#include "pages/AnniversaryDialogs.h"

#include "calendar/Anniversary.h"
#include "calendar/ChnCal.h"
#include "calendar/CivilDate.h"
#include "notes/AnniversaryDocument.h"
#include "notes/CivilDates.h"
#include "widgets/MessageBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace qelvio::pages {

using namespace qelvio::notes;
using namespace qelvio::store;
namespace calendar = qelvio::calendar;

namespace {

// Each list item carries its anniversary id under this role in column 0. selectedId and
// selectAnniversary read it back.
constexpr int IdRole = Qt::UserRole;

QString weekdayText(const QDate &day)
{
    // QDate numbers the weekdays 1 (Monday) to 7 (Sunday). The modulo turns Sunday into 0 and
    // leaves Monday to Saturday as 1 to 6.
    return QStringLiteral("星期") + QString::fromUtf8(calendar::weekdayName(day.dayOfWeek() % 7));
}

// Converts today to a CivilDate, asks the calendar for the rule's next occurrence and converts
// that back. It returns false, leaving `next` untouched, when the rule has no next occurrence.
bool nextOf(const AnniversaryEntry &entry, const QDate &today, QDate &next)
{
    calendar::CivilDate day;
    if (!calendar::nextOccurrence(entry.rule, notes::civilDate(today), day))
        return false;
    next = notes::hostDate(day);
    return true;
}

} // namespace

QString nextOccurrenceText(const AnniversaryEntry &entry, const QDate &today)
{
    QDate next;
    if (!nextOf(entry, today, next))
        return {};
    // For example, today 2026-09-23 and next 2026-09-25 give 2 days and "还有2天". Zero gives "今天"
    // and one gives "明天".
    const qint64 days = today.daysTo(next);
    const QString ahead = days == 0   ? QStringLiteral("今天")
                          : days == 1 ? QStringLiteral("明天")
                                      : QStringLiteral("还有%1天").arg(days);
    return QStringLiteral("%1 %2，%3")
        .arg(next.toString(QStringLiteral("yyyy-MM-dd")), weekdayText(next), ahead);
}

// ---------------------------------------------------------------------------
// Adding and editing one

AnniversaryRow AnniversaryEditDialog::newRow(const QDate &day)
{
    AnniversaryRow row;
    // A new anniversary repeats by the lunar date of `day` and reminds on the day itself. Its
    // title, notes and remind minute keep the row's defaults.
    row.repeat = int(calendar::Repeat::Lunar);
    row.year = day.year();
    row.month = day.month();
    row.day = day.day();
    row.remindDays = 0;
    return row;
}

AnniversaryEditDialog::AnniversaryEditDialog(const AnniversaryRow &row, QWidget *parent)
    : QDialog(parent), m_row(row)
{
    setObjectName(QStringLiteral("AnniversaryEditDialog"));
    // A row with id 0 has not been stored yet, so the title says "add" rather than "edit".
    setWindowTitle(row.id ? QStringLiteral("编辑纪念日") : QStringLiteral("添加纪念日"));
    auto *form = new QFormLayout;

    m_title = new QLineEdit(row.title, this);
    m_title->setObjectName(QStringLiteral("edtTitle"));
    m_title->setAccessibleName(QStringLiteral("标题"));
    m_title->setPlaceholderText(QStringLiteral("如：妈妈生日"));
    form->addRow(QStringLiteral("标题："), m_title);

    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("dtpDate"));
    m_date->setAccessibleName(QStringLiteral("日期"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setDateRange(QDate(1583, 1, 1), QDate(2100, 12, 31));
    const QDate date(row.year, row.month, row.day);
    // A row whose year, month and day do not form a valid date opens on today instead.
    m_date->setDate(date.isValid() ? date : QDate::currentDate());
    m_lunar = new QLabel(this);
    m_lunar->setObjectName(QStringLiteral("lblLunar"));
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(m_date);
    dateRow->addWidget(m_lunar, 1);
    form->addRow(QStringLiteral("日期："), dateRow);

    m_repeat = new QComboBox(this);
    m_repeat->setObjectName(QStringLiteral("cbbRepeat"));
    // Item order follows calendar::Repeat.
    m_repeat->addItems(
        {QStringLiteral("每年按农历"), QStringLiteral("每年按公历"), QStringLiteral("仅一次")});
    // The combo index is the Repeat value, so an out-of-range stored value is clamped to 0..2.
    m_repeat->setCurrentIndex(qBound(0, row.repeat, 2));
    m_repeat->setAccessibleName(QStringLiteral("重复"));
    form->addRow(QStringLiteral("重复："), m_repeat);

    m_reminder = new QComboBox(this);
    m_reminder->setObjectName(QStringLiteral("cbbReminder"));
    // Item data equals remindDays: -1 means no reminder, 0 means the day itself, and
    // 1..kMaxRemindDaysBefore means that many days before.
    m_reminder->addItem(QStringLiteral("不提醒"), -1);
    m_reminder->addItem(QStringLiteral("当天"), 0);
    for (int days = 1; days <= calendar::kMaxRemindDaysBefore; ++days)
        m_reminder->addItem(QStringLiteral("提前%1天").arg(days), days);
    // findData gives -1 for a stored value with no item, and qMax turns that into index 0, "不提醒".
    m_reminder->setCurrentIndex(qMax(0, m_reminder->findData(row.remindDays)));
    m_reminder->setAccessibleName(QStringLiteral("提醒"));
    // remindMinute counts minutes from midnight; for example, 570 becomes 09:30.
    m_time = new QTimeEdit(QTime(row.remindMinute / 60, row.remindMinute % 60), this);
    m_time->setObjectName(QStringLiteral("dtpTime"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_time->setAccessibleName(QStringLiteral("提醒时间"));
    auto *reminderRow = new QHBoxLayout;
    reminderRow->addWidget(m_reminder);
    reminderRow->addWidget(m_time);
    reminderRow->addStretch(1);
    form->addRow(QStringLiteral("提醒："), reminderRow);

    m_notes = new QPlainTextEdit(row.notes, this);
    m_notes->setObjectName(QStringLiteral("memNotes"));
    m_notes->setAccessibleName(QStringLiteral("备注"));
    m_notes->setTabChangesFocus(true);
    // Four text lines plus 12 pixels for the frame and margins.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 4 + 12);
    form->addRow(QStringLiteral("备注："), m_notes);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Shared by every field that affects the display. It refreshes the lunar label and enables the
    // time only when some reminder is chosen. It is called once more below so the initial state
    // matches the row.
    const auto update = [this] {
        showLunarDate();
        m_time->setEnabled(m_reminder->currentData().toInt() >= 0);
    };
    connect(m_date, &QDateEdit::dateChanged, this, update);
    connect(m_repeat, &QComboBox::currentIndexChanged, this, update);
    connect(m_reminder, &QComboBox::currentIndexChanged, this, update);
    update();
}

void AnniversaryEditDialog::showLunarDate()
{
    // A lunar repeat keeps the lunar date of the day chosen: it is shown beside it.
    const QDate day = m_date->date();
    // Builds a throwaway lunar rule from the chosen day, whatever repeat is selected. If
    // setLunarFromDate fails the label is cleared. Otherwise the rule text is shown with its "每年"
    // removed.
    calendar::Anniversary rule;
    rule.repeat = calendar::Repeat::Lunar;
    rule.date = notes::civilDate(day);
    m_lunar->setText(
        calendar::setLunarFromDate(rule)
            ? QString::fromStdString(calendar::ruleText(rule)).replace(QStringLiteral("每年"), QString())
            : QString());
}

AnniversaryRow AnniversaryEditDialog::row() const
{
    // Starts from the rule of the row the dialog was given, so fields the dialog does not show
    // survive the edit.
    calendar::Anniversary rule = AnniversaryDocument::ruleOf(m_row);
    rule.title = m_title->text().trimmed().toStdString();
    // Relies on the combo items following calendar::Repeat, as noted where they are added.
    rule.repeat = calendar::Repeat(m_repeat->currentIndex());
    const QDate day = m_date->date();
    rule.date = notes::civilDate(day);
    // The lunar fields are cleared first and filled again only for a lunar repeat. A rule switched
    // to solar or one-off therefore keeps no stale lunar date.
    rule.lunarMonth = rule.lunarDay = 0;
    rule.lunarLeap = false;
    if (rule.repeat == calendar::Repeat::Lunar)
        calendar::setLunarFromDate(rule);
    rule.remindDaysBefore = m_reminder->currentData().toInt();
    // Stored as minutes since midnight; for example, 08:30 becomes 510.
    rule.remindMinute = m_time->time().hour() * 60 + m_time->time().minute();
    // rowOf merges the rule into m_row, carrying over what the rule does not hold, such as the id.
    // The notes are not part of the rule, so they are set on the result afterwards.
    AnniversaryRow row = AnniversaryDocument::rowOf(rule, m_row);
    row.notes = m_notes->toPlainText();
    return row;
}

void AnniversaryEditDialog::accept()
{
    // A blank or whitespace-only title keeps the dialog open, shows an error and puts the cursor
    // back in the title.
    if (m_title->text().trimmed().isEmpty()) {
        qelvio::widgets::showError(this, QStringLiteral("请填写纪念日的标题。"));
        m_title->setFocus();
        return;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------------------
// The list

AnniversaryListDialog::AnniversaryListDialog(AnniversaryDocument &document, QWidget *parent)
    : QDialog(parent), m_document(document), m_today(QDate::currentDate())
{
    setObjectName(QStringLiteral("AnniversaryListDialog"));
    setWindowTitle(QStringLiteral("纪念日与提醒"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvAnniversaries"));
    m_list->setAccessibleName(QStringLiteral("纪念日"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("标题"), QStringLiteral("规则"), QStringLiteral("下一次"),
                             QStringLiteral("年数"), QStringLiteral("提醒")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(true);
    m_list->setMinimumSize(640, 300);

    auto *add = new QPushButton(QStringLiteral("添加…"), this);
    add->setObjectName(QStringLiteral("btnAdd"));
    add->setAccessibleName(QStringLiteral("添加"));
    m_edit = new QPushButton(QStringLiteral("编辑…"), this);
    m_edit->setObjectName(QStringLiteral("btnEdit"));
    m_edit->setAccessibleName(QStringLiteral("编辑"));
    m_delete = new QPushButton(QStringLiteral("删除"), this);
    m_delete->setObjectName(QStringLiteral("btnDelete"));
    m_delete->setAccessibleName(QStringLiteral("删除"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAccessibleName(QStringLiteral("关闭"));
    // A new anniversary from the list starts on the dialog's own today, which setToday can move.
    connect(add, &QPushButton::clicked, this, [this] { addAnniversary(m_today); });
    connect(m_edit, &QPushButton::clicked, this, &AnniversaryListDialog::editSelected);
    connect(m_delete, &QPushButton::clicked, this, &AnniversaryListDialog::deleteSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &AnniversaryListDialog::editSelected);
    // Edit and Delete work only on a selected row, so they follow the selection.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        m_edit->setEnabled(selectedId() != 0);
        m_delete->setEnabled(selectedId() != 0);
    });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    // Every save or removal through the document refills the list, including those made by this
    // dialog's own buttons.
    connect(&m_document, &AnniversaryDocument::changed, this, &AnniversaryListDialog::fill);
    fill();
}

void AnniversaryListDialog::setToday(const QDate &today)
{
    // Refills at once, because the next-occurrence order, texts and ages all depend on the day
    // counted from.
    m_today = today;
    fill();
}

void AnniversaryListDialog::fill()
{
    // Taken before clear(), which drops every item. The same id is made current again as the rows
    // are rebuilt.
    const qint64 selected = selectedId();
    m_list->clear();
    // The next to come first; past one-off days at the end.
    std::vector<std::pair<QDate, const AnniversaryEntry *>> order;
    for (const AnniversaryEntry &entry : m_document.entries()) {
        QDate next;
        // An entry with no next occurrence, such as a past one-off day, gets 9999-12-31 so it
        // sorts last. stable_sort keeps document order among entries that share a date.
        if (!nextOf(entry, m_today, next))
            next = QDate(9999, 12, 31);
        order.emplace_back(next, &entry);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[next, entry] : order) {
        const calendar::CivilDate day = notes::civilDate(next);
        // The remind minute is formatted through QTime from midnight. For example, remindDays 3
        // with minute 510 reads "提前3天 08:30", and remindDays 0 with the same minute reads "当天
        // 08:30".
        const QString reminder =
            entry->row.remindDays < 0 ? QStringLiteral("不提醒")
            : entry->row.remindDays == 0
                ? QStringLiteral("当天 %1").arg(
                      QTime(0, 0).addSecs(entry->row.remindMinute * 60).toString(QStringLiteral("HH:mm")))
                : QStringLiteral("提前%1天 %2")
                      .arg(entry->row.remindDays)
                      .arg(QTime(0, 0)
                               .addSecs(entry->row.remindMinute * 60)
                               .toString(QStringLiteral("HH:mm")));
        auto *item = new QTreeWidgetItem(
            m_list,
            {entry->row.title, QString::fromStdString(calendar::ruleText(entry->rule)),
             nextOccurrenceText(*entry, m_today),
             next.year() == 9999 ? QString() : QString::fromStdString(calendar::ageText(entry->rule, day)),
             reminder});
        item->setData(0, IdRole, entry->row.id);
        if (entry->row.id == selected)
            m_list->setCurrentItem(item);
    }
    // Recomputed after the rebuild, since the previously selected anniversary may be gone.
    m_edit->setEnabled(selectedId() != 0);
    m_delete->setEnabled(selectedId() != 0);
}

void AnniversaryListDialog::selectAnniversary(qint64 id)
{
    // Linear search over the top-level rows. An id with no row changes nothing.
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = m_list->topLevelItem(row);
        if (item->data(0, IdRole).toLongLong() == id) {
            m_list->setCurrentItem(item);
            item->setSelected(true);
            m_list->scrollToItem(item);
            return;
        }
    }
}

qint64 AnniversaryListDialog::selectedId() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    // Zero when there is no current item, or when the current item is not selected; a tree can
    // have a current item with nothing selected.
    return item && item->isSelected() ? item->data(0, IdRole).toLongLong() : 0;
}

bool AnniversaryListDialog::runEditor(AnniversaryEditDialog &dialog)
{
    // With a hook set, the dialog is never exec'd. The hook must itself accept or reject the
    // dialog for result() to read Accepted.
    if (editor) {
        editor(dialog);
        return dialog.result() == QDialog::Accepted;
    }
    return dialog.exec() == QDialog::Accepted;
}

void AnniversaryListDialog::addAnniversary(const QDate &day)
{
    // Goes through the same free function the rest of the program uses, passing this dialog's test
    // hook along.
    addAnniversaryOn(m_document, day, this, editor);
}

void AnniversaryListDialog::editSelected()
{
    // Looks the entry up again by id. When the document has no entry for it, nothing happens.
    const AnniversaryEntry *entry = m_document.find(selectedId());
    if (!entry)
        return;
    AnniversaryEditDialog dialog(entry->row, this);
    // The edited row is saved with the current time. The document's change signal then refills the
    // list.
    if (runEditor(dialog))
        m_document.save(dialog.row(), QDateTime::currentDateTime());
}

void AnniversaryListDialog::deleteSelected()
{
    const AnniversaryEntry *entry = m_document.find(selectedId());
    if (!entry)
        return;
    // Removed only after the user answers yes to the confirmation.
    if (qelvio::widgets::askYesNo(this, QStringLiteral("删除纪念日“%1”吗？").arg(entry->row.title)))
        m_document.remove(entry->row.id);
}

bool addAnniversaryOn(AnniversaryDocument &document, const QDate &day, QWidget *parent,
                      const std::function<void(AnniversaryEditDialog &)> &editor)
{
    // The dialog is seeded with newRow, so a new anniversary repeats by the lunar date and reminds
    // on the day.
    AnniversaryEditDialog dialog(AnniversaryEditDialog::newRow(day), parent);
    bool accepted = false;
    if (editor) {
        editor(dialog);
        accepted = dialog.result() == QDialog::Accepted;
    } else {
        accepted = dialog.exec() == QDialog::Accepted;
    }
    // Saves only when the dialog was accepted. The result is then whatever the document's save
    // returns.
    return accepted && document.save(dialog.row(), QDateTime::currentDateTime());
}

} // namespace qelvio::pages
