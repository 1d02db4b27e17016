// The link's state that lives as long as the library stays loaded: one
// instance per loaded library, carried from one call of ShowTheForm to the
// next.
#pragma once

#include <string>

namespace tachlink {

struct LinkState {
    // Initial folder of the receive, send and converter file dialogs.
    std::string WorkFolder;
    // Stored as "Checked": the folder of each received file becomes WorkFolder,
    // and the next show takes WorkFolder from "LastDir".
    bool RememberLastFolder = false;
    // Stored as "Flat": flat receive, send, OK and cancel buttons.
    bool FlatButtons = false;
    // Profile of the transfer under way.
    int ProfileIndex = 0;
    // The receive target or the file being sent.
    std::string TransferFileName;
    // The file a reception of the current call has opened and written; empty
    // at the start of each call.
    std::string ReceivedFileName;
    // No transfer is running.
    bool LinkIdle = true;
    // 0 while a reception has its file open; 1 once it is closed, and from the
    // first close of the window on.
    unsigned char ReceiveDone = 0;
    // The reception of ReceivedFileName ended before its profile's end
    // marker (hang-up, stop, window closed, a write that failed); empty at
    // the start of each call like ReceivedFileName.
    bool ReceiveInterrupted = false;
};

}  // namespace tachlink
