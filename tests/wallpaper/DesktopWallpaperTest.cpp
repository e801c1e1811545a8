// Installing the wallpaper on each desktop, with fake tools first (and alone) on PATH that record
// their arguments: which tools run, with which arguments, and what a missing or failing tool gives.
#include "wallpaper/DesktopWallpaper.h"

#include "tests/wallpaper/WallpaperTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <gtest/gtest.h>
#include <wordexp.h>

using namespace qelvio::wallpaper;

using Desktop = DesktopWallpaper::Desktop;
using wallpapertest::FakeTools;

namespace {

// Each test writes an 8x8 Mix.bmp into a temporary picture folder. Installers are built over
// FakeTools' environment for a chosen desktop and display, and the recorded argument lists are
// compared.
class Installing : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_picture = m_data.picture(QStringLiteral("Mix.bmp"));
        wallpapertest::saveBmp(wallpapertest::SolidPicture(8, 8, qRgb(1, 2, 3)), m_picture);
    }

    bool apply(const QString &desktop, QString *error = nullptr, const QString &display = QString())
    {
        // A new installer is built per call, so switching the desktop between calls in one test
        // needs no reset. The reason is copied out only when the caller asks.
        DesktopWallpaper installer(m_tools.environment(desktop, display));
        installer.setToolTimeout(5000);
        QString reason;
        const bool applied = installer.apply(m_picture, &reason);
        if (error)
            *error = reason;
        return applied;
    }

    QString uri() const { return QUrl::fromLocalFile(m_picture).toString(QUrl::FullyEncoded); }
    // This is the same file spelled through "/./". Tests expect this spelling set first and the
    // real path after it, so the stored value changes even when the real path was already set.
    QString alias() const { return m_data.pictureFolder() + QStringLiteral("/./Mix.bmp"); }

    wallpapertest::TempDataFolder m_data;
    FakeTools m_tools;
    QString m_picture;
};

// The string literals of a script, decoded as the script engine would read them.
QStringList ScriptStrings(const QString &script)
{
    QStringList strings;
    // The expression matches a double-quoted literal in which a backslash escapes any next
    // character.
    static const QRegularExpression literal(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\""));
    auto matches = literal.globalMatch(script);
    while (matches.hasNext()) {
        const QString text = matches.next().captured(0);
        // Wrapping the literal in brackets lets JSON's escape rules decode it. A literal JSON
        // can't parse yields an empty string, and the comparison then fails.
        const QJsonDocument array = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(text).toUtf8());
        strings.append(array.array().at(0).toString());
    }
    return strings;
}

// sway removes unescaped quotes from each word (keeping backslashes), then expands the path word.
QString SwaySees(const QString &word)
{
    QString stripped;
    bool inString = false;
    bool inCharacter = false;
    bool escaped = false;
    for (const QChar c : word) {
        // A single quote toggles character-quoting only outside double quotes and when not
        // escaped, and the quote itself is dropped.
        if (c == u'\'' && !inString && !escaped) {
            inCharacter = !inCharacter;
            continue;
        }
        if (c == u'"' && !inCharacter && !escaped) {
            inString = !inString;
            continue;
        }
        // A backslash escapes the next character unless it was itself escaped: "\\\\" leaves the
        // character after the pair unescaped. Backslashes are kept in the output.
        escaped = c == u'\\' ? !escaped : false;
        stripped += c;
    }
    wordexp_t words;
    // With flags 0, wordexp applies shell rules: variable and command expansion, globbing and word
    // splitting. It returns a marker on failure so a mismatch is readable.
    if (wordexp(stripped.toUtf8().constData(), &words, 0) != 0)
        return QStringLiteral("<wordexp failed>");
    QStringList expanded;
    for (size_t i = 0; i < words.we_wordc; ++i)
        expanded.append(QString::fromUtf8(words.we_wordv[i]));
    wordfree(&words);
    return expanded.join(u' ');
}

} // namespace

