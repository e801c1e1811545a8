// The wallpaper command from the question to the installed picture: the rotation over the list,
// missing backgrounds, the question and its "下次不再提示", which page is drawn, the files written and
// what the user is told when something fails.
#include "wallpaper/WallpaperCommands.h"

#include "store/TDM.h"
#include "support/TextFile.h"
#include "tests/wallpaper/WallpaperTestSupport.h"
#include "wallpaper/TInforFrm.h"
#include "wallpaper/codecs/CBmp.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

using namespace qelvio::codecs;
using namespace qelvio::store;
using namespace qelvio::wallpaper;

using wallpapertest::SolidPicture;
using Page = WallpaperCommands::VisiblePage;

namespace {

// The three colours differ by 160 in every channel, so usedBackground can tell them apart even
// after JPEG rounding.
const QRgb P1 = qRgb(200, 40, 40);
const QRgb P2 = qRgb(40, 200, 40);
const QRgb P3 = qRgb(40, 40, 200);

// Members are built in declaration order. The database and the command therefore see m_data's
// folder already in place, and each test starts from a fresh folder, fresh fake tools and an empty
// message catcher.
class WallpaperCommand : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fake gsettings under a GNOME environment makes every install a recorded gsettings call
        // instead of a real desktop change. A later test shows that a settings file holding "1"
        // keeps the question on and "0" turns it off.
        m_tools.add(QStringLiteral("gsettings"));
        m_commands.renderer().installer().setEnvironment(m_tools.environment(QStringLiteral("GNOME")));
        m_commands.renderer().installer().setToolTimeout(5000);
        addBackground(QStringLiteral("P1.bmp"), P1);
        addBackground(QStringLiteral("P2.bmp"), P2);
        addBackground(QStringLiteral("P3.bmp"), P3);
        testfiles::writeAll(m_data.folder().pictureListFile(), "P1.bmp\r\nP1.bmp\r\nP2.bmp\r\nP3.bmp\r\n");
        testfiles::writeAll(m_data.folder().wallpaperSettingsFile(), "1\r\n");
        // LoadBGPicList has to run after the list and settings files are written, because it reads
        // them.
        m_commands.LoadBGPicList(false);
    }

    void addBackground(const QString &name, QRgb colour)
    {
        // Every background is 1024x768, the same size WritesMixBmpAt24BitsDecodedFromABaselineJpeg
        // expects of Mix.bmp.
        wallpapertest::saveBmp(SolidPicture(1024, 768, colour), m_data.picture(name));
    }

    // Runs the command without the question.
    bool run(Page page = Page::DeskMonthCalendar)
    {
        // The flag goes by reference because the command can switch it off. With it false, no
        // dialog is shown.
        bool ask = false;
        // The date picks May 2010, the month under which tests store notes with
        // TDM::monthKey(2010, 5).
        return m_commands.N_SetDeskTopBGClick(page, QDate(2010, 5, 12), ask);
    }

    // Runs the command with the question on, answering it as the user would.
    bool runAnswering(const std::function<void(TInforFrm *)> &answer, bool &ask)
    {
        // The answer is queued on the event loop, so it only runs once the loop turns while the
        // command waits on its dialog. Calling it directly would act before the dialog is up.
        QTimer::singleShot(0, [this, answer] { answer(m_commands.inforFrm()); });
        return m_commands.N_SetDeskTopBGClick(Page::DeskMonthCalendar, QDate(2010, 5, 12), ask);
    }

    // The colour of the background the last wallpaper was made from (its top left corner lies outside
    // the content), as it comes back from the JPEG.
    QRgb usedBackground() const
    {
        // If Mix.bmp can't be read, 0 is returned, and that equals none of P1, P2 or P3.
        const auto picture = CBmp::readPicture(m_commands.mixBmpFile());
        if (!picture)
            return 0;
        const QRgb corner = picture->pixel(0, 0);
        // Mix.bmp holds the decoded JPEG, so a tolerance of 8 per channel absorbs rounding. If
        // nothing matches, the raw corner is returned so a failing test shows the real colour.
        for (const QRgb colour : {P1, P2, P3})
            if (std::abs(qRed(corner) - qRed(colour)) < 8 && std::abs(qGreen(corner) - qGreen(colour)) < 8 &&
                std::abs(qBlue(corner) - qBlue(colour)) < 8)
                return colour;
        return corner;
    }

    QList<QStringList> installs() const
    {
        QList<QStringList> calls;
        // QStringList::contains matches whole elements. Only calls that name the "picture-uri" key
        // count, one per GNOME install; the options and list-keys calls do not, nor would
        // "picture-uri-dark".
        for (const QStringList &call : m_tools.calls())
            if (call.contains(QStringLiteral("picture-uri")))
                calls.append(call);
        return calls;
    }

    static void click(TInforFrm *dialog, const char *name)
    {
        QWidget *button = dialog->findChild<QWidget *>(QLatin1String(name));
        // An ASSERT in a void helper returns from click only; the test itself goes on and is
        // marked failed.
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    wallpapertest::TempDataFolder m_data;
    wallpapertest::FakeTools m_tools;
    wallpapertest::MessageCatcher m_messages;
    // m_commands is declared after m_database and m_data because it is built from both.
    TDM m_database{m_data.folder().databaseFile()};
    WallpaperCommands m_commands{m_database, m_data.folder(), nullptr};
};

} // namespace

