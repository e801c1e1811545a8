// Sets a picture file as the stretched desktop wallpaper on the Linux desktops: GNOME (and the desktops
// built on its settings), KDE Plasma, Xfce, MATE, Cinnamon, LXQt, LXDE, sway, and other X11 sessions
// through feh or xwallpaper. The desktop is recognised from XDG_CURRENT_DESKTOP. Every tool runs through
// QProcess with an argument list, never a shell; the path reaches it as its own argument, as an
// escaped URI, or as an escaped string inside a script.
//
// The wallpaper file keeps one name for ever, so a desktop that compares the configured path with the
// one it already shows would keep the old picture. Desktops that watch the file itself (GNOME, MATE,
// Cinnamon reload a changed file) are given the path; the others are first pointed at another spelling
// of the same file ("dir/./name") and then at the path, so that they load the file again.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace qelvio::wallpaper {

class DesktopWallpaper
{
  public:
    enum class Desktop {
        Gnome,
        Kde,
        Xfce,
        Mate,
        Cinnamon,
        Lxqt,
        Lxde,
        Sway,
        // Anything else: an X11 session gets feh or xwallpaper.
        Other,
    };

    // The first desktop of the colon-separated list that has a method, compared without case.
    static Desktop detectDesktop(const QString &xdgCurrentDesktop);
    static QString desktopName(Desktop desktop);

    explicit DesktopWallpaper(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

    // The environment the tools are looked up in (PATH) and run with.
    void setEnvironment(const QProcessEnvironment &environment) { m_environment = environment; }
    const QProcessEnvironment &environment() const { return m_environment; }
    // How long one tool may run before it counts as failed.
    void setToolTimeout(int milliseconds) { m_timeout = milliseconds; }

    // Sets the picture; false with an error text naming what failed.
    bool apply(const QString &pictureFile, QString *error);

    // The same file under another spelling, used to make desktops load the file again.
    static QString otherSpelling(const QString &pictureFile);
    // A string in GVariant text form (for gsettings), in single quotes with escapes.
    static QString gvariantString(const QString &text);
    // A string literal for the Plasma shell's script engine.
    static QString scriptString(const QString &text);
    // The path as one word for sway's command parser and the word expansion it applies to paths.
    static QString swayPathWord(const QString &path);

  private:
    struct ToolRun
    {
        bool finished = false;
        int exitCode = -1;
        QByteArray output;
        QString problem;
    };

    QString findTool(const QString &name) const;
    ToolRun run(const QString &program, const QStringList &arguments) const;
    bool runChecked(const QString &tool, const QStringList &arguments, QString *error,
                    QByteArray *output = nullptr) const;

    bool applyGnome(const QString &file, QString *error);
    bool applyGsettingsFamily(const QString &schema, const QString &key, const QString &value,
                              QString *error);
    bool applyKde(const QString &file, QString *error);
    bool applyXfce(const QString &file, QString *error);
    bool applyPcmanfm(const QString &tool, const QString &file, QString *error);
    bool applySway(const QString &file, QString *error);
    bool applyX11(const QString &file, QString *error);

    QProcessEnvironment m_environment;
    int m_timeout = 15000;
};

} // namespace qelvio::wallpaper
