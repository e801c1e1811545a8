/*
 * apply makes the picture path absolute, picks a desktop from XDG_CURRENT_DESKTOP in the stored
 * environment, and passes the path to one per-desktop method. Each of those methods calls
 * runChecked, which looks the tool up on that environment's PATH and runs it through run with the
 * per-tool timeout. runChecked turns a missing tool, a timeout, a crash or a nonzero exit into an
 * error text. Steps are chained with && so the first failing step stops the rest, and its text
 * reaches apply, which adds the desktop's name. The quoting helpers put the path into the form
 * each tool's own parser expects.
 */
#include "wallpaper/DesktopWallpaper.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace qelvio::wallpaper {

namespace {

// gsettings schemas for applyGsettingsFamily: MATE is given a plain path under picture-filename,
// while GNOME and Cinnamon are given a file URI under picture-uri.
const QString GnomeSchema = QStringLiteral("org.gnome.desktop.background");
const QString MateSchema = QStringLiteral("org.mate.background");
const QString CinnamonSchema = QStringLiteral("org.cinnamon.desktop.background");
// The xfconf channel that holds the backdrop properties for each monitor and workspace.
const QString XfceChannel = QStringLiteral("xfce4-desktop");
// Xfce's image styles: 3 stretches the picture over the monitor.
const QString XfceStretched = QStringLiteral("3");

QString FileUri(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

QString UnicodeEscape(QChar c)
{
    return QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
}

// Lets callers pass nullptr when they only want the boolean, as the optional xrandr and
// workspace-count probes in applyXfce do.
void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

// Entries are checked in list order and the first recognised one wins, so "ubuntu:GNOME" gives
// Gnome and "KDE:GNOME" gives Kde; an empty or wholly unknown value gives Other.
DesktopWallpaper::Desktop DesktopWallpaper::detectDesktop(const QString &xdgCurrentDesktop)
{
    for (const QString &entry : xdgCurrentDesktop.split(u':', Qt::SkipEmptyParts)) {
        const QString name = entry.trimmed().toLower();
        if (name == QStringLiteral("kde"))
            return Desktop::Kde;
        if (name == QStringLiteral("x-cinnamon") || name == QStringLiteral("cinnamon"))
            return Desktop::Cinnamon;
        if (name == QStringLiteral("mate"))
            return Desktop::Mate;
        if (name == QStringLiteral("xfce"))
            return Desktop::Xfce;
        if (name == QStringLiteral("lxqt"))
            return Desktop::Lxqt;
        if (name == QStringLiteral("lxde"))
            return Desktop::Lxde;
        if (name == QStringLiteral("sway"))
            return Desktop::Sway;
        // Desktops that draw their background from GNOME's settings.
        if (name == QStringLiteral("gnome") || name == QStringLiteral("gnome-classic") ||
            name == QStringLiteral("gnome-flashback") || name == QStringLiteral("unity") ||
            name == QStringLiteral("budgie") || name == QStringLiteral("pantheon"))
            return Desktop::Gnome;
    }
    return Desktop::Other;
}

QString DesktopWallpaper::desktopName(Desktop desktop)
{
    switch (desktop) {
    case Desktop::Gnome:
        return QStringLiteral("GNOME");
    case Desktop::Kde:
        return QStringLiteral("KDE Plasma");
    case Desktop::Xfce:
        return QStringLiteral("Xfce");
    case Desktop::Mate:
        return QStringLiteral("MATE");
    case Desktop::Cinnamon:
        return QStringLiteral("Cinnamon");
    case Desktop::Lxqt:
        return QStringLiteral("LXQt");
    case Desktop::Lxde:
        return QStringLiteral("LXDE");
    case Desktop::Sway:
        return QStringLiteral("sway");
    case Desktop::Other:
        break;
    }
    // Other is named X11 because apply sends it to applyX11.
    return QStringLiteral("X11");
}

DesktopWallpaper::DesktopWallpaper(QProcessEnvironment environment) : m_environment(std::move(environment)) {}

// The folder, then "/./", then the file name: /pics/Mix.bmp becomes /pics/./Mix.bmp, a different
// string naming the same file.
QString DesktopWallpaper::otherSpelling(const QString &pictureFile)
{
    const QFileInfo info(pictureFile);
    return info.path() + QStringLiteral("/./") + info.fileName();
}

QString DesktopWallpaper::gvariantString(const QString &text)
{
    QString quoted = QStringLiteral("'");
    for (const QChar c : text) {
        if (c == u'\\' || c == u'\'')
            quoted += u'\\' + QString(c);
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            quoted += UnicodeEscape(c);
        else
            quoted += c;
    }
    return quoted + u'\'';
}

// Like gvariantString but in double quotes. It also escapes U+2028 and U+2029, which end a line in
// JavaScript source and would otherwise break the literal.
QString DesktopWallpaper::scriptString(const QString &text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            quoted += u'\\' + QString(c);
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() == 0x2028 || c.unicode() == 0x2029)
            quoted += UnicodeEscape(c);
        else
            quoted += c;
    }
    return quoted + u'"';
}

