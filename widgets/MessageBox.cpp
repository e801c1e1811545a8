/*
 * Each message helper builds a Message and hands it to the installed Dialogs, so a replacement
 * sees every box the program shows.
 */
#include "widgets/MessageBox.h"

namespace qelvio::widgets {

QMessageBox::StandardButton showMessage(QWidget *parent, const Message &message)
{
    return dialogs().message(parent, message);
}

void showInformation(QWidget *parent, const QString &text, const QString &caption)
{
    showMessage(parent, {caption, text, QMessageBox::Information, QMessageBox::Ok});
}

void showError(QWidget *parent, const QString &text, const QString &caption)
{
    showMessage(parent, {caption, text, QMessageBox::Critical, QMessageBox::Ok});
}

bool askYesNo(QWidget *parent, const QString &text, const QString &caption)
{
    // Only Yes gives true; No, Esc or closing the box all give false.
    return showMessage(parent, {caption, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No}) ==
           QMessageBox::Yes;
}

} // namespace qelvio::widgets
