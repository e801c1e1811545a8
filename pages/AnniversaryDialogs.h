#pragma once
// 纪念日与提醒: the list of anniversaries (title, the rule in words, the next
// occurrence with its weekday and the days to go, the age or 周年) with add, edit
// and delete, and the dialog that adds or edits one. Every change is saved at once
// through the anniversaries' document.
#include "store/AnniversaryRow.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class QTreeWidget;
namespace qelvio::notes {
class AnniversaryDocument;
struct AnniversaryEntry;
} // namespace qelvio::notes

namespace qelvio::pages {

// "2026-09-25 星期五" and "今天", "明天", "还有12天"; empty when there is none.
QString nextOccurrenceText(const qelvio::notes::AnniversaryEntry &entry, const QDate &today);

class AnniversaryEditDialog : public QDialog
{
    Q_OBJECT
  public:
    // A new anniversary on `day` (repeating by the lunar date), or the row given.
    AnniversaryEditDialog(const qelvio::store::AnniversaryRow &row, QWidget *parent = nullptr);
    static qelvio::store::AnniversaryRow newRow(const QDate &day);

    // What the fields say, on top of the row the dialog was given.
    qelvio::store::AnniversaryRow row() const;

    QLineEdit *titleField() const { return m_title; }
    QDateEdit *dateField() const { return m_date; }
    QComboBox *repeatField() const { return m_repeat; }
    QComboBox *reminderField() const { return m_reminder; }
    QTimeEdit *timeField() const { return m_time; }
    QPlainTextEdit *notesField() const { return m_notes; }

    void accept() override;

  private:
    void showLunarDate();

    qelvio::store::AnniversaryRow m_row;
    QLineEdit *m_title = nullptr;
    QDateEdit *m_date = nullptr;
    QComboBox *m_repeat = nullptr;
    QLabel *m_lunar = nullptr;
    QComboBox *m_reminder = nullptr;
    QTimeEdit *m_time = nullptr;
    QPlainTextEdit *m_notes = nullptr;
};

class AnniversaryListDialog : public QDialog
{
    Q_OBJECT
  public:
    AnniversaryListDialog(qelvio::notes::AnniversaryDocument &document, QWidget *parent = nullptr);

    // The day "next" counts from; today unless a test says otherwise.
    void setToday(const QDate &today);
    QTreeWidget *list() const { return m_list; }
    // Makes the row of that anniversary the current, selected one (a search found it).
    void selectAnniversary(qint64 id);

    // The commands of the buttons. Adding and editing open the edit dialog (modal);
    // `editor` lets a test fill it in before it runs.
    void addAnniversary(const QDate &day);
    void editSelected();
    void deleteSelected();
    std::function<void(AnniversaryEditDialog &)> editor;

  private:
    void fill();
    bool runEditor(AnniversaryEditDialog &dialog);
    qint64 selectedId() const;

    qelvio::notes::AnniversaryDocument &m_document;
    QDate m_today;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
};

// Opens the edit dialog for a new anniversary on `day` and saves it; true when saved.
bool addAnniversaryOn(qelvio::notes::AnniversaryDocument &document, const QDate &day, QWidget *parent,
                      const std::function<void(AnniversaryEditDialog &)> &editor = {});

} // namespace qelvio::pages
