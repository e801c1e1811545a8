// The whole wallpaper command on a 1920 × 1080 background: gather and draw the desk page, mix it into
// the background, write Mix.bmp, the JPEG round trip through Mix.Jpg, and the installation through a
// fake gsettings (the process start is part of the cost a real desktop tool has too). The steps are
// also measured one by one. Report the median of the repetitions:
//
//   bench_wallpaper --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//
// The files go to $QELVIO_BENCH_DIR, or a temporary folder.
#include "store/TDM.h"
#include "support/DataFolder.h"
#include "support/TextFile.h"
#include "wallpaper/CalendarImage.h"
#include "wallpaper/CellGathering.h"
#include "wallpaper/TMixPicFrm.h"
#include "wallpaper/WallpaperCommands.h"
#include "wallpaper/codecs/CBmp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace qelvio::codecs;
using namespace qelvio::store;
using namespace qelvio::support;
using namespace qelvio::wallpaper;

namespace {

// A data folder with a month of notes, a 1920 × 1080 background and a fake desktop tool.
class Setup
{
  public:
    // Builds the shared fixture in a fresh temporary folder under $QELVIO_BENCH_DIR (or the system
    // temp folder), then runs the wallpaper command once, so every benchmark finds Content.bmp,
    // Mix.bmp and Mix.Jpg already on disk.
    Setup()
        : m_dir(qEnvironmentVariable("QELVIO_BENCH_DIR", QDir::tempPath()) +
                QStringLiteral("/qelvio-bench-XXXXXX")),
          m_folder(m_dir.path())
    {
        // mkpath creates any missing parents and also succeeds when the folder already exists;
        // both folders are made before the database file is opened and B1.bmp is written into
        // them.
        QDir().mkpath(m_folder.db3());
        QDir().mkpath(m_folder.pictureFolder());
        m_database = std::make_unique<TDM>(m_folder.databaseFile());
        // Every cell of March 2024 gets its own numbered note, so the rendered month has text in
        // each cell.
        std::array<QByteArray, TDM::CellCount> notes;
        for (int k = 0; k < TDM::CellCount; ++k)
            notes[std::size_t(k)] =
                QStringLiteral("第%1格：上午开会，下午写报告，晚上和家人一起吃饭。").arg(k).toUtf8();
        m_database->saveMonthCells(TDM::monthKey(2024, 3), notes);

        // A gradient background: red rises with x and green with y, with blue fixed at 160. For x
        // = 960 the red is 960 * 255 / 1920 = 127, and at x = 1919 it reaches 254.
        QImage background(1920, 1080, QImage::Format_RGB32);
        for (int y = 0; y < background.height(); ++y)
            for (int x = 0; x < background.width(); ++x)
                background.setPixel(x, y, qRgb(x * 255 / 1920, y * 255 / 1080, 160));
        CBmp::saveBmp(background, m_folder.pictureFolder() + QStringLiteral("/B1.bmp"), 24);
        qelvio::support::writeTextLines(m_folder.pictureListFile(), {"B1.bmp", "B1.bmp"});

        // The fake gsettings prints picture-uri-dark when its first argument is list-keys, and
        // exits 0 for every call. The owner gets read, write and execute permission so the script
        // can be run.
        const QString tool = m_dir.filePath(QStringLiteral("gsettings"));
        QFile script(tool);
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\n[ \"$1\" = list-keys ] && echo picture-uri-dark\nexit 0\n");
        script.close();
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // PATH is replaced by the temporary folder alone, so the fake tool is the only gsettings
        // that can be found by name.
        m_environment.insert(QStringLiteral("PATH"), m_dir.path());
        m_environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));