TEST(DesktopWallpaper, DesktopIsRecognisedFromXdgCurrentDesktop)
{
    struct Case
    {
        const char *value;
        Desktop desktop;
    };
    // Colon-separated values that contain GNOME count as Gnome, and so do Unity and Pantheon.
    // Lowercase "xfce" still counts as Xfce; i3 and an empty value fall to Other.
    const Case cases[] = {
        {"GNOME", Desktop::Gnome},
        {"ubuntu:GNOME", Desktop::Gnome},
        {"Budgie:GNOME", Desktop::Gnome},
        {"GNOME-Flashback:GNOME", Desktop::Gnome},
        {"Unity", Desktop::Gnome},
        {"Pantheon", Desktop::Gnome},
        {"KDE", Desktop::Kde},
        {"XFCE", Desktop::Xfce},
        {"xfce", Desktop::Xfce},
        {"MATE", Desktop::Mate},
        {"X-Cinnamon", Desktop::Cinnamon},
        {"LXQt", Desktop::Lxqt},
        {"LXDE", Desktop::Lxde},
        {"sway", Desktop::Sway},
        {"i3", Desktop::Other},
        {"", Desktop::Other},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopWallpaper::detectDesktop(QString::fromUtf8(c.value)), c.desktop) << c.value;
}

TEST_F(Installing, GnomeSetsStretchedAndBothTheLightAndTheDarkPicture)
{
    // The fake gsettings prints keys only for list-keys. Here they include picture-uri-dark, so
    // the dark picture is set too.
    m_tools.add(
        QStringLiteral("gsettings"),
        QStringLiteral(
            "[ \"$1\" = list-keys ] && printf 'picture-options\\npicture-uri\\npicture-uri-dark\\n'"));
    QString error;
    ASSERT_TRUE(apply(QStringLiteral("ubuntu:GNOME"), &error)) << error.toStdString();
    const QString schema = QStringLiteral("org.gnome.desktop.background");
    // The dark key is only looked up after picture-uri is set, and only set when list-keys names
    // it.
    EXPECT_EQ(m_tools.calls(), (QList<QStringList>{
                                   {"gsettings", "set", schema, "picture-options", "'stretched'"},
                                   {"gsettings", "set", schema, "picture-uri", "'" + uri() + "'"},
                                   {"gsettings", "list-keys", schema},
                                   {"gsettings", "set", schema, "picture-uri-dark", "'" + uri() + "'"},
                               }));
}

TEST_F(Installing, GnomeWithoutADarkPictureKeySetsOnlyTheOne)
{
    m_tools.add(QStringLiteral("gsettings"),
                QStringLiteral("[ \"$1\" = list-keys ] && printf 'picture-options\\npicture-uri\\n'"));
    ASSERT_TRUE(apply(QStringLiteral("GNOME")));
    // Without picture-uri-dark, the calls stop at options, picture-uri and list-keys.
    EXPECT_EQ(m_tools.calls().size(), 3);
}

TEST_F(Installing, MateAndCinnamonSetTheirOwnBackgroundKeys)
{
    m_tools.add(QStringLiteral("gsettings"));
    ASSERT_TRUE(apply(QStringLiteral("MATE")));
    // MATE's key takes a plain path in quotes, while Cinnamon's picture-uri takes the encoded URI.
    EXPECT_EQ(m_tools.calls(),
              (QList<QStringList>{
                  {"gsettings", "set", "org.mate.background", "picture-options", "'stretched'"},
                  {"gsettings", "set", "org.mate.background", "picture-filename", "'" + m_picture + "'"}}));
    m_tools.clearCalls();
    ASSERT_TRUE(apply(QStringLiteral("X-Cinnamon")));
    EXPECT_EQ(m_tools.calls(), (QList<QStringList>{{"gsettings", "set", "org.cinnamon.desktop.background",
                                                    "picture-options", "'stretched'"},
                                                   {"gsettings", "set", "org.cinnamon.desktop.background",
                                                    "picture-uri", "'" + uri() + "'"}}));
}

