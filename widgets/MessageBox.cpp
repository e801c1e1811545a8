#include "widgets/MessageBox.h"

namespace qelvio {
namespace {
MessageHandler &handler()
{
    static MessageHandler instance;
    return instance;
}
} // namespace

void setMessageHandler(MessageHandler newHandler)
{
    handler() = std::move(newHandler);
}

QMessageBox::StandardButton showMessage(QWidget *parent, const Message &message)
{
    if (handler())
        return handler()(message);
    QMessageBox box(message.icon, message.caption, message.text, message.buttons, parent);
    return QMessageBox::StandardButton(box.exec());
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
    return showMessage(parent, {caption, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No}) ==
           QMessageBox::Yes;
}

} // namespace qelvio
