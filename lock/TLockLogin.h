// The lock screen shown at a locked start before the main window: one password field,
// "确定" and "取消". It reports the outcome:
// unlocked() -> the main window may show (the lock screen has hidden itself);
// cancelled() -> the application ends. cancelled() comes when the user presses "取消"
// or Esc, closes the window through the window manager, or when the lock file cannot
// be read at "确定" (which ends the program without a message).
// guard() wires both outcomes for start-up. A password still stored as clear text by an
// old version is replaced by its hash at the first unlock with it.
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTimer;

namespace qelvio::lock {

class TLockLogin : public QWidget
{
    Q_OBJECT
  public:
    // lockFile is DB3/loginstr.db of the data folder; it is read at each "确定".
    explicit TLockLogin(const QString &lockFile, QWidget *parent = nullptr);

    // Shows the lock screen in front of the main window, which start-up has created
    // hidden: the right password shows mainWindow, any cancel quits the application's
    // event loop. Call before QApplication::exec().
    void guard(QWidget *mainWindow);

    // After five wrong passwords in a row each further try waits longer: 2 s after the
    // fifth, 4 s after the sixth and so on, 30 s at most. The seconds to wait after
    // `failures` wrong tries in a row.
    static int waitSecondsAfter(int failures);

  signals:
    void unlocked();
    void cancelled();

  protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    void buildControls();
    void unlock();
    void startWaiting(int seconds);
    void waitTick();

    void SpeedButton1Click();
    void SpeedButton2Click();

    QString m_lockFile;
    QLineEdit *m_Edit1 = nullptr;
    QPushButton *m_ok = nullptr;
    QTimer *m_waitTimer = nullptr;
    int m_failures = 0;
    int m_secondsLeft = 0;
    bool m_unlocked = false;
    bool m_cancelled = false;
};

} // namespace qelvio::lock
