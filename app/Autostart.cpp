/*
 * Keeps the XDG autostart entry in step with a setting. entryFile places the entry under the
 * writable generic config location, and isEnabled is true as soon as that file exists. setEnabled
 * either writes the whole entry afresh or removes it. The program path goes into Exec= through
 * execArgument, which quotes it only when it holds a space or a reserved character.
 */
#include "app/Autostart.h"

#include "support/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace qelvio::app {

namespace autostart {

QString entryFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/io.qelvio.Qelvio.desktop");
}

bool isEnabled()
{
    return QFileInfo::exists(entryFile());
}

namespace {

// Exec= quotes an argument with a space or a character the desktop entry format reserves.
QString execArgument(const QString &argument)
{
    // One of these characters anywhere makes the whole argument quoted; a plain path with none of
    // them passes through unchanged.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=%");
    if (std::none_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); }))
        return argument;
    QString quoted = argument;
    // Backslashes are doubled twice over, once for the Exec= quoting and once for the string
    // escaping of the key's value, so one backslash becomes four. They are replaced first, so the
    // backslashes added below for ", ` and $ are not doubled again.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\\\\\"));
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\\\\""));
    quoted.replace(QLatin1Char('`'), QStringLiteral("\\\\`"));
    quoted.replace(QLatin1Char('$'), QStringLiteral("\\\\$"));
    // A single % in Exec= starts a field code, so a literal percent sign is written as %%.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

bool setEnabled(bool enabled, const QString &program, QString *error)
{
    const QString file = entryFile();
    if (!enabled) {
        // A dangling symlink reports as not existing yet still holds the name; the isSymLink check
        // makes it be removed rather than treated as already off.
        if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink())
            return true;
        if (QFile::remove(file))
            return true;
        *error = QStringLiteral("无法删除自动启动项“%1”。").arg(QDir::toNativeSeparators(file));
        return false;
    }
    const QString folder = QFileInfo(file).absolutePath();
    // mkpath also returns true when the folder already exists, so only a real failure to create it
    // stops here.
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("无法创建文件夹“%1”。").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Qelvio\n"
                                         "Name[zh_CN]=Qelvio 桌面月历\n"
                                         "Comment=纪念日提醒\n"
                                         "Exec=%1 --background\n"
                                         "Icon=io.qelvio.Qelvio\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execArgument(program));
    // The entry text is complete each time, so enabling again after the program moved writes the
    // new path in place of the old one.
    return qelvio::support::replaceFile(file, entry.toUtf8(), qelvio::support::FileAccess::AsUsual, error);
}

} // namespace autostart

} // namespace qelvio::app
