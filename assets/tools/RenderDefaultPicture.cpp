// Build-time helper: writes the default background picture exactly as a new data
// folder receives it, so the installed copy can restore a lost A1.bmp.
//
//   qelvio-render-default-picture <out.bmp>
#include "app/DefaultPicture.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out.bmp>\n", argv[0]);
        return 2;
    }
    if (!qelvio::app::drawDefaultPicture().save(QString::fromLocal8Bit(argv[1]), "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
