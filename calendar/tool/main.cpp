// Entry point of qelvio-cal; see CalTool.h.
#include "calendar/tool/CalTool.h"

#include <iostream>

int main(int argc, char **argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status = chncal::tool::runCalTool(arguments, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
