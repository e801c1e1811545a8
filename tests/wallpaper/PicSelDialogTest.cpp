// The picture library dialog driven as a user drives it: adding GIF, JPEG, BMP and wide pictures,
// name clashes that must not overwrite anything, removing, choosing, its messages and its close button.
#include "tests/helpers/TestDialogs.h"
#include "wallpaper/PictureList.h"
#include "wallpaper/TPicSelFrm.h"

#include "store/TDM.h"
#include "tests/codecs/TestPictures.h"
#include "tests/wallpaper/WallpaperTestSupport.h"
#include "wallpaper/DialogParts.h"
#include "wallpaper/WallpaperCommands.h"
#include "wallpaper/codecs/CBmp.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qelvio::codecs;
using namespace qelvio::store;
using namespace qelvio::wallpaper;

using wallpapertest::SolidPicture;

namespace {

// Fixture with a temporary data folder holding only A1.bmp, a separate folder for source pictures,
// and a dialog bound to the picture folder and its list file. The members are built in declaration
// order, so m_data exists before m_dialog's initializer reads its paths; moving m_dialog above
// m_data would hand the dialog paths from an unbuilt object.
class PicSelDialog : public ::testing::Test
{
  protected:
    // SetUp runs after the members are built, so the dialog already exists but has not been shown;
    // A1.bmp is on disk before any test calls open().
    void SetUp() override
    {
        wallpapertest::saveBmp(SolidPicture(64, 48, qRgb(10, 120, 200)),
                               m_data.picture(QStringLiteral("A1.bmp")));
        // The lambda reads m_chosen when the dialog asks for a file, not now, so each add() only
        // has to set m_chosen before clicking; an empty m_chosen makes the file request come back
        // empty, as a cancelled file dialog would.
        testdialogs::answers().onPictureFile = [this] { return m_chosen; };
    }

    QString listFile() const { return m_data.folder().pictureListFile(); }
    QString source(const QString &name) const { return m_sources.filePath(name); }
    // Splits on CRLF and drops empty parts, so a trailing CRLF leaves no empty last entry. A file
    // ending lines with a bare LF would come back as one string, which is why the byte-exact
    // checks use readAll instead.
    QStringList listLines() const
    {
        return QString::fromUtf8(testfiles::readAll(listFile()))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // Finds the button by object name. ASSERT_NE in a void helper returns only from the helper, so
    // the calling test keeps running after a missing button and fails on its later checks.
    void click(const char *button)
    {
        auto *target = m_dialog.findChild<QPushButton *>(QLatin1String(button));
        ASSERT_NE(target, nullptr) << button;
        QTest::mouseClick(target, Qt::LeftButton);
    }

    // Sets the answer the stubbed file request will give, then presses Add the way a user would.
    void add(const QString &file)
    {
        m_chosen = file;
        click("btnAdd");
    }

    // Scrolls the row into view and clicks the centre of its visual rectangle, so the selection
    // goes through the view's own mouse handling; the last assertion proves the click really
    // selected that row.
    void selectRow(int row)
    {
        QListView *list = m_dialog.LVpic();
        const QModelIndex item = list->model()->index(row, 0);
        ASSERT_TRUE(item.isValid());
        list->scrollTo(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        ASSERT_TRUE(list->selectionModel()->isSelected(item));
    }

    // Waits until the window is exposed so that later mouse clicks reach visible widgets.
    void open()
    {
        m_dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dialog));
    }

    wallpapertest::TempDataFolder m_data;
    QTemporaryDir m_sources;
    TPicSelFrm m_dialog{m_data.pictureFolder(), m_data.folder().pictureListFile()};
    // Catches the messages shown while the fixture lives; tests that must count the messages of
    // one step make their own catcher for that step.
    wallpapertest::MessageCatcher m_messages;
    QString m_chosen;
};

// A 6 by 4 GIF with a two-colour palette and two full-screen frames, the first all index 0 (red)
// and the second all index 1 (blue); 24 is 6 times 4. Converting any frame but the first would
// give blue pixels.
QByteArray TwoFrameGif()
{
    CodecTest::GifFile gif;
    gif.screen = QSize(6, 4);
    gif.globalColours = {qRgb(255, 0, 0), qRgb(0, 0, 255)};
    CodecTest::GifFrame first;
    first.rect = QRect(0, 0, 6, 4);
    first.indices.assign(24, 0);
    CodecTest::GifFrame second = first;
    second.indices.assign(24, 1);
    gif.frames = {first, second};
    return gif.bytes();
}

} // namespace

