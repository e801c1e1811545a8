// The small settings files of the data folder: one value per line, GB18030 (code page 936)
// with CR LF line ends, always rewritten whole. Reading accepts CR LF, LF and CR alike.
#pragma once

#include "support/FileWrite.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qelvio::support {

// Reads every line of a text file. A final line end does not make an extra empty line.
// On failure returns nothing and, when given, sets *error to a message naming the file.
std::optional<QStringList> readTextLines(const QString &path, QString *error = nullptr);

// Splits decoded text into lines the same way readTextLines does.
QStringList splitTextLines(const QString &text);

// Writes the lines, each followed by CR LF, through a temporary file that replaces the
// name only once it is complete (replaceFile): a crash never leaves half a file and a
// link at the name is replaced, not written through. Private (0600) unless told
// otherwise. Returns false (and sets *error) when the file could not be written; the
// old file is then untouched.
bool writeTextLines(const QString &path, const QStringList &lines, QString *error = nullptr,
                    FileAccess access = FileAccess::Private);

// The message used when a file cannot be opened: it names the file and the reason.
QString cannotOpenFileMessage(const QString &path, const QString &reason);

} // namespace qelvio::support
