/*
 * Shows the main window on a requested day at once when there is no lock or the lock is already
 * open. Otherwise it keeps the day and shows the lock screen, and the lock's unlocked signal opens
 * the window on the kept day.
 */
#include "app/WindowBringUp.h"

#include "app/TMainForm.h"
#include "lock/TLockLogin.h"

#include <utility>

namespace qelvio::app {

WindowBringUp::WindowBringUp(TMainForm &window, lock::TLockLogin *lockScreen, QObject *parent)
    : QObject(parent), m_window(window), m_lockScreen(lockScreen), m_unlocked(lockScreen == nullptr)
{
    if (lockScreen)
        connect(lockScreen, &lock::TLockLogin::unlocked, this, [this] {
            m_unlocked = true;
            if (m_dayAfterUnlock.isValid())
                m_window.showDay(std::exchange(m_dayAfterUnlock, QDate()));
        });
}

void WindowBringUp::bringUp(const QDate &day)
{
    if (m_unlocked) {
        m_window.showDay(day);
        return;
    }
    // An invalid day leaves an earlier kept day in place.
    if (day.isValid())
        m_dayAfterUnlock = day;
    m_lockScreen->show();
    m_lockScreen->raise();
    m_lockScreen->activateWindow();
}

} // namespace qelvio::app
