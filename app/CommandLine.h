#pragma once
// What the program's commands without a window (--print-pdf, --import, ...) share:
// finding their option before the application exists, and failing the one way
// every one of them fails.
#include <QString>

namespace qelvio::app {

namespace commandline {

// The exit status of a command that did nothing.
constexpr int Failed = 2;

// Whether `option` is one of the arguments.
bool hasOption(int argc, char **argv, const char *option);

// Writes "qelvio: <message>" to the error output; returns Failed.
int fail(const QString &message);

} // namespace commandline

} // namespace qelvio::app
