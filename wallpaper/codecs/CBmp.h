// The picture conversions of the wallpaper subsystem (unit CBmp): turning added JPEG and GIF pictures
// into BMP files beside them, reading any picture the library holds, writing Mix.bmp and Mix.Jpg, and
// shrinking very wide pictures. Every function reports failure with an error text instead of throwing.
#pragma once

#include "wallpaper/codecs/PictureLimits.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace qelvio::codecs {

namespace CBmp {

// Pictures wider than this are shrunk to ShrunkWidth × ShrunkHeight when added to the library.
inline constexpr int ShrinkAboveWidth = 1280;
inline constexpr int ShrunkWidth = 1280;
inline constexpr int ShrunkHeight = 768;

// The path of a BMP with the same picture: the path itself for ".bmp", the result of JpgToBmp for
// ".jpg" and ".jpeg", of GifToBmp for ".gif" (extensions compared in lower case), and the empty string
// for any other extension or when the conversion fails.
QString PicToBmp(const QString &path, QString *error = nullptr);

// Decodes the picture and writes it as a 24-bit BMP beside it (extension changed to ".bmp"), replacing
// a file of that name; gives that path, or the empty string when the picture cannot be read or written.
// The source file stays. The file's content decides the decoder, so a misnamed picture still converts.
QString JpgToBmp(const QString &path, QString *error = nullptr);
// As JpgToBmp, for the first frame of a GIF at the GIF's full logical screen size.
QString GifToBmp(const QString &path, QString *error = nullptr);

// The path with its extension replaced by ".bmp" ("a/photo.JPG" gives "a/photo.bmp").
QString bmpPathFor(const QString &path);

// Any BMP, JPEG or GIF picture, recognised by its first bytes, as opaque Format_RGB32.
std::optional<QImage> decodePicture(QByteArrayView data, QString *error = nullptr,
                                    const PictureLimits &limits = PictureLimits{});
std::optional<QImage> readPicture(const QString &path, QString *error = nullptr,
                                  const PictureLimits &limits = PictureLimits{});

// Writes a BMP of 24 or 32 bits per pixel; an existing file is replaced only after a complete write.
bool saveBmp(const QImage &image, const QString &path, int bitsPerPixel, QString *error = nullptr);
// Writes a baseline colour JPEG of quality 90, as Mix.Jpg is written.
bool saveJpeg(const QImage &image, const QString &path, QString *error = nullptr);

bool needsShrinking(const QSize &size);
// Stretches the whole picture onto exactly the given size without keeping its aspect ratio, each target
// pixel taking the nearest source pixel (lines that do not fit are dropped, not blended).
QImage stretchPicture(const QImage &source, const QSize &size);
// Reads the source picture, stretches it to width × height and saves it as a 32-bit BMP at the target
// path (which may be the source itself). Nothing is written when the source cannot be read.
bool ShrinkPicture(const QString &sourcePath, const QString &targetPath, int height, int width,
                   QString *error = nullptr);

} // namespace CBmp

} // namespace qelvio::codecs
