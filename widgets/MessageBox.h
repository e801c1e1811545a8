// Every message the program shows to the user goes through here, so the caption rules
// live in one place and tests can catch messages instead of blocking on a modal box.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace qelvio {

// The application title: taskbar entry and default caption of message boxes.
inline const QString ApplicationTitle = QStringLiteral("Qelvio QELVIO");

struct Message
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

// Shows the message modally and returns the button pressed. Esc and the window
// manager's close count as the box's escape button.
QMessageBox::StandardButton showMessage(QWidget *parent, const Message &message);

// Shorthands: information with the application title, and an error box.
void showInformation(QWidget *parent, const QString &text, const QString &caption = ApplicationTitle);
void showError(QWidget *parent, const QString &text, const QString &caption = ApplicationTitle);
bool askYesNo(QWidget *parent, const QString &text, const QString &caption = ApplicationTitle);

// Tests install a handler that receives each message instead of a box and answers
// with a button. Pass an empty function to go back to real boxes.
using MessageHandler = std::function<QMessageBox::StandardButton(const Message &)>;
void setMessageHandler(MessageHandler handler);

} // namespace qelvio