TEST_F(Installing, KdeRunsAPlasmaScriptThatStretchesThePictureOnEveryDesktop)
{
    // Both tools exist, yet only one qdbus call is made, which shows qdbus is tried first.
    m_tools.add(QStringLiteral("qdbus"));
    m_tools.add(QStringLiteral("dbus-send"));
    ASSERT_TRUE(apply(QStringLiteral("KDE")));
    const QList<QStringList> calls = m_tools.calls();
    ASSERT_EQ(calls.size(), 1);
    ASSERT_EQ(calls[0].mid(0, 4), (QStringList{"qdbus", "org.kde.plasmashell", "/PlasmaShell",
                                               "org.kde.PlasmaShell.evaluateScript"}));
    const QString script = calls[0].value(4);
    EXPECT_TRUE(script.contains(QStringLiteral("desktops()")));
    EXPECT_TRUE(script.contains(QStringLiteral("d.writeConfig(\"FillMode\", 0)")));
    // The picture is written last, after the other spelling that makes Plasma load it again.
    const QStringList strings = ScriptStrings(script);
    // The first two literals in the script are the picture's URI and the alias's URI.
    EXPECT_EQ(strings.mid(0, 2),
              (QStringList{uri(), QUrl::fromLocalFile(alias()).toString(QUrl::FullyEncoded)}));
    EXPECT_LT(script.indexOf(QStringLiteral("writeConfig(\"Image\", first)")),
              script.indexOf(QStringLiteral("writeConfig(\"Image\", image)")));
}

TEST_F(Installing, KdeFallsBackToDbusSend)
{
    m_tools.add(QStringLiteral("dbus-send"));
    ASSERT_TRUE(apply(QStringLiteral("KDE")));
    const QList<QStringList> calls = m_tools.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].mid(0, 7),
              (QStringList{"dbus-send", "--session", "--dest=org.kde.plasmashell", "--type=method_call",
                           "--print-reply", "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript"}));
    // dbus-send passes the script as a typed "string:" argument.
    EXPECT_TRUE(calls[0].value(7).startsWith(QStringLiteral("string:var image = ")));
}

TEST_F(Installing, XfceSetsEveryMonitorAndWorkspaceItKnows)
{
    // The fake lists properties only when its third argument is -l. The listed paths give three
    // monitor/workspace bases; single-workspace-mode yields none.
    m_tools.add(QStringLiteral("xfconf-query"),
                QStringLiteral(
                    "[ \"$3\" = -l ] && printf '%s\\n' /backdrop/screen0/monitoreDP-1/workspace0/last-image "
                    "/backdrop/screen0/monitoreDP-1/workspace1/color-style "
                    "/backdrop/screen0/monitorHDMI-1/workspace0/last-image /backdrop/single-workspace-mode"));
    QString error;
    ASSERT_TRUE(apply(QStringLiteral("XFCE"), &error)) << error.toStdString();
    QList<QStringList> expected{{"xfconf-query", "-c", "xfce4-desktop", "-l"}};
    for (const char *base :
         {"/backdrop/screen0/monitoreDP-1/workspace0", "/backdrop/screen0/monitoreDP-1/workspace1",
          "/backdrop/screen0/monitorHDMI-1/workspace0"}) {
        const QString b = QString::fromLatin1(base);
        // Each base gets image style 3, then the alias, then the real path, in that order.
        expected.append(
            {"xfconf-query", "-c", "xfce4-desktop", "-p", b + "/image-style", "-n", "-t", "int", "-s", "3"});
        expected.append({"xfconf-query", "-c", "xfce4-desktop", "-p", b + "/last-image", "-n", "-t", "string",
                         "-s", alias()});
        expected.append({"xfconf-query", "-c", "xfce4-desktop", "-p", b + "/last-image", "-n", "-t", "string",
                         "-s", m_picture});
    }
    EXPECT_EQ(m_tools.calls(), expected);
}

