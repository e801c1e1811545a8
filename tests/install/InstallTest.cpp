// Installs this build into a temporary prefix, as the Debian package does, and checks
// what a user's system then holds: the programs and shared files in their places, the
// desktop entry and AppStream metadata as their validators see them, the icon sizes,
// the manual pages, and the installed programs running from there.
#include "tests/helpers/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Every installed path the tests look at for the desktop entry, the metadata and the icons is
// composed from this id.
const QString kAppId = QStringLiteral("io.qelvio.Qelvio");
// Each size must be installed as hicolor/<size>x<size>/apps/<id>.png and is checked for its drawn
// content.
const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// finished is true only when the process started, ended within the wait and exited normally;
// exitCode stays -1 when it never started.
struct RunResult
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end with the given standard input and environment. The start may take 10 s
// and the run 120 s, after which the process is killed. If the start fails, Qt's error string goes
// into err and finished stays false.
RunResult run(const QString &program, const QStringList &arguments, const QByteArray &input = {},
              const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    RunResult result;
    if (!process.waitForStarted(10000)) {
        result.err = process.errorString().toUtf8();
        return result;
    }
    if (!input.isEmpty())
        process.write(input);
    // Closing the write channel even when there is no input gives the child end-of-file, so a
    // program that reads standard input ends instead of waiting out the timeout.
    process.closeWriteChannel();
    // A crash counts as unfinished, the same as a timeout, so tests that assert finished catch
    // both.
    result.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    if (!result.finished)
        process.kill();
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Each test runs in a process of its own, so each installs afresh into its own root
// (<root>/usr is the prefix, as in the package). The installs of parallel tests take
// turns because `cmake --install` rewrites the build folder's install manifest.
class InstalledTree : public ::testing::Test
{
  protected:
    // Runs once per suite, which here means once per process, before any test's SetUp. The install
    // result is stored rather than asserted, so SetUp can fail every test on it.
    static void SetUpTestSuite()
    {
        s_root = std::make_unique<QTemporaryDir>();
        // The lock file lives in the shared build folder, so installs from parallel processes wait
        // their turn. It is released when lock goes out of scope after the install, and a lock
        // older than ten minutes counts as stale, so a dead holder does not block later runs.
        QLockFile lock(QStringLiteral(QELVIO_BINARY_DIR "/tests/install/install.lock"));
        lock.setStaleLockTime(10 * 60 * 1000);
        lock.lock();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // cmake --install puts DESTDIR in front of the prefix, so an inherited DESTDIR would send
        // the files outside s_root.
        environment.remove(QStringLiteral("DESTDIR"));
        s_install = run(QStringLiteral(QELVIO_CMAKE_COMMAND),
                        {QStringLiteral("--install"), QStringLiteral(QELVIO_BINARY_DIR),
                         QStringLiteral("--prefix"), prefix()},
                        {}, environment);
    }
    // Destroying the QTemporaryDir removes the whole installed tree.
    static void TearDownTestSuite() { s_root.reset(); }

    void SetUp() override
    {
        // Checked again in every test, so a failed install fails each test and shows cmake's
        // output there.
        ASSERT_TRUE(s_root->isValid());
        ASSERT_TRUE(s_install.finished && s_install.exitCode == 0)
            << "cmake --install failed:\n"
            << s_install.out.constData() << s_install.err.constData();
    }

    static QString root() { return s_root->path(); }
    // root holds only usr; prefix is what cmake installs into, and installed maps a path relative
    // to it, such as bin/qelvio, onto the tree.
    static QString prefix() { return s_root->path() + QStringLiteral("/usr"); }
    static QString installed(const QString &relativePath) { return prefix() + u'/' + relativePath; }

    // The lines "Key=value" of the desktop entry, keys with their locale suffix.
    static QMap<QString, QString> desktopEntry()
    {
        QMap<QString, QString> entries;
        const QString text = QString::fromUtf8(
            testfiles::readAll(installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId))));
        // Splitting at the first '=' keeps values that contain '=' whole. Section headers and
        // blank lines have no '=' and are dropped, as are comments, and a key seen twice keeps its
        // last value.
        for (const QString &line : text.split(u'\n')) {
            const qsizetype equals = line.indexOf(u'=');
            if (equals > 0 && !line.startsWith(u'#'))
                entries.insert(line.left(equals), line.mid(equals + 1));
        }
        return entries;
    }

    // Inline static members give the suite's shared root and install result one definition per
    // process.
    inline static std::unique_ptr<QTemporaryDir> s_root;
    inline static RunResult s_install;
};

