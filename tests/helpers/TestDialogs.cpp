/*
 * Routes each dialog the program opens through callbacks a test sets. Every override calls its
 * on-member when one is set and otherwise forwards to the real Dialogs implementation. answers()
 * creates the single Answers object and installs it with setDialogs on its first call.
 */
#include "tests/helpers/TestDialogs.h"

using namespace qelvio::widgets;

namespace testdialogs {

QMessageBox::StandardButton Answers::message(QWidget *parent, const qelvio::widgets::Message &shown)
{
    // The callbacks receive less than the override does: the parent widget, and for other kinds
    // the folder or filter, are dropped, so a test answers only from what the question shows.
    return onMessage ? onMessage(shown) : Dialogs::message(parent, shown);
}

QColor Answers::colour(QWidget *parent, const QColor &initial)
{
    return onColour ? onColour(initial) : Dialogs::colour(parent, initial);
}

QString Answers::exportFile(QWidget *parent, const QString &folder, const QString &offeredName)
{
    return onExportFile ? onExportFile(offeredName) : Dialogs::exportFile(parent, folder, offeredName);
}

QString Answers::pictureFile(QWidget *parent, const QString &filter)
{
    return onPictureFile ? onPictureFile() : Dialogs::pictureFile(parent, filter);
}

QString Answers::holidayFile(QWidget *parent)
{
    return onHolidayFile ? onHolidayFile() : Dialogs::holidayFile(parent);
}

QString Answers::syncFolder(QWidget *parent, const QString &current)
{
    return onSyncFolder ? onSyncFolder(current) : Dialogs::syncFolder(parent, current);
}

QString Answers::calendarFile(QWidget *parent, const QString &offeredName)
{
    return onCalendarFile ? onCalendarFile(offeredName) : Dialogs::calendarFile(parent, offeredName);
}

Answers &answers()
{
    static Answers answers;
    // The initialiser runs only on the first call, so setDialogs is called once for the whole run
    // however many tests ask for answers().
    static const bool installed = [] {
        qelvio::widgets::setDialogs(&answers);
        return true;
    }();
    Q_UNUSED(installed);
    return answers;
}

} // namespace testdialogs
