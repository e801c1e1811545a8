#pragma once
// The notebook brought to the front for a day (a reminder's notification clicked, a
// later start of the program): the window on that day, or while the notebook is locked
// the lock screen, and the window on that day once the password is given.
#include <QDate>
#include <QObject>

namespace qelvio::lock {
class TLockLogin;
} // namespace qelvio::lock

namespace qelvio::app {

class TMainForm;

class WindowBringUp : public QObject
{
    Q_OBJECT
  public:
    // `lockScreen` is null for a notebook without a password.
    WindowBringUp(TMainForm &window, qelvio::lock::TLockLogin *lockScreen, QObject *parent = nullptr);

    // Until the password is given nothing of the notebook may show.
    bool isLocked() const { return !m_unlocked; }
    // An invalid day brings the window up as it is.
    void bringUp(const QDate &day);

  private:
    TMainForm &m_window;
    qelvio::lock::TLockLogin *m_lockScreen;
    bool m_unlocked;
    // The day asked for while locked: the password opens the window on it.
    QDate m_dayAfterUnlock;
};

} // namespace qelvio::app
