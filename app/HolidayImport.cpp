/*
 * Keeps imported holiday arrangements in the data folder's holidays file and installs them for the
 * calendar. At start, installStored reads that file and installs what it holds. importChosenFile
 * reads the user's file, reads the stored file again and merges the two, then asks for consent
 * with a summary per year. Only after that does it write the merge and install it. When the stored
 * file exists but cannot be read, both paths stop there, so it is never written over.
 */
#include "app/HolidayImport.h"

#include "calendar/HolidayFile.h"
#include "calendar/OfficialHolidays.h"
#include "support/FileWrite.h"
#include "widgets/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace qelvio::app {

namespace holidayimport {

namespace {

// A link to nowhere counts: whatever stands under the name and cannot be read is kept.
bool isPresent(const QString &path)
{
    const QFileInfo info(path);
    // exists() is false for a link that points nowhere, so isSymLink keeps such a name counted as
    // present and the import refuses to replace it.
    return info.exists() || info.isSymLink();
}

qelvio::calendar::HolidayFile readFile(const QString &path)
{
    // encodeName turns the path into the local 8-bit file name encoding, which is what the
    // std::string reader receives.
    return qelvio::calendar::readHolidayFile(QFile::encodeName(path).toStdString());
}

QString text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

QString unreadableStored(const QString &path, const std::string &why)
{
    return QStringLiteral("已导入的放假安排文件“%1”无法读取：%2")
        .arg(QDir::toNativeSeparators(path), text(why));
}

void warn(QWidget *parent, const QString &message)
{
    qelvio::widgets::showMessage(
        parent, {qelvio::widgets::ApplicationTitle, message, QMessageBox::Warning, QMessageBox::Ok});
}

} // namespace

bool installStored(const qelvio::support::DataFolder &folder, QString *error)
{
    const QString path = folder.holidaysFile();
    // No file means nothing was imported: success, and only the shipped arrangements stand.
    if (!isPresent(path))
        return true;
    const qelvio::calendar::HolidayFile stored = readFile(path);
    if (!stored.ok) {
        // The message is only built when the caller gives a place for it; false is returned either
        // way.
        if (error)
            *error = unreadableStored(path, stored.error) +
                     QStringLiteral(
                         "\n日历只标出程序自带的放假安排。这个文件不会被覆盖；修复或移走它之后才能再导入。");
        return false;
    }
    qelvio::calendar::installArrangements(stored.arrangements);
    return true;
}

bool importChosenFile(QWidget *parent, const qelvio::support::DataFolder &folder)
{
    const QString chosen = qelvio::widgets::dialogs().holidayFile(parent);
    // An empty name means the dialog was cancelled, so nothing is shown and false is returned.
    if (chosen.isEmpty())
        return false;
    const QString shown = QDir::toNativeSeparators(chosen);
    const QString unchanged = QStringLiteral("\n放假安排没有改变。");
    const qelvio::calendar::HolidayFile imported = readFile(chosen);
    if (!imported.ok) {
        warn(parent, QStringLiteral("无法导入“%1”：%2").arg(shown, text(imported.error)) + unchanged);
        return false;
    }
    // The kept years are read again now, not taken from start: qelvio-cal may have imported
    // meanwhile, and what it wrote must not be lost.
    const QString storedPath = folder.holidaysFile();
    qelvio::calendar::YearArrangements stored;
    // With no stored file, stored stays empty and the merge holds just the imported years.
    if (isPresent(storedPath)) {
        const qelvio::calendar::HolidayFile current = readFile(storedPath);
        if (!current.ok) {
            warn(parent, unreadableStored(storedPath, current.error) +
                             QStringLiteral("\n为免覆盖它，这次没有导入。请修复或移走这个文件后再试。"));
            return false;
        }
        stored = current.arrangements;
    }
    const qelvio::calendar::HolidayFile merged =
        qelvio::calendar::mergeArrangements(stored, imported.arrangements);
    // The merge can refuse on its own; its error is reported the same way as a file that failed to
    // read.
    if (!merged.ok) {
        warn(parent, QStringLiteral("无法导入“%1”：%2").arg(shown, text(merged.error)) + unchanged);
        return false;
    }

    QStringList found;
    for (const qelvio::calendar::YearCount &count : qelvio::calendar::countDays(imported.arrangements)) {
        QString line = text(qelvio::calendar::describeYear(count));
        // A year that already has an announced arrangement gets the note that the import replaces
        // it, so the user sees which years change.
        if (qelvio::calendar::isArrangementAnnounced(count.year))
            line += QStringLiteral("（代替现有的 %1 年安排）").arg(count.year);
        found << line;
    }
    const QString question = QStringLiteral("“%1”里有：\n%2\n\n导入后，日历按它标出休和班。现在导入吗？")
                                 .arg(shown, found.join(u'\n'));
    if (qelvio::widgets::showMessage(parent, {qelvio::widgets::ApplicationTitle, question,
                                              QMessageBox::Question, QMessageBox::Yes | QMessageBox::No}) !=
        QMessageBox::Yes)
        return false;

    QString error;
    // The merge is written before it is installed, so a failed write leaves the file and the
    // calendar as they were; Private is the access the kit gives the kept file.
    if (!qelvio::support::replaceFile(
            storedPath, QByteArray::fromStdString(qelvio::calendar::holidayTsvText(merged.arrangements)),
            qelvio::support::FileAccess::Private, &error)) {
        qelvio::widgets::showError(parent, error + unchanged);
        return false;
    }
    qelvio::calendar::installArrangements(merged.arrangements);
    return true;
}

} // namespace holidayimport

} // namespace qelvio::app
