// The decisions start-up makes before any window exists: is the notebook locked, and
// is the data folder a new installation to seed.
#pragma once

#include "support/DataFolder.h"

#include <QString>
#include <optional>

namespace startup {

// Only the exact text "-1" locks: no trimming, no other spelling of "true".
bool isLockSwitchOn(const QString &line);

// The lock switch from line index 2 of the lock file. Nothing (and a message naming
// the file) when the file cannot be read or has fewer than three lines.
std::optional<bool> readLockDecision(const QString &loginFile, QString *error);

// Seeds a new installation: folders, the no-password lock file and the default
// background picture. An existing installation is left alone.
bool prepareDataFolder(const qelvio::DataFolder &folder, QString *error);

// An installation whose database has gone (a first start cut short before it was
// made, a file deleted by hand) gets it back: the newest sound copy of DB3/backup is
// offered for restoring, and without one (or when the user declines) an empty
// database is made. Nothing standing under the name is ever replaced. False, with
// *error, when neither could be done.
bool ensureDatabase(const qelvio::DataFolder &folder, QString *error);

// A portable run (the data folder is the program's own) keeps what Qt itself
// remembers (the file dialogs' history, QtProject.conf) in its DB3 folder instead
// of the user's ~/.config, so nothing is written outside the program's folder.
// Must run before the first QSettings is made.
void keepQtSettingsInPortableFolder(const qelvio::DataFolder &folder, const QString &programFolder);

} // namespace startup
