#pragma once
// Writing a whole file so that it is never seen half-written and never written
// through a link: the bytes go to a temporary file in the same folder, are synced,
// and the temporary file is renamed over the name. A crash leaves the old file or
// the new one; a symbolic link standing at the name is replaced, its target never
// touched.
#include <QByteArray>
#include <QString>

namespace qelvio::support {

enum class FileAccess {
    // The data folder's files: readable by the user alone (0600), also when an
    // earlier file under the name was not.
    Private,
    // A file the user saves elsewhere (an export): an existing file's mode, else the
    // usual mode of a new file (0666 less the umask).
    AsUsual,
};

// Returns false (and sets *error, naming the file) when the file could not be
// written; whatever stood under the name is then untouched.
bool replaceFile(const QString &path, const QByteArray &bytes, FileAccess access, QString *error = nullptr);

} // namespace qelvio::support
