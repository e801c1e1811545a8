#pragma once
// Commands that store the field being edited do it by moving the keyboard focus
// through the page (the fields save when they lose it). A FocusReturn taken
// before such a command puts the focus and the caret (or selection) back where
// the user left them, so the next key lands in the same note at the same place.
#include <QPointer>
#include <QWidget>

namespace qelvio::app {

class FocusReturn
{
  public:
    // Remembers the focus widget of `window` and its caret.
    explicit FocusReturn(QWidget *window);
    // Gives the focus back and sets the caret as it was; does nothing when
    // nothing of the window had the focus or that widget is gone or hidden.
    void restore() const;

  private:
    QPointer<QWidget> m_widget;
    int m_anchor = -1;
    int m_position = -1;
};

} // namespace qelvio::app