QString DesktopWallpaper::swayPathWord(const QString &path)
{
    // sway strips the outer double quotes (keeping backslashes) and then expands the path like a shell
    // word, so the path goes in single quotes, with a single quote written as '\'' and a double quote
    // as '\"' (the backslash keeps sway from ending its own quotes there).
    QString word = QStringLiteral("\"'");
    // Example: /p/it's.bmp becomes "'/p/it'\''s.bmp'", the outer double quotes being the ones sway
    // strips.
    for (const QChar c : path) {
        if (c == u'\'')
            word += QStringLiteral("'\\''");
        else if (c == u'"')
            word += QStringLiteral("'\\\"'");
        else
            word += c;
    }
    return word + QStringLiteral("'\"");
}

// Searches only the stored environment's PATH, not this process's own. An empty or missing PATH
// finds nothing, because an empty list would make findExecutable fall back to the system PATH.
QString DesktopWallpaper::findTool(const QString &name) const
{
    const QStringList path = m_environment.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts);
    if (path.isEmpty())
        return {};
    return QStandardPaths::findExecutable(name, path);
}

// finished is set only when the tool exited normally. exitCode is then filled, and if it is
// nonzero, problem holds stderr, or the exit code when stderr is empty.
DesktopWallpaper::ToolRun DesktopWallpaper::run(const QString &program, const QStringList &arguments) const
{
    ToolRun result;
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(m_timeout)) {
        result.problem = process.errorString();
        return result;
    }
    // Stdin is closed at once so a tool that reads it sees end of input instead of waiting until
    // the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(m_timeout)) {
        // A tool that does not finish is killed and waited for briefly so it is not left running;
        // the problem text gives the timeout in whole seconds.
        process.kill();
        process.waitForFinished(1000);
        result.problem = QStringLiteral("没有在 %1 秒内结束").arg(m_timeout / 1000);
        return result;
    }
    result.output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit) {
        result.problem = QStringLiteral("意外中止");
        return result;
    }
    result.finished = true;
    result.exitCode = process.exitCode();
    if (result.exitCode != 0) {
        const QString message = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        result.problem = message.isEmpty() ? QStringLiteral("退出码 %1").arg(result.exitCode) : message;
    }
    return result;
}

// The tool is resolved first, so a missing program gets its own message; stdout is copied to
// output only on success.
bool DesktopWallpaper::runChecked(const QString &tool, const QStringList &arguments, QString *error,
                                  QByteArray *output) const
{
    const QString program = findTool(tool);
    if (program.isEmpty()) {
        SetError(error, QStringLiteral("找不到程序 %1").arg(tool));
        return false;
    }
    const ToolRun result = run(program, arguments);
    if (!result.finished || result.exitCode != 0) {
        SetError(error, QStringLiteral("%1 运行失败：%2").arg(tool, result.problem));
        return false;
    }
    if (output)
        *output = result.output;
    return true;
}

