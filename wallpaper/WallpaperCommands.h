// The main window's wallpaper commands: the picture list dialog ("选择桌面壁纸") with the list it
// reloads afterwards, and the wallpaper command ("设为桌面背景"): ask, render the visible page into
// Content.bmp, take the next background of the rotation, mix, write Mix.bmp and Mix.Jpg and install
// the wallpaper. The main window owns one for the whole run; the dialogs are created on first use and
// kept.
#pragma once

#include "support/DataFolder.h"
#include "wallpaper/PictureList.h"
#include "wallpaper/TDeskBGSetFrm.h"
#include "wallpaper/TMixPicFrm.h"

#include <QDate>
#include <QPointer>
#include <QString>

class QWidget;
namespace qelvio::store {
class TDM;
} // namespace qelvio::store

namespace qelvio::wallpaper {

class TInforFrm;
class TPicSelFrm;

class WallpaperCommands
{
  public:
    // The page the main window shows: the desk month calendar and the general notes are drawn, any
    // other page leaves the Content.bmp of an earlier command in place.
    enum class VisiblePage { DeskMonthCalendar, GeneralNotes, Other };

    // mainWindow parents the dialogs and message boxes.
    WallpaperCommands(qelvio::store::TDM &database, const qelvio::support::DataFolder &dataFolder,
                      QWidget *mainWindow);
    ~WallpaperCommands();
    WallpaperCommands(const WallpaperCommands &) = delete;
    WallpaperCommands &operator=(const WallpaperCommands &) = delete;

    // Loads DB3/BGPicList.ini (at the main window's creation with false); reports a file that cannot
    // be read or written.
    void LoadBGPicList(bool NewChoice);

    // Shows the picture list dialog modally, then reloads the list: with a new choice the next
    // wallpaper uses the chosen picture, otherwise the rotation restarts at the last line.
    void N_PicSelClick();

    // The wallpaper command for the page shown and the date navigator's date. askSetBg is the main
    // window's "ask before changing" switch; the question can clear it. Gives whether the wallpaper was
    // installed; every failure has been reported to the user.
    bool N_SetDeskTopBGClick(VisiblePage page, const QDate &navigatorDate, bool &askSetBg);

    BackgroundRotation &rotation() { return m_rotation; }
    TDeskBGSetFrm &renderer() { return m_renderer; }
    TPicSelFrm *picSelFrm();
    TInforFrm *inforFrm();

    QString mixBmpFile() const;
    QString mixJpgFile() const;

  private:
    bool renderPage(VisiblePage page, const QDate &navigatorDate);
    // The entry whose picture exists, visiting the rotation from its current index; -1 after telling
    // the user that no picture of the list exists.
    int findBackground();

    qelvio::store::TDM &m_database;
    qelvio::support::DataFolder m_dataFolder;
    QPointer<QWidget> m_mainWindow;
    BackgroundRotation m_rotation;
    TDeskBGSetFrm m_renderer;
    TMixPicFrm m_mixer;
    QPointer<TPicSelFrm> m_picSelFrm;
    QPointer<TInforFrm> m_inforFrm;
};

} // namespace qelvio::wallpaper