TEST_F(Installing, AnUnconfiguredXfceGetsEveryMonitorTimesEveryWorkspace)
{
    // With -l printing nothing, the bases come from xfwm4's answer 2 (workspaces 0 and 1) crossed
    // with xrandr's two monitors.
    m_tools.add(QStringLiteral("xfconf-query"), QStringLiteral("[ \"$2\" = xfwm4 ] && echo 2"));
    m_tools.add(QStringLiteral("xrandr"),
                QStringLiteral("printf 'Monitors: 2\\n 0: +*eDP-1 1920/344x1080/193+0+0  eDP-1\\n"
                               " 1: +HDMI-1 1280/597x1024/336+1920+0  HDMI-1\\n'"));
    ASSERT_TRUE(apply(QStringLiteral("XFCE")));
    QStringList images;
    for (const QStringList &call : m_tools.calls())
        if (call.size() == 10 && call.last() == m_picture)
            images.append(call[4]);
    EXPECT_EQ(images, (QStringList{"/backdrop/screen0/monitoreDP-1/workspace0/last-image",
                                   "/backdrop/screen0/monitoreDP-1/workspace1/last-image",
                                   "/backdrop/screen0/monitorHDMI-1/workspace0/last-image",
                                   "/backdrop/screen0/monitorHDMI-1/workspace1/last-image"}));
}

TEST_F(Installing, LxqtAndLxdeUsePcmanfmWithStretchTwice)
{
    // pcmanfm-qt stays on PATH during the LXDE round, and the calls show that LXDE still uses
    // pcmanfm.
    for (const auto &[desktop, tool] : {std::pair{"LXQt", "pcmanfm-qt"}, std::pair{"LXDE", "pcmanfm"}}) {
        m_tools.clearCalls();
        m_tools.add(QString::fromLatin1(tool));
        ASSERT_TRUE(apply(QString::fromLatin1(desktop))) << desktop;
        const QString name = QString::fromLatin1(tool);
        EXPECT_EQ(m_tools.calls(),
                  (QList<QStringList>{{name, "--set-wallpaper", alias(), "--wallpaper-mode", "stretch"},
                                      {name, "--set-wallpaper", m_picture, "--wallpaper-mode", "stretch"}}))
            << desktop;
    }
}

TEST_F(Installing, SwayGetsTheBackgroundOfEveryOutput)
{
    m_tools.add(QStringLiteral("swaymsg"));
    ASSERT_TRUE(apply(QStringLiteral("sway")));
    const QList<QStringList> calls = m_tools.calls();
    ASSERT_EQ(calls.size(), 1);
    // Argument 4 is the quoted path word. SwaySees has to turn it back into the exact picture
    // path.
    EXPECT_EQ(calls[0].size(), 6);
    EXPECT_EQ(calls[0].mid(0, 4), (QStringList{"swaymsg", "output", "*", "bg"}));
    EXPECT_EQ(calls[0].value(5), QStringLiteral("stretch"));
    EXPECT_EQ(SwaySees(calls[0].value(4)), m_picture);
}

TEST(DesktopWallpaper, SwayPathWordSurvivesQuotesSpacesAndShellCharacters)
{
    // The paths carry spaces, both quote kinds, ";", "$HOME", backticks, a glob and backslashes.
    // Each must pass quote stripping and wordexp unchanged.
    for (const char *path :
         {"/home/u/.local/share/qelvio/source/DeskTopBG/Mix.bmp", "/home/u/我的 图片/Mix.bmp",
          "/home/o'neil/Mix.bmp", "/tmp/say \"hi\"/a;b,c/Mix.bmp", "/tmp/$HOME/`id`/*.bmp",
          "/tmp/back\\slash/it's/Mix.bmp"}) {
        const QString text = QString::fromUtf8(path);
        EXPECT_EQ(SwaySees(DesktopWallpaper::swayPathWord(text)), text) << path;
    }
}

TEST(DesktopWallpaper, ScriptAndGVariantStringsEscapeEverythingSpecial)
{
    const QString tricky = QStringLiteral("/tmp/a\"b\\c'd\ne\u2028f/图.bmp");
    // The literal must decode back to the input, and neither newline nor U+2028 may appear raw.
    EXPECT_EQ(ScriptStrings(DesktopWallpaper::scriptString(tricky)), QStringList{tricky});
    EXPECT_FALSE(DesktopWallpaper::scriptString(tricky).contains(u'\n'));
    EXPECT_EQ(DesktopWallpaper::gvariantString(QStringLiteral("it's a\\b\n图")),
              QStringLiteral("'it\\'s a\\\\b\\u000a图'"));
}

