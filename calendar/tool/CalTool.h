// The qelvio-cal command-line tool: describes a day, prints a month grid with
// lunar texts, or dumps a range of days as tab-separated values. Kept apart from
// main() so the exit codes and output are easy to exercise.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace chncal::tool {

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadArguments = 2;

// Runs the tool with the arguments after the program name; output is UTF-8.
int runCalTool(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err);

// Terminal columns a UTF-8 text takes: 2 for each East Asian wide character.
int displayWidth(const std::string &text);

} // namespace chncal::tool
