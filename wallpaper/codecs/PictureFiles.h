// Reading a picture file whole and replacing a file safely: a write that fails part-way leaves the
// previous file untouched instead of a truncated picture.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qelvio::codecs {

namespace CBmp {

// The whole file, or nothing with an error text when it is missing, unreadable or larger than maxBytes.
std::optional<QByteArray> readPictureFile(const QString &path, qint64 maxBytes, QString *error);

// Writes through a temporary file that replaces the target only once everything was written.
bool writePictureFile(const QString &path, const QByteArray &bytes, QString *error);

} // namespace CBmp

} // namespace qelvio::codecs
