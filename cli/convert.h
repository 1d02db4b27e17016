// ostrel-convert: the editor's readers and writers on the command line.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace ostrel {

// Runs the tool on its arguments (without the program name). Returns the exit
// status: 0 done, 1 the input could not be read or the output could not be
// written, 2 a usage error.
int runConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ostrel
