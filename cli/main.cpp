#include <exception>
#include <iostream>

#include "convert.h"

int main(int argc, char** argv) {
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        return ostrel::runConvert(args, std::cout, std::cerr, /*exitWhenDone=*/true);
    } catch (const std::exception& e) {
        std::cerr << "ostrel-convert: " << e.what() << '\n';
        return 1;
    }
}
