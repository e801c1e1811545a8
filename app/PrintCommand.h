// Printing the notebook: `qelvio --print-pdf FILE [--month YYYY-MM]`, the desk month written to a
// PDF file without a window, for scripts and for printing elsewhere; and the print preview of the
// page the window shows.
#pragma once

#include <QStringList>

class QDate;
class QWidget;
namespace qelvio::store {
class TDM;
} // namespace qelvio::store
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

// What a page of the window prints as.
enum class PrintedPage { DeskMonth, YearNotes, GeneralNotes };

// Opens Qt's print preview (modal) of the page for `date`. Everything is read before it opens,
// so notes that cannot be read are said in a message box instead and nothing opens.
void preview(QWidget *parent, qelvio::store::TDM &database, PrintedPage page, const QDate &date);

} // namespace printcommand

} // namespace qelvio::app