TEST_F(InstalledTree, HoldsEveryFileInItsPlace)
{
    struct Expected
    {
        QString path;
        bool executable;
    };
    // Only the two programs must be executable; every other file must not be.
    std::vector<Expected> expected = {
        {QStringLiteral("bin/qelvio-cal"), true},
        {QStringLiteral("share/qelvio/help/index.html"), false},
        {QStringLiteral("share/applications/%1.desktop").arg(kAppId), false},
        {QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId), false},
        {QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId), false},
        {QStringLiteral("share/man/man1/qelvio.1.gz"), false},
        {QStringLiteral("share/man/man1/qelvio-cal.1.gz"), false},
    };
    for (const int size : kIconSizes)
        expected.push_back(
            {QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId), false});
    expected.push_back({QStringLiteral("bin/qelvio"), true});
    expected.push_back({QStringLiteral("share/qelvio/pictures/A1.bmp"), false});
    for (const Expected &file : expected) {
        SCOPED_TRACE(file.path.toStdString());
        const QFileInfo info(installed(file.path));
        // ASSERT stops this test at the first missing file, since size and mode would mean nothing
        // for it; SCOPED_TRACE names which file it was.
        ASSERT_TRUE(info.isFile());
        EXPECT_GT(info.size(), 0);
        EXPECT_EQ(info.isExecutable(), file.executable);
    }
    // The help page must be the source tree's file, byte for byte.
    EXPECT_EQ(testfiles::readAll(installed(QStringLiteral("share/qelvio/help/index.html"))),
              testfiles::readAll(QStringLiteral(QELVIO_SOURCE_TREE "/assets/help/index.html")));
}

TEST_F(InstalledTree, InstallsNothingOutsideItsPrefix)
{
    // Hidden entries are listed too, so a stray dotfile at the root or under usr also fails the
    // test.
    const QStringList top = QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    EXPECT_EQ(top, QStringList{QStringLiteral("usr")});
    const QStringList underPrefix =
        QDir(prefix()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    EXPECT_EQ(underPrefix, (QStringList{QStringLiteral("bin"), QStringLiteral("share")}));
}

TEST_F(InstalledTree, IconSizesAreRenderedFromTheDrawing)
{
    QSvgRenderer drawing(installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId)));
    ASSERT_TRUE(drawing.isValid());
    for (const int size : kIconSizes) {
        SCOPED_TRACE(size);
        const QImage icon(
            installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId)));
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(size, size));
        EXPECT_TRUE(icon.hasAlphaChannel());
        // The corners are transparent, the header is red, the page below it is light.
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
        // The sample points scale with the size, using integer division: at 32 the header pixel is
        // (12, 8) and the page pixel is (6, 25).
        const QColor header = icon.pixelColor(size / 2 - size / 8, size * 27 / 100);
        // Red above 150 with green below 110 passes as the red header; lightness above 200 with
        // full alpha passes as the light, opaque page.
        EXPECT_GT(header.red(), 150);
        EXPECT_LT(header.green(), 110);
        const QColor page = icon.pixelColor(size * 20 / 100, size * 80 / 100);
        EXPECT_GT(page.lightness(), 200);
        EXPECT_EQ(page.alpha(), 255);
    }
}

TEST_F(InstalledTree, DesktopEntryPassesTheValidator)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (Debian package desktop-file-utils)";
    const RunResult result =
        run(validator, {installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId))});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    // Warnings and hints leave the exit status at 0; they count as failures here.
    EXPECT_EQ(result.out + result.err, QByteArray());
}

TEST_F(InstalledTree, DesktopEntryStartsAnInstalledProgramWithAnInstalledIcon)
{
    const QMap<QString, QString> entry = desktopEntry();
    // The program is Exec's first space-separated word, which leaves out any arguments or field
    // codes that follow it.
    const QString program = entry.value(QStringLiteral("Exec")).section(u' ', 0, 0);
    ASSERT_FALSE(program.isEmpty());
    EXPECT_FALSE(program.contains(u'/')) << "Exec must find the program on PATH, wherever the prefix is";
    EXPECT_EQ(entry.value(QStringLiteral("TryExec")), program);
    // TryExec naming the same program, and that name being executable under bin, means the entry
    // launches what was installed.
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("bin/") + program)).isExecutable());

    const QString icon = entry.value(QStringLiteral("Icon"));
    EXPECT_EQ(icon, kAppId);
    EXPECT_TRUE(
        QFileInfo::exists(installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(icon))));
    for (const int size : kIconSizes) {
        EXPECT_TRUE(QFileInfo::exists(
            installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(icon))))
            << size;
    }

    // SkipEmptyParts drops the empty item that a trailing ';' leaves.
    const QStringList categories = entry.value(QStringLiteral("Categories")).split(u';', Qt::SkipEmptyParts);
    EXPECT_TRUE(categories.contains(QStringLiteral("Office")));
    EXPECT_TRUE(categories.contains(QStringLiteral("Calendar")));
    EXPECT_TRUE(entry.value(QStringLiteral("Name")).startsWith(QStringLiteral("Qelvio")));
    EXPECT_EQ(entry.value(QStringLiteral("Name[zh_CN]")), QStringLiteral("Qelvio 月历记事本"));
}