TEST_F(PicSelDialog, FirstShowingWithoutAListWritesTheDefault)
{
    open();
    EXPECT_EQ(testfiles::readAll(listFile()), QByteArray("A1.bmp\r\nA1.bmp\r\n"));
    EXPECT_EQ(m_dialog.rowTexts(), QStringList{"A1.bmp"});
    EXPECT_EQ(m_dialog.CurPicName, QStringLiteral("A1.bmp"));
    EXPECT_EQ(m_dialog.size(), QSize(524, 286));
    EXPECT_EQ(m_dialog.LVpic()->geometry(), QRect(9, 56, 319, 160));
    // The note names every format the dialog takes, in words that are not torn apart.
    const auto *note = m_dialog.findChild<QLabel *>(QStringLiteral("lblTishi"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->text().contains(QStringLiteral("GIF")));
    // Checks that one word of the note is not split by a space.
    EXPECT_FALSE(note->text().contains(QStringLiteral("大 小")));
    // The note's height for its own width must not exceed its actual height, so the wrapped text
    // fits its label without being cut off.
    EXPECT_LE(note->heightForWidth(note->width()), note->height());
}

TEST_F(PicSelDialog, AddingAGifKeepsItBesideItsBmpAndListsTheBmp)
{
    open();
    testfiles::writeAll(source(QStringLiteral("x.gif")), TwoFrameGif());
    add(source(QStringLiteral("x.gif")));
    // Any message here means the add failed; its text is printed to explain the failure.
    ASSERT_TRUE(m_messages.messages().isEmpty()) << m_messages.texts().toStdString();
    EXPECT_TRUE(QFileInfo::exists(m_data.picture(QStringLiteral("x.gif"))));
    const auto bmp = CBmp::readPicture(m_data.picture(QStringLiteral("x.bmp")));
    ASSERT_TRUE(bmp);
    // The first frame at the GIF's size.
    EXPECT_EQ(bmp->size(), QSize(6, 4));
    EXPECT_EQ(bmp->pixel(3, 2), qRgb(255, 0, 0));
    EXPECT_EQ(m_dialog.rowTexts(), (QStringList{"A1.bmp", "x.bmp"}));
    EXPECT_EQ(listLines(), (QStringList{"A1.bmp", "A1.bmp", "x.bmp"}));
}

TEST_F(PicSelDialog, AddingAJpegListsItAsBmp)
{
    open();
    QString error;
    // The upper-case extension checks that the JPEG is recognised regardless of case and that the
    // copy keeps its original name beside the converted BMP.
    ASSERT_TRUE(
        CBmp::saveJpeg(SolidPicture(40, 30, qRgb(0, 128, 0)), source(QStringLiteral("photo.JPG")), &error));
    add(source(QStringLiteral("photo.JPG")));
    ASSERT_TRUE(m_messages.messages().isEmpty()) << m_messages.texts().toStdString();
    EXPECT_TRUE(QFileInfo::exists(m_data.picture(QStringLiteral("photo.JPG"))));
    EXPECT_TRUE(QFileInfo::exists(m_data.picture(QStringLiteral("photo.bmp"))));
    EXPECT_EQ(m_dialog.rowTexts().last(), QStringLiteral("photo.bmp"));
}

// Only the width decides: wider than 1280 is stretched to exactly 1280 by 768 whatever the aspect
// ratio, so the 2000 by 300 panorama also grows in height, while 1280 wide and 1000 high is kept
// as it is.
TEST_F(PicSelDialog, PicturesWiderThan1280AreStretchedTo1280By768)
{
    open();
    struct Case
    {
        const char *name;
        QSize size;
        QSize stored;
    };
    const Case cases[] = {
        {"wide.bmp", QSize(1600, 1200), QSize(1280, 768)},
        {"exact.bmp", QSize(1280, 1000), QSize(1280, 1000)},
        {"panorama.jpg", QSize(2000, 300), QSize(1280, 768)},
    };
    for (const Case &c : cases) {
        const QString file = source(QString::fromLatin1(c.name));
        if (file.endsWith(QStringLiteral(".jpg")))
            ASSERT_TRUE(
                CBmp::saveJpeg(SolidPicture(c.size.width(), c.size.height(), qRgb(90, 90, 90)), file));
        else
            wallpapertest::saveBmp(SolidPicture(c.size.width(), c.size.height(), qRgb(90, 90, 90)), file);
        add(file);
        // The stored file is looked up by its listed name, since a JPEG source is listed under its
        // .bmp name.
        const QString listed = m_dialog.rowTexts().last();
        const auto stored = CBmp::readPicture(m_data.picture(listed));
        ASSERT_TRUE(stored) << c.name;
        EXPECT_EQ(stored->size(), c.stored) << c.name;
    }
    EXPECT_TRUE(m_messages.messages().isEmpty()) << m_messages.texts().toStdString();
}

// Adding the same source again adds a second row of the existing x.bmp and creates no renamed copy
// of the GIF.
TEST_F(PicSelDialog, AddingTheSameFileTwiceGivesTwoRowsOfOneFile)
{
    open();
    testfiles::writeAll(source(QStringLiteral("x.gif")), TwoFrameGif());
    add(source(QStringLiteral("x.gif")));
    add(source(QStringLiteral("x.gif")));
    EXPECT_EQ(m_dialog.rowTexts(), (QStringList{"A1.bmp", "x.bmp", "x.bmp"}));
    EXPECT_FALSE(QFileInfo::exists(m_data.picture(QStringLiteral("x (2).gif"))));
    EXPECT_TRUE(m_messages.messages().isEmpty()) << m_messages.texts().toStdString();
}

TEST_F(PicSelDialog, ACopyNeverReplacesAnotherFile)
{
    open();
    struct Case
    {
        const char *sourceName;
        const char *existing; // a different file already in the picture folder, or ""
        const char *listed;
    };
    const Case cases[] = {
        // A different picture of the same name.
        {"beach.bmp", "beach.bmp", "beach (2).bmp"},
        // A JPEG whose BMP name is taken by another picture.
        {"lake.jpg", "lake.bmp", "lake (2).bmp"},
        // Names the program writes itself.
        {"Mix.bmp", "", "Mix (2).bmp"},
        {"content.JPG", "", "content (2).bmp"},
        {"A1.bmp", "", "A1 (2).bmp"},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.sourceName);
        const QString file = source(name);
        if (name.endsWith(QStringLiteral("jpg"), Qt::CaseInsensitive))
            ASSERT_TRUE(CBmp::saveJpeg(SolidPicture(20, 10, qRgb(200, 0, 0)), file));
        else
            wallpapertest::saveBmp(SolidPicture(20, 10, qRgb(200, 0, 0)), file);
        QByteArray before;
        // An empty existing name means no clashing file is prepared, and before stays empty.
        if (*c.existing) {
            wallpapertest::saveBmp(SolidPicture(5, 5, qRgb(0, 0, 0)),
                                   m_data.picture(QString::fromLatin1(c.existing)));
            before = testfiles::readAll(m_data.picture(QString::fromLatin1(c.existing)));
        }
        // A1.bmp is read before every add, so the A1.bmp case proves the default picture itself is
        // not overwritten.
        const QByteArray a1 = testfiles::readAll(m_data.picture(QStringLiteral("A1.bmp")));
        add(file);
        EXPECT_EQ(m_dialog.rowTexts().last(), QString::fromLatin1(c.listed)) << c.sourceName;
        if (*c.existing) {
            EXPECT_EQ(testfiles::readAll(m_data.picture(QString::fromLatin1(c.existing))), before)
                << c.sourceName;
        }
        EXPECT_EQ(testfiles::readAll(m_data.picture(QStringLiteral("A1.bmp"))), a1) << c.sourceName;
    }
    EXPECT_TRUE(m_messages.messages().isEmpty()) << m_messages.texts().toStdString();
}

