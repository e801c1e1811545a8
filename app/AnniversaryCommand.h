// The anniversaries on the command line, without a window:
// `qelvio --import FILE.ics` adds the file's events as anniversaries, all of them or
// none; `qelvio --export-anniversaries FILE.ics` writes every anniversary with its
// dates for the next 30 years.
#pragma once

#include <QStringList>

namespace qelvio::support {
class DataFolder;
} // namespace qelvio::support

namespace qelvio::app {

namespace anniversarycommand {

// Whether the command line asks for an import or an export (read before the
// application exists).
bool isRequested(int argc, char **argv);

// Runs it. Returns the exit status: 0 when done, 2 after a message on the error
// output (nothing imported, or no file written).
int run(const QStringList &arguments, const qelvio::support::DataFolder &folder);

} // namespace anniversarycommand

} // namespace qelvio::app
