// The transfer console as the transfers see it: emptied when a transfer
// starts, given each received chunk or sent line. It only displays.
#pragma once

#include <string>
#include <string_view>

namespace tachlink {

class TransferConsole {
public:
    virtual ~TransferConsole() = default;

    virtual void clear() = 0;
    // Adds the bytes as a new line (line breaks inside make several lines):
    // a line that was sent. Nothing happens while the console is closed.
    virtual void addLine(std::string_view bytes) = 0;
    // Adds received bytes where the last ones ended: the lines break where
    // the data has its line ends, not where the port's reads cut it.
    virtual void addText(std::string_view bytes) = 0;
};

// The bytes of the wire as UTF-8 text for display: valid UTF-8 stays as it
// is, anything else is read as Windows-1251, the code page of the
// instruments' texts.
std::string consoleText(std::string_view bytes);

}  // namespace tachlink
