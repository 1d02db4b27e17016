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
    // Adds the bytes as a new line (line breaks inside make several lines).
    // Nothing happens while the console is closed.
    virtual void addLine(std::string_view bytes) = 0;
};

// The bytes of the wire as UTF-8 text for display: valid UTF-8 stays as it
// is, anything else is read as Windows-1251, the code page of the
// instruments' texts.
std::string consoleText(std::string_view bytes);

}  // namespace tachlink
