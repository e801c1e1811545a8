// 开机后在后台运行: the XDG autostart entry (~/.config/autostart, or under
// $XDG_CONFIG_HOME) that starts `qelvio --background` at login, where the tray
// icon waits and the reminders come from.
#pragma once

#include <QString>

namespace qelvio::app {

namespace autostart {

// The entry's file.
QString entryFile();
// Whether the entry is there.
bool isEnabled();
// Writes the entry (naming this program's file) or removes it. False, with *error
// in words for the user, when that could not be done.
bool setEnabled(bool enabled, const QString &program, QString *error);

} // namespace autostart

} // namespace qelvio::app
