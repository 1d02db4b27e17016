// ostrel-convert: the editor's readers and writers on the command line.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace ostrel {

// Runs the tool on its arguments (without the program name). Returns the exit
// status: 0 done, 1 the input could not be read or the output could not be
// written, 2 a usage error. With `exitWhenDone` (the tool's own main) a run on
// one INPUT flushes `out` and `err` and ends the process with that status
// instead of returning: the job it loaded can have a million rows, and freeing
// them one by one only delays the exit.
int runConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool exitWhenDone = false);

}  // namespace ostrel
