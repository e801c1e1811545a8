// Adding a picture to the library: copy it into the picture folder, convert it to BMP beside the copy
// and shrink a very wide picture. A copy never replaces another file: a different file of the same
// name, or a name the program writes itself, sends the copy to a free name ("photo (2).jpg").
#pragma once

#include <QString>

namespace qelvio::wallpaper {

struct PictureImport
{
    enum class Outcome {
        Added,
        // The copy or the conversion failed.
        CopyFailed,
        // The BMP could not be read or shrunk (also: an extension that is not BMP, JPEG or GIF).
        LoadFailed,
    };
    Outcome outcome = Outcome::CopyFailed;
    // The name the list gets: the file name of the BMP (photo.jpg is listed as photo.bmp).
    QString listedName;
    QString error;
};

// Names the program writes into the picture folder itself; a copy never takes one of them.
bool isProgramPictureName(const QString &fileName);

PictureImport importPicture(const QString &sourceFile, const QString &pictureFolder);

} // namespace qelvio::wallpaper