// A missing file or a directory fails before any desktop is detected or any tool runs.
bool DesktopWallpaper::apply(const QString &pictureFile, QString *error)
{
    const QString file = QFileInfo(pictureFile).absoluteFilePath();
    if (!QFileInfo(file).isFile()) {
        SetError(error, QStringLiteral("找不到壁纸图片 %1").arg(QDir::toNativeSeparators(file)));
        return false;
    }
    const Desktop desktop = detectDesktop(m_environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")));
    QString reason;
    bool applied = false;
    // Cinnamon gets a file URI while MATE gets the bare path, matching the key each schema is
    // given.
    switch (desktop) {
    case Desktop::Gnome:
        applied = applyGnome(file, &reason);
        break;
    case Desktop::Mate:
        applied = applyGsettingsFamily(MateSchema, QStringLiteral("picture-filename"), file, &reason);
        break;
    case Desktop::Cinnamon:
        applied = applyGsettingsFamily(CinnamonSchema, QStringLiteral("picture-uri"), FileUri(file), &reason);
        break;
    case Desktop::Kde:
        applied = applyKde(file, &reason);
        break;
    case Desktop::Xfce:
        applied = applyXfce(file, &reason);
        break;
    case Desktop::Lxqt:
        applied = applyPcmanfm(QStringLiteral("pcmanfm-qt"), file, &reason);
        break;
    case Desktop::Lxde:
        applied = applyPcmanfm(QStringLiteral("pcmanfm"), file, &reason);
        break;
    case Desktop::Sway:
        applied = applySway(file, &reason);
        break;
    case Desktop::Other:
        applied = applyX11(file, &reason);
        break;
    }
    // The per-desktop reason is wrapped with desktopName, so the caller sees which desktop's
    // method failed.
    if (!applied)
        SetError(error, QStringLiteral("%1 桌面：%2").arg(desktopName(desktop), reason));
    return applied;
}

// picture-options is set to stretched before the picture key; if that first gsettings call fails,
// the picture key is not touched.
bool DesktopWallpaper::applyGsettingsFamily(const QString &schema, const QString &key, const QString &value,
                                            QString *error)
{
    const QString gsettings = QStringLiteral("gsettings");
    return runChecked(gsettings,
                      {QStringLiteral("set"), schema, QStringLiteral("picture-options"),
                       gvariantString(QStringLiteral("stretched"))},
                      error) &&
           runChecked(gsettings, {QStringLiteral("set"), schema, key, gvariantString(value)}, error);
}

// picture-uri is set through the shared gsettings path. picture-uri-dark is written only when
// list-keys shows the schema has it, because gsettings fails on a key the schema lacks.
bool DesktopWallpaper::applyGnome(const QString &file, QString *error)
{
    const QString uri = FileUri(file);
    if (!applyGsettingsFamily(GnomeSchema, QStringLiteral("picture-uri"), uri, error))
        return false;
    // The dark style's picture exists since GNOME 42; older versions have only the one key.
    QByteArray keys;
    if (!runChecked(QStringLiteral("gsettings"), {QStringLiteral("list-keys"), GnomeSchema}, error, &keys))
        return false;
    // Matches whole output lines, so only a key named exactly picture-uri-dark counts.
    if (!QString::fromUtf8(keys).split(u'\n').contains(QStringLiteral("picture-uri-dark")))
        return true;
    return runChecked(
        QStringLiteral("gsettings"),
        {QStringLiteral("set"), GnomeSchema, QStringLiteral("picture-uri-dark"), gvariantString(uri)}, error);
}

// The script runs inside plasmashell and, for every desktop, switches to the image plugin and
// writes Image twice: first the other spelling, then the real URI.
bool DesktopWallpaper::applyKde(const QString &file, QString *error)
{
    const QString script =
        QStringLiteral("var image = %1;\n"
                       "var first = %2;\n"
                       "var all = desktops();\n"
                       "for (var i = 0; i < all.length; ++i) {\n"
                       "    var d = all[i];\n"
                       "    d.wallpaperPlugin = \"org.kde.image\";\n"
                       "    d.currentConfigGroup = Array(\"Wallpaper\", \"org.kde.image\", \"General\");\n"
                       "    d.writeConfig(\"FillMode\", 0);\n"
                       "    d.writeConfig(\"Image\", first);\n"
                       "    d.writeConfig(\"Image\", image);\n"
                       "}\n")
            .arg(scriptString(FileUri(file)), scriptString(FileUri(otherSpelling(file))));
    // The first qdbus variant found on PATH is used and its result is final; dbus-send is tried
    // only when none of the four exists.
    for (const char *name : {"qdbus6", "qdbus-qt6", "qdbus", "qdbus-qt5"}) {
        const QString tool = QString::fromLatin1(name);
        if (findTool(tool).isEmpty())
            continue;
        return runChecked(tool,
                          {QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                           QStringLiteral("org.kde.PlasmaShell.evaluateScript"), script},
                          error);
    }
    if (findTool(QStringLiteral("dbus-send")).isEmpty()) {
        SetError(error, QStringLiteral("找不到程序 qdbus 或 dbus-send"));
        return false;
    }
    // dbus-send takes the script as one typed argument, hence the string: prefix.
    return runChecked(QStringLiteral("dbus-send"),
                      {QStringLiteral("--session"), QStringLiteral("--dest=org.kde.plasmashell"),
                       QStringLiteral("--type=method_call"), QStringLiteral("--print-reply"),
                       QStringLiteral("/PlasmaShell"), QStringLiteral("org.kde.PlasmaShell.evaluateScript"),
                       QStringLiteral("string:") + script},
                      error);
}

// Lists the channel's properties to learn which backdrop bases exist, then sets image-style and
// last-image under each one; -n creates a property that does not exist yet.
bool DesktopWallpaper::applyXfce(const QString &file, QString *error)
{
    const QString xfconf = QStringLiteral("xfconf-query");
    QByteArray listing;
    if (!runChecked(xfconf, {QStringLiteral("-c"), XfceChannel, QStringLiteral("-l")}, error, &listing))
        return false;
    // Every monitor and workspace the desktop has a background for.
    static const QRegularExpression workspace(
        QStringLiteral("^(/backdrop/screen\\d+/monitor[^/]+/workspace\\d+)/"));
    QStringList bases;
    for (const QString &line : QString::fromUtf8(listing).split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = workspace.match(line.trimmed());
        // Each base is kept once, although one workspace lists several properties.
        if (match.hasMatch() && !bases.contains(match.captured(1)))
            bases.append(match.captured(1));
    }
    if (bases.isEmpty()) {
        // A desktop that was never configured: name its monitors as the desktop does and cover every
        // workspace of the window manager.
        QStringList monitors;
        QByteArray monitorList;
        if (!findTool(QStringLiteral("xrandr")).isEmpty() &&
            runChecked(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")}, nullptr, &monitorList)) {
            const QStringList lines = QString::fromUtf8(monitorList).split(u'\n', Qt::SkipEmptyParts);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QStringList words = lines[i].split(u' ', Qt::SkipEmptyParts);
                if (words.size() >= 2)
                    monitors.append(QStringLiteral("monitor") + words.last());
            }
        }
        // Without usable xrandr output, a single monitor0 is assumed.
        if (monitors.isEmpty())
            monitors.append(QStringLiteral("monitor0"));
        int workspaces = 1;
        QByteArray count;
        if (runChecked(xfconf,
                       {QStringLiteral("-c"), QStringLiteral("xfwm4"), QStringLiteral("-p"),
                        QStringLiteral("/general/workspace_count")},
                       nullptr, &count)) {
            bool ok = false;
            const int value = QString::fromUtf8(count).trimmed().toInt(&ok);
            // The workspace count is used only when it parses as 1 to 64; anything else keeps one
            // workspace.
            if (ok && value > 0 && value <= 64)
                workspaces = value;
        }
        for (const QString &monitor : std::as_const(monitors)) {
            for (int w = 0; w < workspaces; ++w)
                bases.append(QStringLiteral("/backdrop/screen0/%1/workspace%2").arg(monitor).arg(w));
        }
    }
    // For each base the style goes first, then last-image with the other spelling and then with
    // the real path, so Xfce sees the value change. The first base that fails ends the loop, and
    // later bases keep their old values.
    for (const QString &base : std::as_const(bases)) {
        const QString image = base + QStringLiteral("/last-image");
        const bool set =
            runChecked(xfconf,
                       {QStringLiteral("-c"), XfceChannel, QStringLiteral("-p"),
                        base + QStringLiteral("/image-style"), QStringLiteral("-n"), QStringLiteral("-t"),
                        QStringLiteral("int"), QStringLiteral("-s"), XfceStretched},
                       error) &&
            runChecked(xfconf,
                       {QStringLiteral("-c"), XfceChannel, QStringLiteral("-p"), image, QStringLiteral("-n"),
                        QStringLiteral("-t"), QStringLiteral("string"), QStringLiteral("-s"),
                        otherSpelling(file)},
                       error) &&
            runChecked(xfconf,
                       {QStringLiteral("-c"), XfceChannel, QStringLiteral("-p"), image, QStringLiteral("-n"),
                        QStringLiteral("-t"), QStringLiteral("string"), QStringLiteral("-s"), file},
                       error);
        if (!set)
            return false;
    }
    return true;
}

bool DesktopWallpaper::applyPcmanfm(const QString &tool, const QString &file, QString *error)
{
    // Sets the wallpaper twice with the stretch mode, other spelling first; if the first call
    // fails, the second is skipped.
    for (const QString &spelling : {otherSpelling(file), file}) {
        if (!runChecked(tool,
                        {QStringLiteral("--set-wallpaper"), spelling, QStringLiteral("--wallpaper-mode"),
                         QStringLiteral("stretch")},
                        error))
            return false;
    }
    return true;
}

bool DesktopWallpaper::applySway(const QString &file, QString *error)
{
    // Control characters are refused before swaymsg runs, because swayPathWord passes them through
    // unescaped.
    for (const QChar c : file) {
        if (c.unicode() < 0x20) {
            SetError(error, QStringLiteral("路径中有控制字符，sway 无法使用"));
            return false;
        }
    }
    // The output name * applies the background to every output.
    return runChecked(QStringLiteral("swaymsg"),
                      {QStringLiteral("output"), QStringLiteral("*"), QStringLiteral("bg"),
                       swayPathWord(file), QStringLiteral("stretch")},
                      error);
}

bool DesktopWallpaper::applyX11(const QString &file, QString *error)
{
    // Without DISPLAY there is no X server to draw on, so an unknown desktop fails here. feh is
    // preferred; xwallpaper is used only when feh is absent.
    if (m_environment.value(QStringLiteral("DISPLAY")).isEmpty()) {
        SetError(error, QStringLiteral("不认识这个桌面环境，也没有 X11 显示，无法设置壁纸"));
        return false;
    }
    if (!findTool(QStringLiteral("feh")).isEmpty())
        return runChecked(QStringLiteral("feh"), {QStringLiteral("--bg-scale"), file}, error);
    if (!findTool(QStringLiteral("xwallpaper")).isEmpty()) {
        // xwallpaper reads no BMP; the JPEG the BMP was decoded from holds the same pixels.
        const QFileInfo info(file);
        // Looks in the picture's folder for the same complete base name with .jpg or .jpeg: for
        // /p/Mix.bmp that is Mix.jpg or Mix.jpeg. The first name QDir lists is used.
        const QStringList twins = QDir(info.path())
                                      .entryList({info.completeBaseName() + QStringLiteral(".jpg"),
                                                  info.completeBaseName() + QStringLiteral(".jpeg")},
                                                 QDir::Files);
        if (twins.isEmpty()) {
            SetError(error, QStringLiteral("xwallpaper 不能读取 BMP 图片，旁边也没有同名的 JPEG 图片"));
            return false;
        }
        return runChecked(QStringLiteral("xwallpaper"),
                          {QStringLiteral("--stretch"), info.path() + u'/' + twins.first()}, error);
    }
    SetError(error, QStringLiteral("找不到程序 feh 或 xwallpaper"));
    return false;
}

} // namespace qelvio::wallpaper
