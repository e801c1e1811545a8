/*
 * The windowless commands share these two helpers: a plain argv scan and the single failure path.
 */
#include "app/CommandLine.h"

#include <cstdio>
#include <cstring>

namespace qelvio::app {

namespace commandline {

bool hasOption(int argc, char **argv, const char *option)
{
    // Starts at 1 to skip the program name and compares whole arguments, so "--background=1" does
    // not match "--background".
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return true;
    return false;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "qelvio: %s\n", qPrintable(message));
    return Failed;
}

} // namespace commandline

} // namespace qelvio::app