TEST_F(InstalledTree, MetadataPassesTheValidator)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (validator.isEmpty())
        GTEST_SKIP() << "appstreamcli is not installed (Debian package appstream)";
    // validate-tree also checks that the metadata's launchable desktop entry is installed.
    const RunResult result =
        run(validator, {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), root()});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.out.constData() << result.err.constData();
}

TEST_F(InstalledTree, ManualPagesNameTheInstalledFilesAndFormatCleanly)
{
    // groff is optional. Without it both pages are still unpacked and checked for their text, and
    // the skip comes only after the loop, so any earlier failure is still recorded.
    const QString formatter = QStandardPaths::findExecutable(QStringLiteral("groff"));
    for (const QString &page : {QStringLiteral("qelvio.1.gz"), QStringLiteral("qelvio-cal.1.gz")}) {
        SCOPED_TRACE(page.toStdString());
        const RunResult unpacked =
            run(QStringLiteral("gzip"),
                {QStringLiteral("-dc"), installed(QStringLiteral("share/man/man1/") + page)});
        ASSERT_TRUE(unpacked.finished && unpacked.exitCode == 0) << unpacked.err.constData();
        EXPECT_FALSE(unpacked.out.contains("@QELVIO_")) << "a placeholder was left unfilled";
        // QELVIO_VERSION is joined to the literal at compile time, so the page must name this
        // build's version.
        EXPECT_TRUE(unpacked.out.contains("Qelvio " QELVIO_VERSION));
        if (page == u"qelvio.1.gz") {
            // The help path must carry this run's temporary prefix, not some other location.
            EXPECT_TRUE(
                unpacked.out.contains((prefix() + QStringLiteral("/share/qelvio/help/index.html")).toUtf8()));
        }
        if (formatter.isEmpty())
            continue;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A fixed UTF-8 locale keeps groff's behaviour independent of the caller's locale.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // -ww turns on every warning and -z discards the formatted output, so standard error holds
        // only warnings and must be empty; -Kutf8 reads the input, Chinese text included, as
        // UTF-8.
        const RunResult formatted =
            run(formatter,
                {QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-Kutf8"),
                 QStringLiteral("-ww"), QStringLiteral("-z")},
                unpacked.out, environment);
        ASSERT_TRUE(formatted.finished);
        EXPECT_EQ(formatted.exitCode, 0);
        EXPECT_EQ(formatted.err, QByteArray());
    }
    if (formatter.isEmpty())
        GTEST_SKIP() << "groff is not installed (Debian package groff-base); the pages were not formatted";
}

TEST_F(InstalledTree, CalendarToolRunsFromTheInstalledTree)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
        QStringList expectedLines;
    };
    // Three valid calls, then three refused with status 2: a date that does not exist, the year
    // 2101, and a --tsv range whose start lies after its end.
    const Case cases[] = {
        {{QStringLiteral("2024-02-10")},
         0,
         {QStringLiteral("公历：2024年2月10日 星期六"), QStringLiteral("农历：2024年正月初一"),
          QStringLiteral("干支：甲辰年（以立春为界）"), QStringLiteral("节日：春节")}},
        {{QStringLiteral("--tsv"), QStringLiteral("2024-06-10"), QStringLiteral("2024-06-10")},
         0,
         {QStringLiteral("2024-06-10\t2024\t5\t0\t5\t五月\t初五\t甲辰\t龙\t双子\t\t端午节\t\t\t休\t端午节")}},
        {{QStringLiteral("-m"), QStringLiteral("2024-06")}, 0, {QStringLiteral("2024年6月")}},
        {{QStringLiteral("2023-02-29")}, 2, {}},
        {{QStringLiteral("2101-01-01")}, 2, {}},
        {{QStringLiteral("--tsv"), QStringLiteral("2024-06-11"), QStringLiteral("2024-06-10")}, 2, {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.arguments.join(u' ').toStdString());
        const RunResult result = run(installed(QStringLiteral("bin/qelvio-cal")), test.arguments);
        ASSERT_TRUE(result.finished) << result.err.constData();
        EXPECT_EQ(result.exitCode, test.exitCode) << result.err.constData();
        // Lines are trimmed and found anywhere in the output, so neither their order nor their
        // padding matters.
        QStringList lines = QString::fromUtf8(result.out).split(u'\n');
        for (QString &line : lines)
            line = line.trimmed();
        for (const QString &line : test.expectedLines)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\nnot in:\n"
                                              << result.out.constData();
        // A refused call must print nothing on standard output, and its error must begin with the
        // program's name.
        if (test.exitCode != 0) {
            EXPECT_EQ(result.out, QByteArray());
            EXPECT_TRUE(result.err.startsWith("qelvio-cal: "));
        }
    }
}

