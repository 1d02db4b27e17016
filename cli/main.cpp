#include <csignal>
#include <exception>
#include <iostream>

#include "convert.h"

int main(int argc, char** argv) {
    // A reader that went away (`ostrel-convert --dump job.gsi | head`) is a
    // write error with a message and exit status 1, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        return ostrel::runConvert(args, std::cout, std::cerr, /*exitWhenDone=*/true);
    } catch (const std::exception& e) {
        std::cerr << "ostrel-convert: " << e.what() << '\n';
        return 1;
    }
}
