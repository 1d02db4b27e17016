// Loading the link library and calling its entry point.
#pragma once

#include <string>

namespace durvik {

// "libtachlink.so" in the folder of the running program.
std::string libraryBesideProgram();

// Loads the library at `path` (an absolute path, never a search), calls
// ShowTheForm with `application`, and unloads it again. The returned name and
// flag go into `fileName` and `flag` when given. False, without a word, when
// the library cannot be loaded or has no ShowTheForm.
bool callShowTheForm(const std::string& path, void* application, std::string* fileName = nullptr,
                     unsigned char* flag = nullptr);

}  // namespace durvik