TEST_F(PicSelDialog, AFileAlreadyInThePictureFolderIsListedWithoutACopy)
{
    open();
    // Adding a file that already sits in the picture folder lists it again; entryList shows no
    // second file was written.
    add(m_data.picture(QStringLiteral("A1.bmp")));
    EXPECT_EQ(m_dialog.rowTexts(), (QStringList{"A1.bmp", "A1.bmp"}));
    EXPECT_EQ(QDir(m_data.pictureFolder()).entryList(QDir::Files), QStringList{"A1.bmp"});
}

TEST_F(PicSelDialog, FailuresShowTheirMessageAndAddNoRow)
{
    open();
    struct Case
    {
        const char *name;
        QByteArray content;
        const char *message;
    };
    // A format the dialog does not take, then a JPEG and a BMP whose bodies are not pictures; the
    // two messages differ by case.
    const Case cases[] = {
        {"picture.png", QByteArray("\x89PNG\r\n\x1a\n", 8), "添加背景图片异常，请重试！"},
        {"broken.jpg", QByteArray("\xff\xd8\xff\xe0 not really a jpeg"), "添加失败，请重试！"},
        {"broken.bmp", QByteArray("BM this is no bitmap"), "添加背景图片异常，请重试！"},
    };
    for (const Case &c : cases) {
        testfiles::writeAll(source(QString::fromLatin1(c.name)), c.content);
        // The list is read before each add so every case compares against the state just before
        // it.
        const QByteArray list = testfiles::readAll(listFile());
        // A catcher local to the case, so the count of one covers only this add.
        wallpapertest::MessageCatcher messages;
        add(source(QString::fromLatin1(c.name)));
        ASSERT_EQ(messages.messages().size(), 1) << c.name;
        EXPECT_TRUE(messages.messages()[0].text.startsWith(QString::fromUtf8(c.message)))
            << c.name << ": " << messages.texts().toStdString();
        EXPECT_EQ(m_dialog.rowTexts(), QStringList{"A1.bmp"}) << c.name;
        EXPECT_EQ(testfiles::readAll(listFile()), list) << c.name;
    }
    // A source that vanished before the copy.
    wallpapertest::MessageCatcher messages;
    // gone.bmp is never written, so the copy finds no source and the expected message is the same
    // as for the broken JPEG.
    add(source(QStringLiteral("gone.bmp")));
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_TRUE(messages.messages()[0].text.startsWith(QStringLiteral("添加失败，请重试！")));
}