// The installed program finds no DB3 beside itself, so it must keep everything in the
// user's data folder and seed it there, writing nothing into the installed tree.
TEST_F(InstalledTree, InstalledProgramSeedsTheUserDataFolderNotItsOwn)
{
    // The program gets a HOME, a config folder and a runtime folder of its own under a throwaway
    // folder. The installed tree's listing is compared before and after the run.
    const QTemporaryDir user;
    ASSERT_TRUE(user.isValid());
    const QString home = user.path() + QStringLiteral("/home");
    const QString dataHome = home + QStringLiteral("/.local/share");
    const QString runtime = user.path() + QStringLiteral("/run");
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QDir().mkdir(runtime));
    // XDG_RUNTIME_DIR is made owner-only, the mode Qt expects of that folder.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Every file and folder under the prefix, sorted, so writing nothing into the installed tree
    // becomes equality of two lists.
    const auto installedFiles = [this] {
        QStringList files;
        QDirIterator it(prefix(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    };
    const QStringList before = installedFiles();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    // With XDG_DATA_HOME unset, the data folder falls back to HOME/.local/share, which dataHome
    // spells out.
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // The offscreen platform lets the GUI start without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(home);
    program.start(installed(QStringLiteral("bin/qelvio")), {});
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();

    const QString dataFolder = dataHome + QStringLiteral("/qelvio");
    // The two databases and the default background are the files a new data folder must receive.
    const QStringList seeded = {QStringLiteral("DB3/CalendarD.db"), QStringLiteral("DB3/loginstr.db"),
                                QStringLiteral("source/DeskTopBG/A1.bmp")};
    const auto allSeeded = [&] {
        for (const QString &file : seeded)
            if (!QFileInfo::exists(dataFolder + u'/' + file))
                return false;
        return true;
    };
    QElapsedTimer clock;
    clock.start();
    // Polls every 100 ms until all seeded files exist, the program ends, or a minute passes; here
    // waitForFinished is only a wait that returns early when the program ends.
    while (!allSeeded() && program.state() == QProcess::Running && clock.elapsed() < 60000)
        program.waitForFinished(100);
    // Read before terminate, so an exit at start is told apart from the ending this test causes.
    const bool stillRunning = program.state() == QProcess::Running;
    // terminate comes first, and kill follows only if the program has not ended within 10 s.
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(10000);
    }

    EXPECT_TRUE(stillRunning) << "qelvio ended at start:\n" << program.readAllStandardError().constData();
    for (const QString &file : seeded)
        EXPECT_TRUE(QFileInfo::exists(dataFolder + u'/' + file)) << file.toStdString();
    EXPECT_EQ(installedFiles(), before);
    // The installed copy of the default picture is the very picture a new folder gets;
    // only the resolution field of the file follows the screen.
    const QImage seededPicture(dataFolder + QStringLiteral("/source/DeskTopBG/A1.bmp"));
    const QImage installedPicture(installed(QStringLiteral("share/qelvio/pictures/A1.bmp")));
    ASSERT_FALSE(installedPicture.isNull());
    // The installed picture must be 1024 by 768; converting both images to 32-bit RGB lets
    // pixel-format differences between the two files go uncounted.
    EXPECT_EQ(installedPicture.size(), QSize(1024, 768));
    EXPECT_TRUE(seededPicture.convertToFormat(QImage::Format_RGB32) ==
                installedPicture.convertToFormat(QImage::Format_RGB32));
}

} // namespace
