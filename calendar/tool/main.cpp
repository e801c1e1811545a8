// Entry point of qelvio-cal; see CalTool.h.
#include "calendar/tool/CalTool.h"

#include <filesystem>
#include <iostream>
#include <system_error>

int main(int argc, char **argv)
{
    // Passes the folder holding the executable, found through /proc/self/exe. If that link cannot
    // be read, an empty folder skips the portable-copy check.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const int status = qelvio::calendar::tool::runCalTool(
        arguments, std::cout, std::cerr, error ? std::string() : program.parent_path().string());
    std::cout.flush();
    return status;
}
