#pragma once
// Every question the program asks in a dialog goes through one object: the real
// dialogs by default. Tests (and the real program run by tests) install answers of
// their own with setDialogs and see each question without a modal window.
#include <QColor>
#include <QMessageBox>
#include <QString>

class QWidget;

namespace qelvio::widgets {

struct Message
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

class Dialogs
{
  public:
    virtual ~Dialogs() = default;

    // A message box, modal; the button pressed. Esc and the window manager's close
    // count as the box's escape button.
    virtual QMessageBox::StandardButton message(QWidget *parent, const Message &message);
    // The colour dialog (ColorDialog1), the full one with the custom colours open; an
    // invalid colour when cancelled.
    virtual QColor colour(QWidget *parent, const QColor &initial);
    // The save dialog of the text export (svdNoteToTxt), opened in `folder` with
    // `offeredName`; the chosen file, or empty when cancelled.
    virtual QString exportFile(QWidget *parent, const QString &folder, const QString &offeredName);
    // The open dialog for a background picture; the chosen file, or empty.
    virtual QString pictureFile(QWidget *parent, const QString &filter);
    // The open dialog for a file of holiday arrangements (JSON or TSV); the chosen file,
    // or empty.
    virtual QString holidayFile(QWidget *parent);
    // The folder chooser of the sync folder, opened at `current`; the chosen folder,
    // or empty when cancelled.
    virtual QString syncFolder(QWidget *parent, const QString &current);
    // The save dialog of the iCalendar export, offering `offeredName`; the chosen
    // file, or empty.
    virtual QString calendarFile(QWidget *parent, const QString &offeredName);
};

// The dialogs in use.
Dialogs &dialogs();
// Puts `dialogs` (not owned) in place of the real ones; nullptr puts the real ones back.
void setDialogs(Dialogs *dialogs);

} // namespace qelvio::widgets