// Loading the list leaves the index at 3, which names P3. Each command uses the entry at the index
// and steps it down by one, wrapping from entry 1 back to the last entry. That gives P3, P2, P1,
// P3, P2. Each success installs once and shows no message.
TEST_F(WallpaperCommand, SuccessiveCommandsUseP3P2P1P3P2)
{
    EXPECT_EQ(m_commands.rotation().BGPicIndex(), 3);
    QList<QRgb> used;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(run()) << m_messages.texts().toStdString();
        used.append(usedBackground());
    }
    EXPECT_EQ(used, (QList<QRgb>{P3, P2, P1, P3, P2}));
    EXPECT_EQ(installs().size(), 5);
    EXPECT_TRUE(m_messages.messages().isEmpty());
}

TEST_F(WallpaperCommand, FirstRunWithTheDefaultListUsesA1)
{
    // With the list file gone, LoadBGPicList falls back to a default list. The test expects A1 at
    // index 0, and after one command the index has moved up to 1.
    QFile::remove(m_data.folder().pictureListFile());
    addBackground(QStringLiteral("A1.bmp"), P2);
    m_commands.LoadBGPicList(false);
    EXPECT_EQ(m_commands.rotation().BGPicIndex(), 0);
    ASSERT_TRUE(run());
    EXPECT_EQ(usedBackground(), P2);
    EXPECT_EQ(m_commands.rotation().BGPicIndex(), 1);
}

TEST_F(WallpaperCommand, AMissingBackgroundIsSkippedInTheRotationsDirection)
{
    // With P3 gone, the first command passes over index 3 to P2 and leaves the index at 1. No
    // message is shown, because other backgrounds exist.
    QFile::remove(m_data.picture(QStringLiteral("P3.bmp")));
    ASSERT_TRUE(run()) << m_messages.texts().toStdString();
    EXPECT_EQ(usedBackground(), P2);
    EXPECT_EQ(m_commands.rotation().BGPicIndex(), 1);
    ASSERT_TRUE(run());
    EXPECT_EQ(usedBackground(), P1);
    // From entry 1 the rotation wraps to the last entry, which is missing, and goes on to P2.
    ASSERT_TRUE(run());
    EXPECT_EQ(usedBackground(), P2);
    EXPECT_TRUE(m_messages.messages().isEmpty());
}

TEST_F(WallpaperCommand, NoExistingBackgroundIsToldAndMovesNothing)
{
    for (const char *name : {"P1.bmp", "P2.bmp", "P3.bmp"})
        QFile::remove(m_data.picture(QString::fromLatin1(name)));
    // With every background gone the command fails with a single message, and the index, Mix.bmp
    // and the tools are all left alone.
    EXPECT_FALSE(run());
    ASSERT_EQ(m_messages.messages().size(), 1);
    EXPECT_TRUE(m_messages.messages()[0].text.contains(QStringLiteral("找不到")))
        << m_messages.texts().toStdString();
    EXPECT_EQ(m_commands.rotation().BGPicIndex(), 3);
    EXPECT_FALSE(QFileInfo::exists(m_commands.mixBmpFile()));
    EXPECT_TRUE(installs().isEmpty());
}

