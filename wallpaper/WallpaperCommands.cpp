/*
 * Carries the main window's wallpaper commands: the picture-list dialog, whose outcome decides
 * whether the rotation reloads with a new choice, and the set-wallpaper command. That command
 * asks, renders, picks a background, reads both pictures, mixes them, writes Mix.bmp, round-trips
 * it through Mix.Jpg and installs it, stopping at the first failure after showing it. The
 * rotation, renderer and mixer are members shared by all commands, and the rotation's index moves
 * on only after a wallpaper was installed. The two dialogs are built on first use and kept.
 */
#include "wallpaper/WallpaperCommands.h"

#include "store/StoreError.h"
#include "store/TDM.h"
#include "wallpaper/CellGathering.h"
#include "wallpaper/TInforFrm.h"
#include "wallpaper/TPicSelFrm.h"
#include "wallpaper/codecs/CBmp.h"
#include "widgets/MessageBox.h"

#include <QDir>
#include <QFileInfo>

namespace qelvio::wallpaper {

using namespace qelvio::codecs;
using namespace qelvio::store;

WallpaperCommands::WallpaperCommands(TDM &database, const qelvio::support::DataFolder &dataFolder,
                                     QWidget *mainWindow)
    : m_database(database), m_dataFolder(dataFolder), m_mainWindow(mainWindow),
      m_rotation(dataFolder.pictureListFile()), m_renderer(dataFolder.pictureFolder())
{
}

WallpaperCommands::~WallpaperCommands()
{
    // QPointer reads null once the dialog has been destroyed with its parent window, so deleting
    // data() is then a no-op instead of a second delete.
    delete m_picSelFrm.data();
    delete m_inforFrm.data();
}

TPicSelFrm *WallpaperCommands::picSelFrm()
{
    // Later calls return the same dialog, so its state carries over between commands.
    if (!m_picSelFrm)
        m_picSelFrm =
            new TPicSelFrm(m_dataFolder.pictureFolder(), m_dataFolder.pictureListFile(), m_mainWindow);
    return m_picSelFrm;
}

TInforFrm *WallpaperCommands::inforFrm()
{
    if (!m_inforFrm)
        m_inforFrm = new TInforFrm(qelvio::support::Settings(m_dataFolder), m_mainWindow);
    return m_inforFrm;
}

QString WallpaperCommands::mixBmpFile() const
{
    return m_dataFolder.pictureFolder() + QStringLiteral("/Mix.bmp");
}

QString WallpaperCommands::mixJpgFile() const
{
    return m_dataFolder.pictureFolder() + QStringLiteral("/Mix.Jpg");
}

void WallpaperCommands::LoadBGPicList(bool NewChoice)
{
    const QString error = m_rotation.LoadBGPicList(NewChoice);
    if (!error.isEmpty())
        qelvio::widgets::showError(m_mainWindow, error);
}

void WallpaperCommands::N_PicSelClick()
{
    TPicSelFrm *dialog = picSelFrm();
    // The dialog starts at the current background; an unchanged name after exec means no new
    // choice was made.
    dialog->CurPicName = m_rotation.CurBGPicName();
    dialog->exec();
    if (dialog->CurPicName == m_rotation.CurBGPicName()) {
        LoadBGPicList(false);
    } else {
        m_rotation.setCurBGPicName(dialog->CurPicName);
        LoadBGPicList(true);
    }
}

bool WallpaperCommands::renderPage(VisiblePage page, const QDate &navigatorDate)
{
    QString error;
    try {
        switch (page) {
        case VisiblePage::DeskMonthCalendar:
            // Gathering may throw StoreError; the catch below reports a read failure the same way
            // as a render failure.
            GatherMonthCells(m_database, navigatorDate, m_renderer.cells());
            if (m_renderer.RenderMonthImage(&error))
                return true;
            break;
        case VisiblePage::GeneralNotes:
            GatherNoteCells(m_database, navigatorDate, m_renderer.cells());
            if (m_renderer.RenderNotesImage(&error))
                return true;
            break;
        // Nothing is drawn; the command goes on with whatever Content.bmp already holds.
        case VisiblePage::Other:
            return true;
        }
    } catch (const StoreError &failure) {
        error = QStringLiteral("无法读取要放到壁纸上的记事。\n%1").arg(failure.text());
    }
    qelvio::widgets::showError(m_mainWindow, error);
    return false;
}

int WallpaperCommands::findBackground()
{
    if (m_rotation.PicBGList().isEmpty()) {
        qelvio::widgets::showInformation(
            m_mainWindow,
            QStringLiteral("背景图片列表是空的，无法更换壁纸。\n请先在“选择桌面壁纸”中添加背景图片。"));
        return -1;
    }
    const QString folder = m_dataFolder.pictureFolder();
    // Entries whose name is not a picture name or whose file is missing are skipped, so a partly
    // stale list still yields its first usable picture in visiting order.
    for (const int index : m_rotation.visitingOrder()) {
        const QString name = m_rotation.PicBGList().at(index).PicName;
        if (picturelist::namesPicture(name) && QFileInfo(folder + u'/' + name).isFile())
            return index;
    }
    qelvio::widgets::showInformation(
        m_mainWindow, QStringLiteral("背景图片列表中的图片在文件夹 %1 里都找不到，无法更换壁纸。\n"
                                     "请在“选择桌面壁纸”中重新添加背景图片。")
                          .arg(QDir::toNativeSeparators(folder)));
    return -1;
}

bool WallpaperCommands::N_SetDeskTopBGClick(VisiblePage page, const QDate &navigatorDate, bool &askSetBg)
{
    // askSetBg is tested first so inforFrm is not created while asking is off; a refusal stops the
    // command before anything is rendered.
    if (askSetBg && !inforFrm()->ask(askSetBg))
        return false;
    if (!renderPage(page, navigatorDate))
        return false;

    const int background = findBackground();
    if (background < 0)
        return false;
    const QString backgroundFile =
        m_dataFolder.pictureFolder() + u'/' + m_rotation.PicBGList().at(background).PicName;

    QString error;
    std::optional<QImage> content = CBmp::readPicture(m_renderer.ContentFile(), &error);
    // The background is read only after the content read succeeded, so error keeps the text of the
    // first failure.
    std::optional<QImage> picture = content ? CBmp::readPicture(backgroundFile, &error) : std::nullopt;
    if (!content || !picture) {
        qelvio::widgets::showError(m_mainWindow, error);
        return false;
    }
    m_mixer.img1 = std::move(*content);
    m_mixer.img2 = std::move(*picture);
    m_mixer.mix();
    const bool saved = CBmp::saveBmp(m_mixer.imgmix, mixBmpFile(), 32, &error);
    m_mixer.imgmix = QImage();
    if (!saved) {
        qelvio::widgets::showError(m_mainWindow, error);
        return false;
    }

    // The wallpaper is the mixed picture as it comes back from JPEG at quality 90.
    const std::optional<QImage> mixed = CBmp::readPicture(mixBmpFile(), &error);
    // bmpPathFor turns Mix.Jpg into Mix.bmp, so JpgToBmp overwrites Mix.bmp with the decoded JPEG
    // and that version is what ApplyWallpaper installs; an empty path means the conversion failed.
    if (!mixed || !CBmp::saveJpeg(*mixed, mixJpgFile(), &error) ||
        CBmp::JpgToBmp(mixJpgFile(), &error).isEmpty()) {
        qelvio::widgets::showError(m_mainWindow,
                                   QStringLiteral("壁纸图片无法生成，壁纸没有更换。\n%1").arg(error));
        return false;
    }

    if (!m_renderer.ApplyWallpaper(mixBmpFile(), &error)) {
        qelvio::widgets::showError(
            m_mainWindow,
            QStringLiteral(
                "无法自动设置桌面壁纸（%1）。\n新的壁纸图片已保存为：\n%2\n可以在桌面设置中手动选择它。")
                .arg(error, QDir::toNativeSeparators(mixBmpFile())));
        return false;
    }
    // The index advances only here, so any earlier failure leaves the rotation in place and the
    // next try uses the same background.
    m_rotation.setBGPicIndex(m_rotation.nextIndex(background));
    return true;
}

} // namespace qelvio::wallpaper