TEST_F(PicSelDialog, CancellingTheFileDialogChangesNothing)
{
    open();
    const QByteArray list = testfiles::readAll(listFile());
    // An empty answer acts as a cancelled file request: no row is added and the list file is not
    // rewritten.
    add(QString());
    EXPECT_EQ(testfiles::readAll(listFile()), list);
    EXPECT_EQ(m_dialog.rowTexts(), QStringList{"A1.bmp"});
}

TEST_F(PicSelDialog, RemovingTheChosenPictureChoosesA1AndA1ItselfStays)
{
    testfiles::writeAll(listFile(), "P2.bmp\r\nA1.bmp\r\nP1.bmp\r\nP2.bmp\r\n");
    open();
    // With no row selected, Remove leaves the list file as it was.
    click("btnRemove");
    EXPECT_EQ(listLines(), (QStringList{"P2.bmp", "A1.bmp", "P1.bmp", "P2.bmp"}));

    selectRow(2);
    click("btnRemove");
    EXPECT_EQ(m_dialog.CurPicName, QStringLiteral("A1.bmp"));
    EXPECT_EQ(listLines(), (QStringList{"A1.bmp", "A1.bmp", "P1.bmp"}));

    // The A1.bmp row is kept, but the file is written all the same.
    testfiles::writeAll(listFile(), "A1.bmp\nA1.bmp\nP1.bmp\n");
    selectRow(0);
    click("btnRemove");
    EXPECT_EQ(testfiles::readAll(listFile()), QByteArray("A1.bmp\r\nA1.bmp\r\nP1.bmp\r\n"));
    // The picture files stay.
    EXPECT_TRUE(QFileInfo::exists(m_data.picture(QStringLiteral("A1.bmp"))));
}

TEST_F(PicSelDialog, ChoosingTheChosenRowWritesNothingAndAnotherRowBecomesLineZero)
{
    // The original uses LF endings, so any rewrite would show up as CRLF bytes.
    const QByteArray original("P1.bmp\nP1.bmp\nP2.bmp\n");
    testfiles::writeAll(listFile(), original);
    open();
    // Row 0 is P1.bmp, already the choice, so OK closes without writing.
    selectRow(0);
    click("btnOk");
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_EQ(testfiles::readAll(listFile()), original);

    open();
    click("btnOk");
    EXPECT_EQ(testfiles::readAll(listFile()), original);

    open();
    selectRow(1);
    click("btnOk");
    EXPECT_EQ(m_dialog.CurPicName, QStringLiteral("P2.bmp"));
    EXPECT_EQ(testfiles::readAll(listFile()), QByteArray("P2.bmp\r\nP1.bmp\r\nP2.bmp\r\n"));
}

TEST_F(PicSelDialog, LinesThatCouldLeaveThePictureFolderGetNoRow)
{
    testfiles::writeAll(
        listFile(),
        "P1.bmp\r\n../../etc/passwd\r\nP1.bmp\r\n\r\n/tmp/x.bmp\r\nsub\\y.bmp\r\n..\r\nP2.bmp\r\n");
    open();
    EXPECT_EQ(m_dialog.rowTexts(), (QStringList{"P1.bmp", "P2.bmp"}));
}

