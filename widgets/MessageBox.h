// Every message the program shows to the user goes through here, so the caption rules
// live in one place; the box itself is one of the program's Dialogs, which tests replace.
#pragma once

#include "widgets/Dialogs.h"

#include <QMessageBox>
#include <QString>

class QWidget;

namespace qelvio::widgets {

// The application title: taskbar entry and default caption of message boxes.
inline const QString ApplicationTitle = QStringLiteral("Qelvio QELVIO");

// Shows the message modally and returns the button pressed. Esc and the window
// manager's close count as the box's escape button.
QMessageBox::StandardButton showMessage(QWidget *parent, const Message &message);

// Shorthands: information with the application title, and an error box.
void showInformation(QWidget *parent, const QString &text, const QString &caption = ApplicationTitle);
void showError(QWidget *parent, const QString &text, const QString &caption = ApplicationTitle);
bool askYesNo(QWidget *parent, const QString &text, const QString &caption = ApplicationTitle);

} // namespace qelvio::widgets
