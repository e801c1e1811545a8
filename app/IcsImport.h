// `qelvio --import FILE.ics`: a calendar file read into the notebook without a
// window (sync/IcsTransfer decides where each item goes), all of it or nothing.
// When a sync folder is on, the notes it changed are written there too.
#pragma once

#include <QStringList>

namespace qelvio::support {
class DataFolder;
} // namespace qelvio::support

namespace qelvio::app {

namespace icsimport {

// Whether the command line asks for an import; read before the application exists.
bool isRequested(int argc, char **argv);

// Imports the file the arguments name. Returns the exit status: 0 when the file was read
// (what was added is printed), 2 after a message on the error output when nothing was
// imported (a wrong argument, a file that is not sound iCalendar or holds nothing to
// import, a notebook that cannot be written, notes while the program runs on the same
// notebook; anniversaries alone may come in beside it, which reads them within a minute).
int run(const QStringList &arguments, const qelvio::support::DataFolder &folder);

} // namespace icsimport

} // namespace qelvio::app
