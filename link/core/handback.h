// The C boundary of ShowTheForm: what goes back to the caller, and the rule
// that nothing thrown inside the window gets out.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/link_state.h"
#include "tachlink.h"

namespace tachlink {

// Stores `path` into the caller's buffer: the whole path and a zero when it
// fits, "" when it does not; `length` always gets the path's byte length.
// Never writes beyond `capacity` bytes. A null target is left alone.
void storeFileName(std::string_view path, TachlinkFileName* target);

// One call of the entry point: empties ReceivedFileName, runs `window`, hands
// any exception's text to `report` (whose own failures are swallowed), and in
// every case stores ReceivedFileName and ReceiveDone into the caller's
// variables; the flag reads TACHLINK_RECEIVE_INTERRUPTED instead of
// ReceiveDone when the file handed back is incomplete.
void guardedCall(LinkState& state, TachlinkFileName* fileName, unsigned char* flag,
                 const std::function<void()>& window,
                 const std::function<void(const std::string&)>& report) noexcept;

}  // namespace tachlink
