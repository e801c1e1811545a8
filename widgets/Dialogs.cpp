/*
 * Wraps the program's modal dialogs: a message box, a colour picker, a text-export chooser and
 * choosers for picture, holiday, folder and calendar files. dialogs() returns the object
 * registered with setDialogs, or a built-in one when none is registered. Passing null to
 * setDialogs brings the built-in one back. Cancelling gives an empty string, or an invalid colour
 * from the picker.
 */
#include "widgets/Dialogs.h"

#include <QColorDialog>
#include <QFileDialog>

namespace qelvio::widgets {

namespace {

// A function-local static, so the pointer is null before any call and needs no initialisation
// order.
Dialogs *&installed()
{
    static Dialogs *dialogs = nullptr;
    return dialogs;
}

} // namespace

QMessageBox::StandardButton Dialogs::message(QWidget *parent, const Message &message)
{
    QMessageBox box(message.icon, message.caption, message.text, message.buttons, parent);
    // exec returns the pressed button as an int, which is cast back.
    return QMessageBox::StandardButton(box.exec());
}

QColor Dialogs::colour(QWidget *parent, const QColor &initial)
{
    QColorDialog dialog(initial, parent);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Cancelling returns an invalid QColor, which callers can tell apart from any chosen colour.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedColor();
}

QString Dialogs::exportFile(QWidget *parent, const QString &folder, const QString &offeredName)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("svdNoteToTxt"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Text files whatever the case of their extension, as the filter "*.Txt" means.
    dialog.setNameFilter(QStringLiteral("*.Txt (*.txt *.Txt *.TXT)"));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setDirectory(folder);
    dialog.selectFile(offeredName);
    // Guards against an accepted dialog that still has no selected file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString Dialogs::pictureFile(QWidget *parent, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("添加背景图片"), QString(), filter, nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString Dialogs::holidayFile(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("导入放假安排"), QString(),
                                        QStringLiteral("放假安排 (*.json *.tsv *.txt);;所有文件 (*)"));
}

QString Dialogs::syncFolder(QWidget *parent, const QString &current)
{
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("选择同步文件夹"), current);
}

QString Dialogs::calendarFile(QWidget *parent, const QString &offeredName)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("导出 iCalendar"), offeredName,
                                        QStringLiteral("iCalendar 日历 (*.ics)"));
}

Dialogs &dialogs()
{
    // The built-in object is created on first call. A registered object takes precedence whenever
    // one is set.
    static Dialogs real;
    return installed() ? *installed() : real;
}

void setDialogs(Dialogs *dialogs)
{
    // Only the pointer is stored; the object must outlive every use through dialogs() until it is
    // replaced or cleared.
    installed() = dialogs;
}

} // namespace qelvio::widgets