TEST_F(WallpaperCommand, ListLinesOutsideThePictureFolderNameNoBackground)
{
    // The picture really exists one level above the picture folder. Because the command still ends
    // on P2, a line leaving the folder is shown to name no background rather than that file.
    addBackground(QStringLiteral("../outside.bmp"), P1);
    testfiles::writeAll(m_data.folder().pictureListFile(), "P2.bmp\r\nP2.bmp\r\n../outside.bmp\r\n");
    m_commands.LoadBGPicList(false);
    ASSERT_TRUE(run());
    EXPECT_EQ(usedBackground(), P2);
}

TEST_F(WallpaperCommand, AnEmptyListIsToldInsteadOfInstallingAnything)
{
    // Assigning through the reference swaps the loaded rotation for one built straight from the
    // path, with no LoadBGPicList call.
    BackgroundRotation &rotation = m_commands.rotation();
    // An unreadable list at start-up leaves the list empty.
    rotation = BackgroundRotation(m_data.folder().pictureListFile());
    EXPECT_FALSE(run());
    ASSERT_EQ(m_messages.messages().size(), 1);
    EXPECT_TRUE(m_messages.messages()[0].text.contains(QStringLiteral("背景图片列表是空的")));
    EXPECT_TRUE(installs().isEmpty());
}

TEST_F(WallpaperCommand, CancelOrCloseLeavesEveryFileAndTheRotationUntouched)
{
    // Each output file is seeded with a marker, so the checks below can prove that none was
    // rewritten.
    testfiles::writeAll(m_commands.renderer().ContentFile(), "old content");
    testfiles::writeAll(m_commands.mixBmpFile(), "old mix");
    testfiles::writeAll(m_commands.mixJpgFile(), "old jpeg");
    // Both the cancel button and the X return false and leave ask on.
    for (const char *button : {"btncancel", "btnClose"}) {
        bool ask = true;
        EXPECT_FALSE(runAnswering([button](TInforFrm *dialog) { click(dialog, button); }, ask)) << button;
        EXPECT_TRUE(ask);
    }
    // Esc counts as the cancel button, also after an earlier "确  定".
    bool ask = true;
    // The confirmed run rewrites the files and advances the rotation. The files are therefore
    // reseeded, and the index and tool calls captured, after it, so only the Esc run is compared.
    // ask is still true here because the box was never ticked.
    EXPECT_TRUE(runAnswering([](TInforFrm *dialog) { click(dialog, "btnok"); }, ask));
    testfiles::writeAll(m_commands.renderer().ContentFile(), "old content");
    testfiles::writeAll(m_commands.mixBmpFile(), "old mix");
    testfiles::writeAll(m_commands.mixJpgFile(), "old jpeg");
    const int index = m_commands.rotation().BGPicIndex();
    m_tools.clearCalls();
    EXPECT_FALSE(runAnswering([](TInforFrm *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }, ask));

    EXPECT_EQ(testfiles::readAll(m_commands.renderer().ContentFile()), QByteArray("old content"));
    EXPECT_EQ(testfiles::readAll(m_commands.mixBmpFile()), QByteArray("old mix"));
    EXPECT_EQ(testfiles::readAll(m_commands.mixJpgFile()), QByteArray("old jpeg"));
    EXPECT_EQ(m_commands.rotation().BGPicIndex(), index);
    EXPECT_TRUE(installs().isEmpty());
}

TEST_F(WallpaperCommand, DoNotAskAgainCountsOnlyWithConfirm)
{
    // Clicking 6 px from the left edge hits the check indicator rather than the label. The box is
    // ticked only if it is not already, because a later answer expects the tick to survive a
    // cancel.
    const auto tickAnd = [](const char *button) {
        return [button](TInforFrm *dialog) {
            auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("chkSetBgInfo"));
            if (!box->isChecked())
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            ASSERT_TRUE(box->isChecked());
            click(dialog, button);
        };
    };
    bool ask = true;
    // Ticking and then cancelling must neither clear ask nor rewrite the settings file.
    EXPECT_FALSE(runAnswering(tickAnd("btncancel"), ask));
    EXPECT_TRUE(ask);
    EXPECT_EQ(testfiles::readAll(m_data.folder().wallpaperSettingsFile()), QByteArray("1\r\n"));

    // The box keeps its tick; confirming now turns the question off for good.
    EXPECT_TRUE(runAnswering(
        [](TInforFrm *dialog) {
            EXPECT_TRUE(dialog->findChild<QCheckBox *>(QStringLiteral("chkSetBgInfo"))->isChecked());
            click(dialog, "btnok");
        },
        ask));
    EXPECT_FALSE(ask);
    EXPECT_EQ(testfiles::readAll(m_data.folder().wallpaperSettingsFile()), QByteArray("0\r\n"));

    // Without the question the command runs straight through.
    EXPECT_TRUE(m_commands.N_SetDeskTopBGClick(Page::DeskMonthCalendar, QDate(2010, 5, 12), ask));
    // Two installs: the confirmed run and this one. The cancelled run installed nothing.
    EXPECT_EQ(installs().size(), 2);
}