TEST_F(PicSelDialog, AListThatCannotBeWrittenIsReportedAndTheChoiceStays)
{
    testfiles::writeAll(listFile(), "P1.bmp\r\nP1.bmp\r\nP2.bmp\r\n");
    // A plain file named blocked stands where the list's folder would have to be, so the list file
    // can be neither created nor written.
    const QString blocked = m_data.root() + QStringLiteral("/blocked");
    testfiles::writeAll(blocked, "a file where a folder should be");
    TPicSelFrm dialog(m_data.pictureFolder(), blocked + QStringLiteral("/BGPicList.ini"));
    dialog.show();
    // The first showing finds no list, tries to write the default and reports that once, naming
    // the list file.
    ASSERT_EQ(m_messages.messages().size(), 1);
    EXPECT_TRUE(m_messages.messages()[0].text.contains(QStringLiteral("BGPicList.ini")));
    dialog.CurPicName = QStringLiteral("A1.bmp");
    // P9.bmp is put straight into the model and made current, so OK sees a new choice and tries to
    // write again.
    dialog.pictures()->append(QStringLiteral("P9.bmp"));
    dialog.LVpic()->setCurrentIndex(dialog.pictures()->index(dialog.pictures()->rowCount() - 1, 0));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    // The second failed write gives a second message, yet the choice still moves to P9.bmp and the
    // dialog still closes.
    EXPECT_EQ(m_messages.messages().size(), 2);
    EXPECT_EQ(dialog.CurPicName, QStringLiteral("P9.bmp"));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PicSelDialog, CloseButtonShowsItsThreePicturesAndClosesOnAClick)
{
    open();
    dialogparts::CloseButton *button = m_dialog.closeButton();
    // The button's right edge is at 522, one pixel inside the 524-pixel dialog, along its top
    // edge.
    EXPECT_EQ(button->geometry(), QRect(484, 0, 39, 20));
    // The enter event is sent straight to the button, with no real pointer movement, to reach the
    // highlighted state.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(button->state(), dialogparts::CloseButton::State::Highlight);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->state(), dialogparts::CloseButton::State::Down);
    // The spy is made before the release, so its count covers only the release.
    QSignalSpy rejected(&m_dialog, &QDialog::rejected);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->state(), dialogparts::CloseButton::State::Normal);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(m_dialog.isVisible());
}

TEST_F(PicSelDialog, ReleasingOutsideTheCloseButtonDoesNotClose)
{
    open();
    dialogparts::CloseButton *button = m_dialog.closeButton();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    // A release at (-30, 40) is outside the button, so the button returns to Normal but the dialog
    // neither rejects nor hides.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-30, 40));
    EXPECT_EQ(button->state(), dialogparts::CloseButton::State::Normal);
    EXPECT_TRUE(m_dialog.isVisible());
}

// The main window's side: after the dialog the list is reloaded, with the rotation at the new choice.
TEST(N_PicSelClick, ANewChoiceStartsTheRotationAtItsLastLineOtherwiseAtTheLastLine)
{
    wallpapertest::TempDataFolder data;
    wallpapertest::MessageCatcher messages;
    testfiles::writeAll(data.folder().pictureListFile(),
                        "P1.bmp\r\nP1.bmp\r\nP2.bmp\r\nP3.bmp\r\nP2.bmp\r\nP1.bmp\r\n");
    TDM database(data.folder().databaseFile());
    WallpaperCommands commands(database, data.folder(), nullptr);
    // Without a new choice, loading starts the rotation at the last line, 5.
    commands.LoadBGPicList(false);
    EXPECT_EQ(commands.rotation().BGPicIndex(), 5);

    const auto runDialog = [&](int row) {
        // The clicks are queued for the event loop instead of run now, because the dialog is
        // opened inside N_PicSelClick below; they click the row and press OK.
        QTimer::singleShot(0, [&commands, row] {
            TPicSelFrm *dialog = commands.picSelFrm();
            QListView *list = dialog->LVpic();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(row, 0)).center());
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        });
        commands.N_PicSelClick();
    };
    runDialog(1); // P2
    EXPECT_EQ(commands.rotation().CurBGPicName(), QStringLiteral("P2.bmp"));
    EXPECT_EQ(commands.rotation().BGPicIndex(), 4);
    // The index is moved to 2 so the next check shows the reload sets it again.
    commands.rotation().setBGPicIndex(2);
    // P2.bmp is already the choice, so the reload counts no new choice and starts at the last
    // line, 5.
    runDialog(1); // P2 again: no new choice
    EXPECT_EQ(commands.rotation().BGPicIndex(), 5);
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.texts().toStdString();
}
