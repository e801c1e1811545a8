// The holiday arrangements of later years without a new release: 导入放假安排… reads a file
// the user chooses (holiday-cn JSON or the TSV form, calendar/HolidayFile.h), keeps its years
// in DB3/holidays.tsv and puts them in place for every calendar; at start the kept ones are
// put in place again.
#pragma once

#include "support/DataFolder.h"

#include <QString>

class QWidget;

namespace qelvio::app {

namespace holidayimport {

// Installs the arrangements kept in the data folder, if there are any. False, with *error,
// when the file is there but cannot be read: the shipped arrangements then stand alone and
// the file is left as it is.
bool installStored(const qelvio::support::DataFolder &folder, QString *error);

// Asks for a file, tells which years it holds with their days off and working days, and
// once the user agrees keeps it (a year imported before is replaced) and installs it. A file
// refused, or kept arrangements that cannot be read, are reported and nothing changes. True
// when the arrangements changed.
bool importChosenFile(QWidget *parent, const qelvio::support::DataFolder &folder);

} // namespace holidayimport

} // namespace qelvio::app
