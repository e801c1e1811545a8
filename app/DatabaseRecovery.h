// The way back from a damaged note database without a terminal: the banner over the page
// area when the database could not be opened (the notes stay read-only, and the newest sound
// daily copy is offered), and the question after the daily check found the file damaged.
// Restoring moves the damaged file aside (never deletes it), puts the copy in its place and
// ends the program, which must be started again.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;
namespace qelvio::store {
class TDM;
} // namespace qelvio::store
namespace qelvio::support {
class DataFolder;
} // namespace qelvio::support

namespace qelvio::app {

class DatabaseRecovery : public QObject
{
    Q_OBJECT
  public:
    // `window` is the parent of the questions asked.
    DatabaseRecovery(qelvio::store::TDM &database, const qelvio::support::DataFolder &dataFolder,
                     QWidget *window);

    // When the database is not open: the banner (and the restore button, when there is a sound
    // copy) over `pageArea`. Nothing otherwise.
    void showBannerIfClosed(QWidget *pageArea);
    // Places the banner at the top of the page area of the given width.
    void layout(int pageAreaWidth);

    // The daily check found the file damaged: says so and offers the newest sound copy.
    // `beforeAsking` runs first, while the notes can still be written.
    void reportDamaged(const QString &reason, const std::function<void()> &beforeAsking);

  signals:
    // A copy was put in place: the program ends now.
    void restored();

  private:
    void restoreFromBackup();
    void restoreAndQuit();
    QString newestCopy() const;

    qelvio::store::TDM &m_database;
    const qelvio::support::DataFolder &m_dataFolder;
    QWidget *m_window;
    QLabel *m_banner = nullptr;
    QPushButton *m_restoreButton = nullptr;
    QString m_backupToRestore;
};

} // namespace qelvio::app
