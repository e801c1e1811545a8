// Start-up: refuse a second copy, seed a new data folder, decide the lock, open the
// note database and create the windows in their fixed order.
#include "app/AnniversaryCommand.h"
#include "app/BackgroundRun.h"
#include "app/ConflictMerge.h"
#include "app/HelpWindow.h"
#include "app/HolidayImport.h"
#include "app/IcsImport.h"
#include "app/PrintCommand.h"
#include "app/SearchIndexBuild.h"
#include "app/SingleInstance.h"
#include "app/StartUp.h"
#include "app/TMainForm.h"
#include "app/WindowBringUp.h"
#include "lock/LoginFile.h"
#include "lock/TLockLogin.h"
#include "lock/TpwsetFrm.h"
#include "store/Backup.h"
#include "store/TDM.h"
#include "support/DataFolder.h"
#include "widgets/Appearance.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using namespace qelvio::app;
using namespace qelvio::lock;
using namespace qelvio::store;
using namespace qelvio::support;

namespace {

// For the tests that start the real program: each box is printed and answered with its
// first button instead of waiting for a user.
void answerMessagesOnStdout()
{
    static struct : qelvio::widgets::Dialogs
    {
        QMessageBox::StandardButton message(QWidget *, const qelvio::widgets::Message &message) override
        {
            std::printf("message: %s\n", qPrintable(message.text));
            std::fflush(stdout);
            return message.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        }
    } printed;
    qelvio::widgets::setDialogs(&printed);
}

// Makes this copy the one that uses the data folder, asking when another computer seems to
// use it. The exit status when it cannot (0: another copy was told to come to the front).
std::optional<int> claimDataFolder(SingleInstance &instance, SingleInstance::Outcome outcome,
                                   const DataFolder &dataFolder)
{
    if (outcome == SingleInstance::Outcome::NoOtherCopy)
        outcome = instance.claim();
    switch (outcome) {
    case SingleInstance::Outcome::Claimed:
        return std::nullopt;
    case SingleInstance::Outcome::OtherCopy:
        return 0;
    case SingleInstance::Outcome::OtherComputer:
        if (!qelvio::widgets::askYesNo(
                nullptr, QStringLiteral("文件夹可能正被另一台电脑上的 Qelvio 使用（主机 %1，自 %2 起）。"
                                        "仍要打开吗？")
                             .arg(instance.otherHost(),
                                  instance.lockedSince().toString(QStringLiteral("yyyy-MM-dd HH:mm")))))
            return 0;
        if (instance.takeOver() != SingleInstance::Outcome::Claimed) {
            qelvio::widgets::showError(nullptr, instance.error());
            return 1;
        }
        return std::nullopt;
    case SingleInstance::Outcome::NotAnswering:
        qelvio::widgets::showError(nullptr,
                                   QStringLiteral("Qelvio 已经在运行（数据文件夹“%1”），但没有响应。\n"
                                                  "请结束正在运行的 Qelvio 后再启动。")
                                       .arg(QDir::toNativeSeparators(dataFolder.root())));
        return 1;
    case SingleInstance::Outcome::NoOtherCopy:
    case SingleInstance::Outcome::Failed:
        break;
    }
    qelvio::widgets::showError(nullptr, instance.error());
    return 1;
}

// A later start brings this copy to the front before it ends: the lock screen while it
// waits for the password, else the main window. QELVIO_TELL_RAISED lets the start-up tests
// see it happen.
void raiseOnLaterStarts(SingleInstance &instance, TMainForm &mainForm,
                        const std::unique_ptr<TLockLogin> &lockScreen,
                        const std::function<void()> &showHidden)
{
    QObject::connect(&instance, &SingleInstance::notified, &mainForm, [&mainForm, &lockScreen, showHidden] {
        // A copy running in the background shows its window first.
        if (!mainForm.isVisible() && !(lockScreen && lockScreen->isVisible()))
            showHidden();
        QWidget *front = lockScreen && lockScreen->isVisible() ? static_cast<QWidget *>(lockScreen.get())
                                                               : static_cast<QWidget *>(&mainForm);
        if (!front->isVisible())
            return;
        if (front->isMinimized())
            front->showNormal();
        front->raise();
        front->activateWindow();
        if (qEnvironmentVariableIsSet("QELVIO_TELL_RAISED")) {
            std::printf("raised: %s\n", qPrintable(front->objectName()));
            std::fflush(stdout);
        }
    });
}

// For the start-time benchmark and the start-up tests: ends once the first window has been
// shown, naming the windows a user would see. With QELVIO_QUIT_WHEN_SHOWN=help the help
// window opens first and its first line is printed, which shows that the page came with
// the program.
void quitOnceShown(TMainForm &mainForm)
{
    if (qgetenv("QELVIO_QUIT_WHEN_SHOWN") == "help")
        HelpWindow::showHelp(&mainForm);
    QTimer::singleShot(0, qApp, [] {
        for (const QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            std::printf("shown: %s\n", qPrintable(window->objectName()));
            if (const auto *help = qobject_cast<const HelpWindow *>(window))
                std::printf("help: %s\n", qPrintable(help->pageText().section(QLatin1Char('\n'), 0, 0)));
        }
        std::fflush(stdout);
        QApplication::quit();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("qelvio"));
    QCoreApplication::setOrganizationName(QString());
    // Lets Wayland desktops match the window to its desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.qelvio.Qelvio"));

    // The single-instance check comes before the application object exists and before
    // any file is read: a second start only signals the first one and ends.
    const QString programFolder =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path();
    const qelvio::support::DataFolder dataFolder = qelvio::support::DataFolder::resolve(programFolder);
    startup::keepQtSettingsInPortableFolder(dataFolder, programFolder);

    // `--print-pdf` writes a file and ends: no window, so no display is needed, and no claim on the
    // data folder, so it also runs beside the open window (the notebook is only read).
    if (printcommand::isRequested(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication application(argc, argv);
        return printcommand::run(QCoreApplication::arguments(), dataFolder);
    }
    // The anniversaries' export also runs beside the open window.
    if (anniversarycommand::isRequested(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication application(argc, argv);
        return anniversarycommand::run(QCoreApplication::arguments(), dataFolder);
    }
    const bool background = backgroundrun::isRequested(argc, argv);
    // `--merge-conflict` is run by vdirsyncer, whether or not the window is open.
    if (conflictmerge::isRequested(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication application(argc, argv);
        return conflictmerge::run(QCoreApplication::arguments());
    }
    // `--import` reads a calendar file into the notebook and ends, also without a display.
    if (icsimport::isRequested(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication application(argc, argv);
        return icsimport::run(QCoreApplication::arguments(), dataFolder);
    }
    SingleInstance instance(dataFolder.root());
    instance.setQuiet(background);
    SingleInstance::Outcome outcome = instance.signalRunningCopy();
    if (outcome == SingleInstance::Outcome::OtherCopy)
        return 0;

    // The server needs the application's event dispatcher to accept later starts.
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsSet("QELVIO_MESSAGES_TO_STDOUT"))
        answerMessagesOnStdout();
    if (const std::optional<int> status = claimDataFolder(instance, outcome, dataFolder))
        return *status;
    // No application display name: the window system would append it to every
    // window and message box title ("提示 — Qelvio QELVIO"), and each shows its own.
    qelvio::widgets::installAppearance(application);

    // A data folder whose DB3 holds files but no database is damaged: the database is
    // then reported missing, not silently recreated empty.
    const bool newInstallation = dataFolder.isNewInstallation();
    QString error;
    if (!startup::prepareDataFolder(dataFolder, &error)) {
        qelvio::widgets::showError(nullptr, error);
        return 1;
    }
    if (!newInstallation && !startup::ensureDatabase(dataFolder, &error))
        qelvio::widgets::showError(nullptr, error); // the notebook then opens read-only and says why
    // The imported holiday arrangements are in place before any calendar is drawn; a file
    // that cannot be read is reported here, once.
    if (!holidayimport::installStored(dataFolder, &error))
        qelvio::widgets::showError(nullptr, error);
    const std::optional<bool> locked = loginfile::readLockSwitch(dataFolder.loginFile(), &error);
    if (!locked) {
        qelvio::widgets::showError(nullptr, error);
        return 1;
    }
    // The lock screen comes first; the main window is created hidden behind it, so the
    // single-instance server already refuses a second start while only the lock shows.
    std::unique_ptr<TLockLogin> lockScreen;
    if (*locked)
        lockScreen = std::make_unique<TLockLogin>(dataFolder.loginFile());

    TDM database(dataFolder.databaseFile(),
                 newInstallation ? TDM::Creation::CreateWhenMissing : TDM::Creation::RequireExisting);
    if (!database.isOpen())
        qelvio::widgets::showError(nullptr, database.openError());
    searchindexbuild::buildWhenNeeded(database);
    // Declared after the database, so it is stopped before the database closes.
    DailyCare dailyCare(dataFolder.databaseFile(), dataFolder.db3() + QStringLiteral("/backup"));

    TMainForm mainForm(database, dataFolder);
    QObject::connect(&dailyCare, &DailyCare::finished, &mainForm, [&mainForm](const BackupResult &result) {
        if (result.damaged)
            mainForm.reportDamagedDatabase(result.error);
    });
    // Checked and copied on a worker once the window is up: on a notebook of many years
    // both read the whole file.
    if (database.isOpen())
        QTimer::singleShot(2000, &dailyCare, [&dailyCare] { dailyCare.start(QDate::currentDate()); });
    auto *passwordDialog = new TpwsetFrm(dataFolder.loginFile(), &mainForm);
    mainForm.onPassword = [passwordDialog] { passwordDialog->exec(); };

    // Reminders say nothing of the notebook before its password is given.
    WindowBringUp windowBringUp(mainForm, lockScreen.get());
    const std::function<void(const QDate &)> bringUp = [&windowBringUp](const QDate &day) {
        windowBringUp.bringUp(day);
    };
    BackgroundRun reminders(
        mainForm, database, [&windowBringUp] { return windowBringUp.isLocked(); }, bringUp, background);
    if (background && lockScreen) {
        // A cancelled lock screen goes back to the tray; the right password shows the window.
        QObject::connect(lockScreen.get(), &TLockLogin::unlocked, &mainForm, &QWidget::show);
    } else if (lockScreen) {
        lockScreen->guard(&mainForm);
    } else if (!background) {
        mainForm.show();
    }
    raiseOnLaterStarts(instance, mainForm, lockScreen, [&bringUp] { bringUp(QDate()); });
    // Once the window (if any) is up: what fell due while the program was not running.
    QTimer::singleShot(0, &reminders, [&reminders] { reminders.start(); });
    if (qEnvironmentVariableIsSet("QELVIO_QUIT_WHEN_SHOWN"))
        quitOnceShown(mainForm);
    return application.exec();
}
