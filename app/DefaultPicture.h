// The background picture a new installation starts with (source/DeskTopBG/A1.bmp):
// a calm lake at dawn, painted in code so the program ships no foreign artwork.
#pragma once

#include <QImage>

namespace qelvio::app {

QImage drawDefaultPicture(int width = 1024, int height = 768);

} // namespace qelvio::app
