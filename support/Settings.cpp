/*
 * Reads and writes the small settings files of DB3, whose paths are fixed once from the DataFolder
 * at construction. Window, wallpaper and feedback settings go through TextFile's GB18030 line
 * reader and writer. The sync folder is read as UTF-8 directly and written with replaceFile.
 * Unusable contents give a default rather than an error, and readWindow and readAskBeforeWallpaper
 * may rewrite their file with it.
 */
#include "support/Settings.h"

#include "support/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <optional>

namespace qelvio::support {

namespace {

// Surrounding spaces are allowed, so " 800 " reads as 800. Any other non-numeric text gives
// nothing.
std::optional<int> toInteger(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

bool isAcceptedLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The scheme is lowercased first, so "HTTPS" passes. An invalid URL fails whatever its scheme.
    return url.isValid() && (scheme == u"https" || scheme == u"http" || scheme == u"mailto");
}

WindowSettings WindowSettings::centred(QSize screen, int bottomReserve)
{
    WindowSettings window;
    // On a 1920x1080 screen with a reserve of 40, left is (1920-1024)/2 = 448 and top is
    // (1080-738-40)/2 = 151. A screen smaller than the default gives negative values.
    window.left = (screen.width() - DefaultWidth) / 2;
    window.top = (screen.height() - DefaultHeight - bottomReserve) / 2;
    return window;
}

Settings::Settings(const DataFolder &folder)
    : m_formFile(folder.formFile()), m_wallpaperFile(folder.wallpaperSettingsFile()),
      m_feedbackFile(folder.db3() + QStringLiteral("/feedback.ini")),
      m_syncFile(folder.db3() + QStringLiteral("/sync.ini"))
{
}

WindowSettings Settings::readWindow(const WindowSettings &fallback) const
{
    const auto lines = readTextLines(m_formFile);
    // Five lines are required. The sixth, the font size index, is optional, so a five-line file
    // still loads.
    bool valid = lines && lines->size() >= 5;
    int values[5] = {};
    for (int i = 0; valid && i < 5; ++i) {
        const auto value = toInteger(lines->at(i));
        valid = value.has_value();
        if (valid)
            values[i] = *value;
    }
    // Sizes no screen has (a damaged file, a number typed by hand) count as unreadable:
    // a window millions of pixels wide would take the program down with it.
    constexpr int low = WindowSettings::MinimumSide;
    constexpr int high = WindowSettings::MaximumSide;
    // Width and height must lie within 200..16384, and left and top within ±16384. Negative places
    // on screens left of or above the primary one still pass, while a width of 100 fails.
    valid = valid && values[0] >= low && values[0] <= high && values[1] >= low && values[1] <= high &&
            std::abs(values[2]) <= high && std::abs(values[3]) <= high;
    if (!valid) {
        // The unusable file is replaced with the fallback, so the next read finds valid values.
        writeWindow(fallback);
        return fallback;
    }
    WindowSettings window;
    window.width = values[0];
    window.height = values[1];
    window.left = values[2];
    window.top = values[3];
    window.fullWidth = values[4] != 0;
    // A missing sixth line or an index such as 7 gives 0 without rewriting the file.
    const auto index = lines->size() >= 6 ? toInteger(lines->at(5)) : std::nullopt;
    // An index outside the size list counts as invalid, like an unreadable one.
    window.fontSizeIndex = index && *index >= 0 && *index < WindowSettings::FontSizeCount ? *index : 0;
    return window;
}

bool Settings::writeWindow(const WindowSettings &window, QString *error) const
{
    return writeTextLines(m_formFile,
                          {QString::number(window.width), QString::number(window.height),
                           QString::number(window.left), QString::number(window.top),
                           window.fullWidth ? QStringLiteral("1") : QStringLiteral("0"),
                           QString::number(window.fontSizeIndex)},
                          error);
}

bool Settings::readAskBeforeWallpaper(QString *error) const
{
    QString reason;
    const auto lines = readTextLines(m_wallpaperFile, &reason);
    if (!lines) {
        if (!QFileInfo::exists(m_wallpaperFile))
            writeAskBeforeWallpaper(true);
        else if (error)
            *error = reason;
        return true;
    }
    const auto value = lines->isEmpty() ? std::nullopt : toInteger(lines->first());
    if (!value) {
        if (error)
            *error = QStringLiteral("“%1”的第一行不是有效的整数，换壁纸前仍会询问。")
                         .arg(QDir::toNativeSeparators(m_wallpaperFile));
        return true;
    }
    // Any value of 1 or more asks, so "2" asks while "0" and "-1" do not.
    return *value >= 1;
}

bool Settings::writeAskBeforeWallpaper(bool ask, QString *error) const
{
    return writeTextLines(m_wallpaperFile, {ask ? QStringLiteral("1") : QStringLiteral("0")}, error);
}

QUrl Settings::defaultFeedbackAddress()
{
    return QUrl(QStringLiteral("mailto:feedback@qelvio.org"));
}

QUrl Settings::feedbackAddress() const
{
    // Only the first line is looked at. A link with any scheme other than http, https or mailto
    // falls back to the default.
    if (const auto lines = readTextLines(m_feedbackFile); lines && !lines->isEmpty()) {
        const QUrl configured(lines->first().trimmed());
        if (isAcceptedLink(configured))
            return configured;
    }
    return defaultFeedbackAddress();
}

QString Settings::readSyncFolder(QString *error) const
{
    QFile file(m_syncFile);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = cannotOpenFileMessage(m_syncFile, file.errorString());
        return {};
    }
    // A path is a line; a file far longer than any path is not ours.
    const QByteArray bytes = file.read(64 * 1024);
    const QString text = QString::fromUtf8(bytes);
    // Invalid UTF-8 shows up as U+FFFD after decoding. A NUL byte is refused as well.
    if (text.contains(QChar::ReplacementCharacter) || bytes.contains('\0')) {
        if (error)
            *error = QStringLiteral("“%1”不是 UTF-8 文本，同步文件夹保持关闭。")
                         .arg(QDir::toNativeSeparators(m_syncFile));
        return {};
    }
    // The first line is taken with any CR removed, so CR LF files work, and is then trimmed. An
    // empty file gives an empty path.
    return text.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r')).trimmed();
}

bool Settings::writeSyncFolder(const QString &path, QString *error) const
{
    // An empty path writes an empty file rather than removing it, which readSyncFolder reads as no
    // sync folder.
    const QByteArray line = path.isEmpty() ? QByteArray() : path.toUtf8() + '\n';
    return replaceFile(m_syncFile, line, FileAccess::Private, error);
}

} // namespace qelvio::support
