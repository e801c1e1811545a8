// The user guide, shipped inside the program and shown in a window of its own, so
// help works without a network or a browser.
#pragma once

#include <QDialog>

namespace qelvio::app {

class HelpWindow : public QDialog
{
    Q_OBJECT
  public:
    explicit HelpWindow(QWidget *parent = nullptr);
    // The text of the page as it is shown; empty when the page was not found.
    QString pageText() const;
    // Shows the one help window of the run, creating it on first use.
    static void showHelp(QWidget *parent);
};

} // namespace qelvio::app