TEST_F(WallpaperCommand, ConfirmWithoutTheTickKeepsAsking)
{
    bool ask = true;
    EXPECT_TRUE(runAnswering([](TInforFrm *dialog) { click(dialog, "btnok"); }, ask));
    EXPECT_TRUE(ask);
    EXPECT_EQ(testfiles::readAll(m_data.folder().wallpaperSettingsFile()), QByteArray("1\r\n"));
}

TEST_F(WallpaperCommand, TheConfirmationDialogLooksAsSpecified)
{
    TInforFrm *dialog = m_commands.inforFrm();
    EXPECT_EQ(dialog->size(), QSize(344, 156));
    // The dialog is frameless, so its only close control is the btnClose button with the text "X".
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    for (const auto &[name, text] :
         {std::pair{"btnok", "确  定"}, std::pair{"btncancel", "取  消"}, std::pair{"btnClose", "X"}})
        EXPECT_EQ(dialog->findChild<QPushButton *>(QLatin1String(name))->text(), QString::fromUtf8(text));
    EXPECT_EQ(dialog->findChild<QCheckBox *>(QStringLiteral("chkSetBgInfo"))->text(),
              QStringLiteral("下次不再提示"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("lblInfo"))->text(),
              QStringLiteral("您确定要更换壁纸？"));
}

TEST_F(WallpaperCommand, TheVisiblePageDecidesTheContentPicture)
{
    // A general note is saved for May 2010 so the GeneralNotes page has something to draw.
    LineNotes notes;
    notes.texts[0] = QStringLiteral("一般记事");
    m_database.saveGeneralNotes(TDM::monthKey(2010, 5), notes);
    struct Case
    {
        Page page;
        QSize content;
    };
    // The desk month page draws 750x500 and the general notes page 660x500, so the size alone
    // shows which page made Content.bmp.
    for (const Case &c :
         {Case{Page::DeskMonthCalendar, QSize(750, 500)}, Case{Page::GeneralNotes, QSize(660, 500)}}) {
        ASSERT_TRUE(run(c.page));
        const auto content = CBmp::readPicture(m_commands.renderer().ContentFile());
        ASSERT_TRUE(content);
        EXPECT_EQ(content->size(), c.content);
    }
    // Any other page uses the Content.bmp of the earlier command.
    const QByteArray earlier = testfiles::readAll(m_commands.renderer().ContentFile());
    ASSERT_TRUE(run(Page::Other));
    EXPECT_EQ(testfiles::readAll(m_commands.renderer().ContentFile()), earlier);
}

TEST_F(WallpaperCommand, WithoutAnyContentPictureTheErrorNamesIt)
{
    // A fresh folder has no earlier Content.bmp, so Page::Other can't run. The message names the
    // file, and the index stays at 3.
    EXPECT_FALSE(run(Page::Other));
    ASSERT_EQ(m_messages.messages().size(), 1);
    EXPECT_TRUE(m_messages.messages()[0].text.contains(QStringLiteral("Content.bmp")));
    EXPECT_EQ(m_commands.rotation().BGPicIndex(), 3);
}

TEST_F(WallpaperCommand, ADamagedBackgroundIsReportedAndTheRotationStays)
{
    // The content starts with the BMP signature but is cut short. P3, at index 3, is tried first,
    // so the failure names it and leaves the index unmoved.
    testfiles::writeAll(m_data.picture(QStringLiteral("P3.bmp")), "BM damaged");
    EXPECT_FALSE(run());
    ASSERT_EQ(m_messages.messages().size(), 1);
    EXPECT_TRUE(m_messages.messages()[0].text.contains(QStringLiteral("P3.bmp")));
    EXPECT_EQ(m_commands.rotation().BGPicIndex(), 3);
}

