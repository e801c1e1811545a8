// The window-size dialog: four fixed sizes; "确  定" applies the chosen one to the main
// window and leaves the dialog open. Shown without blocking the main window.
#pragma once

#include <QDialog>
#include <functional>

class QRadioButton;

class TFrmSetFrm : public QDialog
{
    Q_OBJECT
  public:
    // currentWidth gives the main window's normal width; apply receives the chosen size.
    TFrmSetFrm(std::function<int()> currentWidth, std::function<void(int width, int height)> apply,
               QWidget *parent = nullptr);

    struct Choice
    {
        const char *caption;
        int width;
        int height;
    };
    static const Choice Choices[4];

    QRadioButton *choice(int index) const { return m_choices[index]; }

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void FormShow();
    void btnSaveClick();

    std::function<int()> m_currentWidth;
    std::function<void(int, int)> m_apply;
    QRadioButton *m_choices[4] = {};
};
