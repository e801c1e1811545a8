// `qelvio --export-anniversaries FILE.ics`, without a window: every anniversary with
// its dates for the next 30 years. (Anniversaries come in with `qelvio --import`,
// app/IcsImport, beside the notes of the same file.)
#pragma once

#include <QStringList>

namespace qelvio::support {
class DataFolder;
} // namespace qelvio::support

namespace qelvio::app {

namespace anniversarycommand {

// Whether the command line asks for the export (read before the application exists).
bool isRequested(int argc, char **argv);

// Runs it. Returns the exit status: 0 when done, 2 after a message on the error
// output (no file written).
int run(const QStringList &arguments, const qelvio::support::DataFolder &folder);

} // namespace anniversarycommand

} // namespace qelvio::app