TEST_F(WallpaperCommand, WritesMixBmpAt24BitsDecodedFromABaselineJpeg)
{
    ASSERT_TRUE(run());
    const QByteArray bmp = testfiles::readAll(m_commands.mixBmpFile());
    // 54 bytes is the 14-byte file header plus the 40-byte info header. Byte 28 is the low byte of
    // the bits-per-pixel field.
    ASSERT_GT(bmp.size(), 54);
    EXPECT_EQ(quint8(bmp[28]), 24);
    const QByteArray jpeg = testfiles::readAll(m_commands.mixJpgFile());
    // FF D8 is the JPEG start-of-image marker.
    ASSERT_TRUE(jpeg.startsWith("\xff\xd8"));
    // A baseline frame header (SOF0).
    EXPECT_GE(jpeg.indexOf(QByteArray("\xff\xc0", 2)), 0);
    const auto decoded = CBmp::readPicture(m_commands.mixJpgFile());
    const auto mixed = CBmp::readPicture(m_commands.mixBmpFile());
    ASSERT_TRUE(decoded && mixed);
    // Equal pixels show that Mix.bmp holds the JPEG's decoded picture, not the unrounded mix.
    EXPECT_EQ(*decoded, *mixed);
    EXPECT_EQ(mixed->size(), QSize(1024, 768));
    // The installed file is Mix.bmp.
    ASSERT_EQ(installs().size(), 1);
    // GNOME is given Mix.bmp, not the JPEG, as a fully encoded file URI in single quotes.
    EXPECT_EQ(installs()[0].last(),
              "'" + QUrl::fromLocalFile(m_commands.mixBmpFile()).toString(QUrl::FullyEncoded) + "'");
}

TEST_F(WallpaperCommand, ANoteOnTheDeskPageDarkensTheWallpaperWhereItsCellLies)
{
    std::array<QByteArray, TDM::CellCount> notes;
    notes[9] = QStringLiteral("重要的会议重要的会议").toUtf8();
    m_database.saveMonthCells(TDM::monthKey(2010, 5), notes);
    ASSERT_TRUE(run());
    const auto mixed = CBmp::readPicture(m_commands.mixBmpFile());
    ASSERT_TRUE(mixed);
    // Cell 9's note lines lie at content (109 + 2, 102 + 24..), that is wallpaper (224 + 216, 30 + 126..).
    int darkened = 0;
    // The box covers rows 156..167 and columns 440..539. The background is P3, with blue 200, so a
    // blue below 150 marks drawn text. More than 20 such pixels counts as darkened.
    for (int y = 30 + 102 + 24; y < 30 + 102 + 36; ++y)
        for (int x = 224 + 216; x < 224 + 316; ++x)
            if (qBlue(mixed->pixel(x, y)) < 150)
                ++darkened;
    EXPECT_GT(darkened, 20);
    // Far from any text the background shows unchanged (within the JPEG's error).
    EXPECT_NEAR(qBlue(mixed->pixel(224 + 400, 30 + 300)), qBlue(P3), 6);
}

TEST_F(WallpaperCommand, WhenNoDesktopMethodWorksTheMessageNamesThePictureAndTheRotationStays)
{
    // With only a fake gsettings on PATH, no method works for Hyprland. The install fails after
    // Mix.bmp is written, so the message names it and the file remains.
    m_commands.renderer().installer().setEnvironment(m_tools.environment(QStringLiteral("Hyprland")));
    EXPECT_FALSE(run());
    ASSERT_EQ(m_messages.messages().size(), 1);
    EXPECT_TRUE(m_messages.messages()[0].text.contains(m_commands.mixBmpFile()))
        << m_messages.texts().toStdString();
    EXPECT_EQ(m_commands.rotation().BGPicIndex(), 3);
    EXPECT_TRUE(QFileInfo::exists(m_commands.mixBmpFile()));
}

TEST_F(WallpaperCommand, APictureFolderThatCannotTakeMixBmpIsReported)
{
    // A directory at Mix.bmp's path makes writing it fail. The error comes before any install and
    // leaves the rotation at 3.
    ASSERT_TRUE(QDir().mkpath(m_commands.mixBmpFile()));
    EXPECT_FALSE(run());
    ASSERT_EQ(m_messages.messages().size(), 1);
    EXPECT_TRUE(m_messages.messages()[0].text.contains(QStringLiteral("Mix.bmp")));
    EXPECT_EQ(m_commands.rotation().BGPicIndex(), 3);
    EXPECT_TRUE(installs().isEmpty());
}
