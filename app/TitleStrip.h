// The main window's own title strip: the title drawn in the frame's colours, the close,
// maximise (or restore) and minimise buttons at its right end, and the window's drag.
#pragma once

#include "app/FrameWidgets.h"

#include <QWidget>
namespace qelvio::widgets {
class PaintedPicture;
} // namespace qelvio::widgets

namespace qelvio::app {

class TitleStrip : public QWidget
{
    Q_OBJECT
  public:
    static constexpr int Height = 21;

    explicit TitleStrip(QWidget *window);

    // The maximise button shows "restore" while the window is wider than the screen.
    void setRestoreShown(bool restore);
    bool restoreShown() const;
    // Every button shows its normal picture (the mouse moved elsewhere).
    void resetButtons();

  signals:
    void closeClicked();
    void maximiseClicked();
    void minimiseClicked();
    // The mouse moved over the strip itself (not over a button).
    void mouseMoved();

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    qelvio::widgets::PaintedPicture *m_strip = nullptr;
    TitleButton *m_close = nullptr;
    TitleButton *m_max = nullptr;
    TitleButton *m_mini = nullptr;
};

} // namespace qelvio::app
