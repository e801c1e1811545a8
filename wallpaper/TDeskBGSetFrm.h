// The wallpaper renderer: it owns the cell table and the picture folder, draws the visible page into
// Content.bmp and installs a finished picture as the desktop wallpaper. One lives for the whole run.
#pragma once

#include "wallpaper/CalendarImage.h"
#include "wallpaper/CellTable.h"
#include "wallpaper/DesktopWallpaper.h"

#include <QString>

namespace qelvio::wallpaper {

class TDeskBGSetFrm
{
  public:
    explicit TDeskBGSetFrm(QString pictureFolder);

    QString PictureFolder() const { return m_pictureFolder; }
    QString ContentFile() const;

    CellTable &cells() { return m_cells; }
    const CellTable &cells() const { return m_cells; }

    static QString WeekDayName(int n) { return calendarimage::WeekDayName(n); }

    // Draw the cell table and write Content.bmp; false with an error text when it cannot be written.
    bool RenderMonthImage(QString *error);
    bool RenderNotesImage(QString *error);

    // Sets the picture file as the stretched desktop wallpaper; false with an error text when no
    // method of this desktop worked.
    bool ApplyWallpaper(const QString &pictureFile, QString *error);

    DesktopWallpaper &installer() { return m_installer; }

  private:
    bool SaveContent(const QImage &image, QString *error);

    QString m_pictureFolder;
    CellTable m_cells;
    DesktopWallpaper m_installer;
};

} // namespace qelvio::wallpaper
