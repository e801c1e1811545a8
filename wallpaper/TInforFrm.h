// The question before each wallpaper change, "您确定要更换壁纸？", with the check box "下次不再提示" that
// turns the question off for good when the answer is "确  定". Created once per run; the check box keeps
// its state between showings.
#pragma once

#include "support/Settings.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
namespace qelvio::widgets {
class PaintedPicture;
} // namespace qelvio::widgets

namespace qelvio::wallpaper {

class TInforFrm : public QDialog
{
    Q_OBJECT
  public:
    static constexpr int Width = 344;
    static constexpr int Height = 156;

    TInforFrm(qelvio::support::Settings settings, QWidget *parent = nullptr);

    // Shows the question modally. Gives whether the wallpaper may be changed; clears askSetBg (and
    // writes "0" into the settings file) when "下次不再提示" was ticked and "确  定" pressed.
    bool ask(bool &askSetBg);

    bool SetBgConfirmed() const { return m_confirmed; }

    void btnokClick();
    void btncancelClick();

  protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

  private:
    qelvio::support::Settings m_settings;
    bool m_confirmed = false;
    bool m_turnOff = false;
    qelvio::widgets::PaintedPicture *m_imgques = nullptr;
    QLabel *m_lblInfo = nullptr;
    QCheckBox *m_chkSetBgInfo = nullptr;
    QPushButton *m_btnok = nullptr;
    QPushButton *m_btncancel = nullptr;
    QPushButton *m_btnClose = nullptr;
};

} // namespace qelvio::wallpaper
