// The lock screen shown at a locked start before the main window: one password field,
// "确定" and "取消". It reports the outcome:
// unlocked() -> the main window may show (the lock screen has hidden itself);
// cancelled() -> the application ends. cancelled() comes when the user presses "取消"
// or Esc, closes the window through the window manager, or when the lock file cannot
// be read at "确定" (which ends the program without a message).
// guard() wires both outcomes for start-up.
#pragma once

#include <QWidget>

class QLineEdit;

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

    void SpeedButton1Click();
    void SpeedButton2Click();

    QString m_lockFile;
    QLineEdit *m_Edit1 = nullptr;
    bool m_unlocked = false;
    bool m_cancelled = false;
};
