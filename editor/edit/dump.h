// The grids and state of the editor in a fixed text form that tests and users
// can diff (ostrel-convert --dump).
#pragma once

#include <string>

namespace ostrel {

class Editor;

// UTF-8, LF line ends, cells separated by tabs; a tab, CR, LF or backslash
// inside a value is written \t, \r, \n or \\.
std::string dumpText(const Editor& editor);

}  // namespace ostrel
