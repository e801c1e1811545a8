#pragma once
// The frame's commands of the sync folder and of iCalendar files: 同步文件夹…
// (choose the folder, change it, turn syncing off), 导出 iCalendar… (all notes or
// the shown page), the sync folder started from DB3/sync.ini, and its reports on
// the status line.
#include "support/DataFolder.h"
#include "support/Settings.h"

#include <QDate>
#include <QObject>
#include <vector>

class QLabel;
class QProgressDialog;
class QWidget;
namespace qelvio::store {
class TDM;
} // namespace qelvio::store
namespace qelvio::sync {
class SyncFolder;
struct NotePlace;
} // namespace qelvio::sync

namespace qelvio::app {

class SyncCommands : public QObject
{
    Q_OBJECT
  public:
    SyncCommands(qelvio::store::TDM &database, const qelvio::support::DataFolder &dataFolder, QWidget *window,
                 QLabel *statusLine);
    ~SyncCommands() override;

    qelvio::sync::SyncFolder &folder() { return *m_folder; }
    // The folder of sync.ini, when there is one.
    void startFromSettings();
    // 同步文件夹…
    void chooseFolder();
    // 导出 iCalendar…: asks whether the whole notebook or the shown page's notes
    // (`shownPlaces`, named `shownName`) go into the file.
    void exportCalendar(const std::vector<qelvio::sync::NotePlace> &shownPlaces, const QString &shownName);
    // The line on the status line (empty when there is nothing to say), whole.
    QString status() const;
    // Shows the status anew in the status line's width (cut with "…"; the tooltip has it whole).
    void fitStatus();

  private:
    void showStatus(const QString &text);
    bool switchOn(const QString &folder);

    qelvio::store::TDM &m_database;
    qelvio::support::Settings m_settings;
    QWidget *m_window;
    QLabel *m_statusLine;
    qelvio::sync::SyncFolder *m_folder;
    QProgressDialog *m_progress = nullptr;
    QString m_status;
};

} // namespace qelvio::app
