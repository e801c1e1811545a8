// What keeps the reminders coming while the window is closed: the reminder
// scheduler with its desktop notifications, and, for `qelvio --background`, the
// tray icon whose menu shows the window or quits.
#pragma once

#include <QDate>
#include <QObject>
#include <functional>
#include <memory>

class QSystemTrayIcon;
namespace qelvio::reminders {
class DesktopNotifier;
class ReminderScheduler;
} // namespace qelvio::reminders
namespace qelvio::store {
class TDM;
} // namespace qelvio::store

namespace qelvio::app {

class TMainForm;

namespace backgroundrun {

// Whether the command line asks to start without a window.
bool isRequested(int argc, char **argv);

} // namespace backgroundrun

class BackgroundRun : public QObject
{
    Q_OBJECT
  public:
    // `locked` says whether the notebook is still locked; `bringUp` shows the window
    // (or the lock screen first) at a day. The tray icon only where a tray exists.
    BackgroundRun(TMainForm &mainForm, qelvio::store::TDM &database, std::function<bool()> locked,
                  std::function<void(const QDate &)> bringUp, bool withTray);
    ~BackgroundRun() override;

    // Shows what fell due while the program was not running, then keeps checking.
    void start();
    bool hasTray() const { return m_tray != nullptr; }

  private:
    std::unique_ptr<qelvio::reminders::DesktopNotifier> m_notifier;
    std::unique_ptr<qelvio::reminders::ReminderScheduler> m_scheduler;
    QSystemTrayIcon *m_tray = nullptr;
};

} // namespace qelvio::app
