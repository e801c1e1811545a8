// What start-up does before any window exists: seeding a new data folder, bringing
// back a database that has gone, keeping Qt's own settings in a portable folder.
#pragma once

#include "support/DataFolder.h"

#include <QString>
#include <optional>

namespace qelvio::app {

namespace startup {

// Seeds a new installation: folders, the no-password lock file and the default
// background picture. An existing installation is left alone.
bool prepareDataFolder(const qelvio::support::DataFolder &folder, QString *error);

// An installation whose database has gone (a first start cut short before it was
// made, a file deleted by hand) gets it back: the newest sound copy of DB3/backup is
// offered for restoring, and without one (or when the user declines) an empty
// database is made. Nothing standing under the name is ever replaced. False, with
// *error, when neither could be done.
bool ensureDatabase(const qelvio::support::DataFolder &folder, QString *error);

// A portable run (the data folder is the program's own) keeps what Qt itself
// remembers (the file dialogs' history, QtProject.conf) in its DB3 folder instead
// of the user's ~/.config, so nothing is written outside the program's folder.
// Must run before the first QSettings is made.
void keepQtSettingsInPortableFolder(const qelvio::support::DataFolder &folder, const QString &programFolder);

} // namespace startup

} // namespace qelvio::app
