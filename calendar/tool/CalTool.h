// The qelvio-cal command-line tool: describes a day, prints a month grid with
// lunar texts, dumps a range of days as tab-separated values, or imports a year's
// holiday arrangements into the program's data folder. Kept apart from main() so the
// exit codes and output are easy to exercise.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace qelvio::calendar::tool {

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadArguments = 2;

// Runs the tool with the arguments after the program name; output is UTF-8. Without
// --data, the data folder is found from `programFolder` (the tool's own folder) as the
// program finds its own.
int runCalTool(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err,
               const std::string &programFolder = {});

// The program's data folder: `programFolder` when it holds a DB3 folder (a portable copy),
// else $XDG_DATA_HOME/qelvio (~/.local/share/qelvio). The program's own rule
// (support/DataFolder), spelt out again here because the tool has no Qt.
std::string defaultDataFolder(const std::string &programFolder);

// Terminal columns a UTF-8 text takes: 2 for each East Asian wide character.
int displayWidth(const std::string &text);

} // namespace qelvio::calendar::tool
