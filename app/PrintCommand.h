// `qelvio --print-pdf FILE [--month YYYY-MM]`: the desk month of the notebook written to a PDF
// file without a window, for scripts and for printing elsewhere.
#pragma once

#include <QStringList>

namespace qelvio::support {
class DataFolder;
} // namespace qelvio::support

namespace qelvio::app {

namespace printcommand {

// Whether the command line asks for the PDF (the option anywhere among the arguments); read
// before the application exists, which it decides the platform of.
bool isRequested(int argc, char **argv);

// Writes the PDF of the month the arguments name (this month when none). Returns the exit status:
// 0 when the file was written, 2 after a message on the error output when the arguments are
// wrong, the notebook cannot be read or the file cannot be written.
int run(const QStringList &arguments, const qelvio::support::DataFolder &folder);

} // namespace printcommand

} // namespace qelvio::app
