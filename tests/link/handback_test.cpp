/*
 * Checks how results cross back to the caller. storeFileName copies a path into the caller's
 * TachlinkFileName within its capacity. guardedCall runs a window body against a LinkState, then
 * stores the received name and flag whatever the body did, throws included. parseMeminfo and
 * aboutText build the memory figures of the about text. Buffer tests surround each buffer with
 * guard bytes to catch any write past its capacity.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/handback.h"
#include "core/memory.h"
#include "core/download.h"

using namespace tachlink;

namespace {
// Fills the bytes past the stated capacity; any other value found there afterwards is an overrun.
constexpr char kGuard = '\x5A';
}

TEST(HandBack, NeverWritesPastTheCallersBuffer) {
    // The Cyrillic folder makes the byte count larger than the character count, and every capacity
    // here is counted in bytes from path.size().
    const std::string path = "/home/user/работа/240517.gsi";
    struct Case {
        std::size_t capacity;
        bool fits;
    } cases[] = {
        {path.size() + 1, true},  // exactly enough
        {path.size() + 40, true},
        {path.size(), false},     // no room for the zero
        {5, false},
        {1, false},
    };
    for (const Case& c : cases) {
        std::vector<char> memory(c.capacity + 8, kGuard);
        TachlinkFileName name{memory.data(), c.capacity, 12345};
        storeFileName(path, &name);
        // The length always reports the full path size, even when the path did not fit, replacing
        // the 12345 put there first.
        EXPECT_EQ(name.length, path.size());
        // A path that does not fit leaves an empty string, never a truncated one. Capacity 1 still
        // has room for that lone zero.
        if (c.fits)
            EXPECT_STREQ(memory.data(), path.c_str()) << c.capacity;
        else
            EXPECT_STREQ(memory.data(), "") << "a cut path names another file";
        for (std::size_t i = c.capacity; i < memory.size(); ++i)
            ASSERT_EQ(memory[i], kGuard) << "overrun at " << i << " with capacity " << c.capacity;
    }
}

TEST(HandBack, NullTargetsAreLeftAlone) {
    storeFileName("/tmp/a.gsi", nullptr);
    TachlinkFileName noBuffer{nullptr, 0, 0};
    storeFileName("/tmp/a.gsi", &noBuffer);
    // With no buffer the length is still set: "/tmp/a.gsi" is 10 bytes.
    EXPECT_EQ(noBuffer.length, 10u);

    LinkState state;
    state.ReceiveDone = 1;
    // A null name, a null flag and a null report are all tolerated in the same call.
    guardedCall(state, nullptr, nullptr, [] {}, nullptr);  // nothing to store into
}

TEST(GuardedCall, StoresResultsOnEveryPath) {
    LinkState state;
    state.ReceivedFileName = "/old/from/an/earlier/call.gsi";
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    TachlinkFileName name{buffer, sizeof buffer, 0};
    unsigned char flag = 7;

    // A window that only opens and closes: the name of an earlier call does
    // not come back.
    guardedCall(state, &name, &flag, [&] { state.ReceiveDone = 1; }, nullptr);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(flag, 1);

    // A reception, then a failure inside the window: the results still arrive,
    // and the failure is reported, not thrown.
    std::vector<std::string> reports;
    guardedCall(
        state, &name, &flag,
        [&] {
            state.ReceivedFileName = "/data/survey1.gsi";
            state.ReceiveDone = 1;
            // The throw comes after the name and the done mark are set. The stored results reflect
            // them, and the report receives the exception's message.
            throw std::runtime_error("сбой окна");
        },
        [&](const std::string& what) { reports.push_back(what); });
    EXPECT_STREQ(buffer, "/data/survey1.gsi");
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(reports, std::vector<std::string>{"сбой окна"});

    // Neither a non-standard exception nor a failing report gets out.
    EXPECT_NO_THROW(guardedCall(
        state, &name, &flag, [] { throw 42; },
        [](const std::string&) { throw std::logic_error("the report fails too"); }));
    // Empty although state still held the survey1 name from the call before, so no call returns a
    // previous call's name.
    EXPECT_STREQ(buffer, "");
}

// An incomplete reception comes back with its own flag; the mark does not
// outlive the call that set it.
TEST(GuardedCall, AnInterruptedReceptionHasItsOwnFlag) {
    LinkState state;
    char buffer[64];
    TachlinkFileName name{buffer, sizeof buffer, 0};
    unsigned char flag = 0;
    guardedCall(state, &name, &flag, [&] {
        state.ReceivedFileName = "/data/cut.gsi";
        state.ReceiveInterrupted = true;
        state.ReceiveDone = 1;
    }, nullptr);
    EXPECT_STREQ(buffer, "/data/cut.gsi");
    EXPECT_EQ(flag, TACHLINK_RECEIVE_INTERRUPTED);

    // A plain second call returns flag 1 and leaves ReceiveInterrupted false.
    guardedCall(state, &name, &flag, [&] { state.ReceiveDone = 1; }, nullptr);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(flag, 1);
    EXPECT_FALSE(state.ReceiveInterrupted);
}

TEST(About, MemoryFiguresFromMeminfo) {
    // Only MemTotal and MemAvailable count. Going by MemFree, 100 kB free would put the load near
    // 100.
    auto status = parseMeminfo("MemTotal:       16318412 kB\nMemFree:  100 kB\n"
                               "MemAvailable:    4079603 kB\n");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->totalBytes, 16318412ULL * 1024);
    // Load is the used share of the total: (16318412 - 4079603) / 16318412 is 0.7500, hence 75.
    EXPECT_EQ(status->loadPercent, 75);
    EXPECT_FALSE(parseMeminfo("garbage\n"));
    EXPECT_FALSE(parseMeminfo("MemTotal: 0 kB\n"));

    const std::string text = aboutText("0.1", status);
    EXPECT_NE(text.find("0.1"), std::string::npos);
    // 16318412 kB divided by 1024 is 15935.95, shown as 15935, so the megabytes are cut off, not
    // rounded.
    EXPECT_NE(text.find("15935 МБ"), std::string::npos);
    EXPECT_NE(text.find("75 %"), std::string::npos);
    // Without figures the text has no memory part at all.
    EXPECT_EQ(aboutText("0.1", std::nullopt).find("памяти"), std::string::npos);
}
