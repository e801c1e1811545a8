/*
 * Draws the cell table as a month or notes image and writes it to Content.bmp in the picture
 * folder, and hands wallpaper installation to the owned installer. Both render methods go through
 * SaveContent, so whichever ran last decides the file's contents.
 */
#include "wallpaper/TDeskBGSetFrm.h"

#include "wallpaper/codecs/CBmp.h"

namespace qelvio::wallpaper {

using namespace qelvio::codecs;

TDeskBGSetFrm::TDeskBGSetFrm(QString pictureFolder) : m_pictureFolder(std::move(pictureFolder)) {}

QString TDeskBGSetFrm::ContentFile() const
{
    return m_pictureFolder + QStringLiteral("/Content.bmp");
}

bool TDeskBGSetFrm::RenderMonthImage(QString *error)
{
    return SaveContent(calendarimage::drawMonthImage(m_cells), error);
}

bool TDeskBGSetFrm::RenderNotesImage(QString *error)
{
    return SaveContent(calendarimage::drawNotesImage(m_cells), error);
}

bool TDeskBGSetFrm::SaveContent(const QImage &image, QString *error)
{
    return CBmp::saveBmp(image, ContentFile(), 24, error);
}

bool TDeskBGSetFrm::ApplyWallpaper(const QString &pictureFile, QString *error)
{
    return m_installer.apply(pictureFile, error);
}

} // namespace qelvio::wallpaper
