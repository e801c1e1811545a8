// The password dialog: sets the start-up password (stored hashed) or cancels it by
// writing the lock file's no-password form. Created once per run and shown modally
// from the main window; the password fields keep their text between showings.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qelvio::lock {

class TpwsetFrm : public QDialog
{
    Q_OBJECT
  public:
    // lockFile is DB3/loginstr.db of the data folder. The dialog is centred on the
    // parent's window each time it is shown.
    TpwsetFrm(const QString &lockFile, QWidget *parent = nullptr);

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void buildControls();
    void centreOnMainWindow();

    void FormShow();
    void JvXPButton1Click();
    void JvXPToolButton1Click();

    QString m_lockFile;
    QCheckBox *m_JCheckbox1 = nullptr;
    QLineEdit *m_edit1 = nullptr;
    QLineEdit *m_edit2 = nullptr;
    QPushButton *m_JvXPButton1 = nullptr;
};

} // namespace qelvio::lock