TEST_F(Installing, OtherX11DesktopsUseFehOrXwallpaperWithTheJpegOfThePicture)
{
    m_tools.add(QStringLiteral("feh"));
    m_tools.add(QStringLiteral("xwallpaper"));
    // With both tools present, feh is used alone, on the picture itself.
    ASSERT_TRUE(apply(QStringLiteral("i3"), nullptr, QStringLiteral(":0")));
    EXPECT_EQ(m_tools.calls(), (QList<QStringList>{{"feh", "--bg-scale", m_picture}}));

    // Without feh, xwallpaper needs a Mix.Jpg beside the picture. It fails naming JPEG until one
    // is written, then stretches that file.
    QFile::remove(m_tools.folder() + QStringLiteral("/feh"));
    m_tools.clearCalls();
    QString error;
    EXPECT_FALSE(apply(QStringLiteral("i3"), &error, QStringLiteral(":0")));
    EXPECT_TRUE(error.contains(QStringLiteral("JPEG"))) << error.toStdString();
    testfiles::writeAll(m_data.picture(QStringLiteral("Mix.Jpg")), "jpeg");
    ASSERT_TRUE(apply(QStringLiteral("i3"), &error, QStringLiteral(":0"))) << error.toStdString();
    EXPECT_EQ(m_tools.calls(), (QList<QStringList>{{"xwallpaper", "--stretch", m_data.picture("Mix.Jpg")}}));
}

TEST_F(Installing, NoWorkingMethodIsAnErrorNamingWhatFailed)
{
    struct Case
    {
        const char *desktop;
        const char *display;
        const char *tool;
        const char *body;
        const char *expected;
    };
    // An empty tool means none is on PATH, and the error names the expected tool. A failing tool's
    // stderr or exit code ("退出码 3") goes into the error. Hyprland without a display fails on the
    // X11 display even with feh present.
    const Case cases[] = {
        {"GNOME", "", "", "", "gsettings"},
        {"GNOME", "", "gsettings", "echo 'No such schema' >&2; exit 1", "No such schema"},
        {"KDE", "", "", "", "qdbus"},
        {"KDE", "", "qdbus", "exit 3", "退出码 3"},
        {"XFCE", "", "", "", "xfconf-query"},
        {"LXQt", "", "", "", "pcmanfm-qt"},
        {"sway", "", "swaymsg", "echo 'Error: Invalid syntax' >&2; exit 2", "Invalid syntax"},
        {"i3", ":0", "", "", "feh"},
        {"Hyprland", "", "feh", "", "X11 显示"},
    };
    for (const Case &c : cases) {
        FakeTools tools;
        if (*c.tool)
            tools.add(QString::fromLatin1(c.tool), QString::fromUtf8(c.body));
        DesktopWallpaper installer(
            tools.environment(QString::fromLatin1(c.desktop), QString::fromLatin1(c.display)));
        QString error;
        EXPECT_FALSE(installer.apply(m_picture, &error)) << c.desktop;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected)))
            << c.desktop << ": " << error.toStdString();
    }
}

TEST_F(Installing, AToolThatNeverEndsCountsAsFailed)
{
    // exec makes the sleep replace the script's shell, so the timeout alone ends it.
    m_tools.add(QStringLiteral("pcmanfm-qt"), QStringLiteral("exec /bin/sleep 30"));
    DesktopWallpaper installer(m_tools.environment(QStringLiteral("LXQt")));
    // 300 ms is far below the tool's 30 s, so the call must end by timeout, and the error names
    // the tool.
    installer.setToolTimeout(300);
    QString error;
    EXPECT_FALSE(installer.apply(m_picture, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("pcmanfm-qt"))) << error.toStdString();
}

TEST_F(Installing, AMissingPictureIsNeverHandedToADesktop)
{
    m_tools.add(QStringLiteral("gsettings"));
    DesktopWallpaper installer(m_tools.environment(QStringLiteral("GNOME")));
    QString error;
    // The picture does not exist, so apply fails before any tool runs.
    EXPECT_FALSE(installer.apply(m_data.picture(QStringLiteral("nothing.bmp")), &error));
    EXPECT_TRUE(m_tools.calls().isEmpty());
}