        m_commands = std::make_unique<WallpaperCommands>(*m_database, m_folder, nullptr);
        // The environment is handed to the installer before the first command runs, so even the
        // warm-up installation uses the fake tool.
        m_commands->renderer().installer().setEnvironment(m_environment);
        m_commands->LoadBGPicList(false);
        // Every step finds the files of an earlier command, whichever benchmark runs first.
        bool ask = false;
        m_commands->N_SetDeskTopBGClick(WallpaperCommands::VisiblePage::DeskMonthCalendar, QDate(2024, 3, 15),
                                        ask);
    }

    // These accessors return references to members, which stay valid for the life of the static
    // Setup.
    WallpaperCommands &commands() { return *m_commands; }
    TDM &database() { return *m_database; }
    const qelvio::support::DataFolder &folder() const { return m_folder; }
    const QProcessEnvironment &environment() const { return m_environment; }

  private:
    // Declaration order sets the build order. m_dir comes first because m_folder is built from its
    // path. Members are destroyed in reverse order, so the commands and the database go before the
    // temporary folder is removed.
    QTemporaryDir m_dir;
    qelvio::support::DataFolder m_folder;
    QProcessEnvironment m_environment;
    std::unique_ptr<TDM> m_database;
    // Declared after m_database because it is built from *m_database, and so it is destroyed
    // first.
    std::unique_ptr<WallpaperCommands> m_commands;
};

// A function-local static: it is built once, on the first benchmark that asks for it, so none of
// the setup cost falls inside a timed loop.
Setup &TheSetup()
{
    static Setup setup;
    return setup;
}

// The same day as the warm-up command, so each benchmark works on the month prepared in Setup.
const QDate Shown(2024, 3, 15);

void WholeCommand(benchmark::State &state)
{
    Setup &setup = TheSetup();
    bool ask = false;
    for (auto _ : state) {
        if (!setup.commands().N_SetDeskTopBGClick(WallpaperCommands::VisiblePage::DeskMonthCalendar, Shown,
                                                  ask))
            state.SkipWithError("the wallpaper command failed");
    }
}
// Wall time is measured because the command spends time in process starts and file writes that
// thread CPU time would not count.
BENCHMARK(WholeCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

void GatherAndRenderMonth(benchmark::State &state)
{
    Setup &setup = TheSetup();
    for (auto _ : state) {
        GatherMonthCells(setup.database(), Shown, setup.commands().renderer().cells());
        // Rendering works on the cells just gathered, so both steps are timed together.
        if (!setup.commands().renderer().RenderMonthImage(nullptr))
            state.SkipWithError("Content.bmp could not be written");
    }
}
BENCHMARK(GatherAndRenderMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

void MixOnto1920By1080(benchmark::State &state)
{
    Setup &setup = TheSetup();
    // Both pictures are read once, outside the loop, so only the copy into the mixer and the mix
    // itself are timed.
    const auto content = CBmp::readPicture(setup.commands().renderer().ContentFile());
    const auto background = CBmp::readPicture(setup.folder().pictureFolder() + QStringLiteral("/B1.bmp"));
    if (!content || !background) {
        state.SkipWithError("the pictures of the command are missing");
        return;
    }
    for (auto _ : state) {
        TMixPicFrm mixer;
        mixer.img1 = *content;
        mixer.img2 = *background;
        // DoNotOptimize keeps the mixed pixels in use, so the mix cannot be dropped as dead code.
        benchmark::DoNotOptimize(mixer.mix().constBits());
    }
}
BENCHMARK(MixOnto1920By1080)->Unit(benchmark::kMillisecond)->UseRealTime();

void JpegRoundTrip(benchmark::State &state)
{
    Setup &setup = TheSetup();
    const QString bmp = setup.commands().mixBmpFile();
    const QString jpg = setup.commands().mixJpgFile();
    for (auto _ : state) {
        const auto mixed = CBmp::readPicture(bmp);
        // Any failed step (the BMP read, the JPEG save or the JPEG-to-BMP conversion) skips the
        // iteration with the same error.
        if (!mixed || !CBmp::saveJpeg(*mixed, jpg) || CBmp::JpgToBmp(jpg).isEmpty())
            state.SkipWithError("JPEG round trip failed");
    }
}
BENCHMARK(JpegRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void InstallThroughFakeTool(benchmark::State &state)
{
    Setup &setup = TheSetup();
    // Built from the Setup environment, so apply finds the fake gsettings through PATH.
    DesktopWallpaper installer(setup.environment());
    for (auto _ : state) {
        if (!installer.apply(setup.commands().mixBmpFile(), nullptr))
            state.SkipWithError("installation failed");
    }
}
BENCHMARK(InstallThroughFakeTool)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
