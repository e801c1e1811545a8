#pragma once
// The program's dialogs answered by the test: each question goes to the function the
// test set for its kind; a kind without one shows the real dialog, as the program would.
// Installed for the whole test run on first use.
#include "widgets/Dialogs.h"

#include <functional>

namespace testdialogs {

struct Answers : qelvio::widgets::Dialogs
{
    std::function<QMessageBox::StandardButton(const qelvio::widgets::Message &)> onMessage;
    std::function<QColor(const QColor &initial)> onColour;
    std::function<QString(const QString &offeredName)> onExportFile;
    std::function<QString()> onPictureFile;
    std::function<QString()> onHolidayFile;
    std::function<QString(const QString &current)> onSyncFolder;
    std::function<QString(const QString &offeredName)> onCalendarFile;

  private:
    QMessageBox::StandardButton message(QWidget *parent, const qelvio::widgets::Message &message) override;
    QColor colour(QWidget *parent, const QColor &initial) override;
    QString exportFile(QWidget *parent, const QString &folder, const QString &offeredName) override;
    QString pictureFile(QWidget *parent, const QString &filter) override;
    QString holidayFile(QWidget *parent) override;
    QString syncFolder(QWidget *parent, const QString &current) override;
    QString calendarFile(QWidget *parent, const QString &offeredName) override;
};

// The answers in use; set a member, and clear it (= {}) when the test is done.
Answers &answers();

} // namespace testdialogs
