/*
 * Hands the result of one window call back across the C boundary. guardedCall resets the per-call
 * fields of LinkState and runs the window, catching every exception and passing its text to the
 * reporter. It then copies the received file name and the done flag into the caller's variables
 * through storeFileName.
 */
#include "core/handback.h"

#include <cstring>
#include <exception>

namespace tachlink {

void storeFileName(std::string_view path, TachlinkFileName* target) {
    if (target == nullptr) return;
    target->length = path.size();
    // length is set before this check, so a caller without a buffer still learns the size to
    // allocate; the buffer must also hold the zero, so a 10-byte path needs capacity 11.
    if (target->buffer == nullptr || target->capacity == 0) return;
    if (path.size() < target->capacity) {
        std::memcpy(target->buffer, path.data(), path.size());
        target->buffer[path.size()] = '\0';
    } else {
        // A cut path would name another file; hand back none.
        target->buffer[0] = '\0';
    }
}

namespace {

// A throwing reporter would otherwise leave the noexcept guardedCall from inside its catch handler
// and terminate the program.
void reportSafely(const std::function<void(const std::string&)>& report, const std::string& what) {
    try {
        if (report) report(what);
    } catch (...) {
    }
}

}  // namespace

void guardedCall(LinkState& state, TachlinkFileName* fileName, unsigned char* flag,
                 const std::function<void()>& window,
                 const std::function<void(const std::string&)>& report) noexcept {
    try {
        state.ReceivedFileName.clear();
        state.ReceiveInterrupted = false;
        if (window) window();
    } catch (const std::exception& e) {
        reportSafely(report, e.what());
    } catch (...) {
        reportSafely(report, "Непредвиденная ошибка в окне связи с прибором.");
    }
    storeFileName(state.ReceivedFileName, fileName);
    if (flag != nullptr) {
        // The flag reads interrupted only when a file was opened this call and ReceiveDone is set;
        // otherwise it carries ReceiveDone unchanged.
        const bool incomplete = state.ReceiveDone != 0 && state.ReceiveInterrupted &&
                                !state.ReceivedFileName.empty();
        *flag = incomplete ? static_cast<unsigned char>(TACHLINK_RECEIVE_INTERRUPTED)
                           : state.ReceiveDone;
    }
}

}  // namespace tachlink
