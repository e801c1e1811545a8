// The window-size dialog: four fixed sizes; "确  定" emits the chosen one for the main
// window and leaves the dialog open. Shown without blocking the main window.
#pragma once

#include <QDialog>

class QRadioButton;

namespace qelvio::app {

class TFrmSetFrm : public QDialog
{
    Q_OBJECT
  public:
    explicit TFrmSetFrm(QWidget *parent = nullptr);

    // Shows the dialog with the choice of this width checked (the first when none has it)
    // and brings it to the front.
    void showFor(int currentWidth);

    struct Choice
    {
        const char *caption;
        int width;
        int height;
    };
    static const Choice Choices[4];

    QRadioButton *choice(int index) const { return m_choices[index]; }

  signals:
    void sizeChosen(int width, int height);

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void FormShow();
    void btnSaveClick();

    int m_currentWidth = 0;
    QRadioButton *m_choices[4] = {};
};

} // namespace qelvio::app
