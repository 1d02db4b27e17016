#include <csignal>
#include <exception>
#include <iostream>

#include "convert.h"
#include "ostrel_version.h"

int main(int argc, char** argv) {
    // A reader that went away (`ostrel-convert --dump job.gsi | head`) is a
    // write error with a message and exit status 1, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        for (const auto& a : args) {
            if (a == "--") break;
            if (a == "--version") {
                std::cout << "ostrel-convert " << OSTREL_VERSION << '\n' << std::flush;
                return std::cout ? 0 : 1;
            }
        }
        return ostrel::runConvert(args, std::cout, std::cerr, /*exitWhenDone=*/true);
    } catch (const std::exception& e) {
        std::cerr << "ostrel-convert: " << e.what() << '\n';
        return 1;
    }
}
