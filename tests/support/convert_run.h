// Runs ostrel-convert in the test's process and keeps what it printed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "convert.h"

namespace ostrel::test {

struct ConvertOutcome {
    int status;
    std::string out, err;
};

inline ConvertOutcome runConvertTool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int status = runConvert(args, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace ostrel::test
