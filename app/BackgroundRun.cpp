/*
 * Assembles what keeps reminders coming without a window: the desktop notifier, and a scheduler
 * fed from the main form's anniversaries, the database and that notifier. When asked, and when a
 * system tray exists, it also adds a tray icon whose menu and clicks bring the window up or quit.
 * The scheduler does nothing until start is called. A clicked notification hands its day to
 * bringUp, while the tray hands it an invalid QDate.
 */
#include "app/BackgroundRun.h"

#include "app/CommandLine.h"
#include "app/TMainForm.h"
#include "reminders/Notifier.h"
#include "reminders/ReminderScheduler.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace qelvio::app {

using namespace qelvio::reminders;

bool backgroundrun::isRequested(int argc, char **argv)
{
    return commandline::hasOption(argc, argv, "--background");
}

BackgroundRun::BackgroundRun(TMainForm &mainForm, qelvio::store::TDM &database, std::function<bool()> locked,
                             std::function<void(const QDate &)> bringUp, bool withTray)
    : m_notifier(std::make_unique<DesktopNotifier>()),
      m_scheduler(std::make_unique<ReminderScheduler>(mainForm.anniversaries(), database, *m_notifier))
{
    m_scheduler->setLocked(std::move(locked));
    connect(m_notifier.get(), &Notifier::activated, this, [bringUp](const QDate &day) { bringUp(day); });
    if (!withTray)
        return;
    // In the background a closed lock screen or window is no reason to end: only 退出 ends.
    QApplication::setQuitOnLastWindowClosed(false);
    // Quitting on the last closed window is turned off before this check, so even without a tray,
    // closing windows does not end the program.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(
        QIcon::fromTheme(QStringLiteral("io.qelvio.Qelvio"), QIcon(QStringLiteral(":/icons/qelvio.svg"))),
        this);
    m_tray->setToolTip(QStringLiteral("Qelvio 桌面月历"));
    // The menu is parented to the main form, not to this object, so it lives and dies with the
    // form.
    auto *menu = new QMenu(&mainForm);
    menu->setObjectName(QStringLiteral("pmTray"));
    QAction *show = menu->addAction(QStringLiteral("显示窗口"));
    show->setObjectName(QStringLiteral("N_TrayShow"));
    connect(show, &QAction::triggered, this, [bringUp] { bringUp(QDate()); });
    QAction *quit = menu->addAction(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("N_TrayQuit"));
    connect(quit, &QAction::triggered, &mainForm, &TMainForm::N_ExitPrjClick);
    m_tray->setContextMenu(menu);
    // Only a single or double click shows the window; a context click is left to the menu.
    connect(m_tray, &QSystemTrayIcon::activated, this, [bringUp](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            bringUp(QDate());
    });
    m_tray->show();
    // Closing the window keeps the program in the tray.
    mainForm.closesToTray = true;
}

BackgroundRun::~BackgroundRun() = default;

void BackgroundRun::start()
{
    m_scheduler->start();
}

} // namespace qelvio::app
