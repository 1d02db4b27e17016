/*
 * Checks the port helpers against fixed cases. shortPortName and devicePath turn a device path
 * into the name a list shows and back again. portSummary writes one settings record as a line, and
 * portNameLess orders port names. Every case compares exact text.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/profiles.h"

using namespace tachlink;

TEST(PortNames, ShortNameAndDevicePath) {
    struct Case {
        const char* device;
        const char* shortName;
    } cases[] = {
        {"/dev/ttyS0", "ttyS0"},
        {"/dev/ttyUSB0", "ttyUSB0"},
        {"/dev/serial/by-id/usb-FTDI", "/dev/serial/by-id/usb-FTDI"},
        {"/tmp/link/ttyV0", "/tmp/link/ttyV0"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortPortName(c.device), c.shortName) << c.device;
        // Whatever the list shows leads back to the same device.
        EXPECT_EQ(devicePath(shortPortName(c.device)), c.device) << c.device;
    }
    // devicePath trims blanks and puts /dev/ before a bare name. It keeps a full path as it is and
    // turns blanks only into an empty string.
    EXPECT_EQ(devicePath("  ttyUSB1 "), "/dev/ttyUSB1");
    EXPECT_EQ(devicePath("/dev/rfcomm0"), "/dev/rfcomm0");
    EXPECT_EQ(devicePath("   "), "");
}

// By the cases, the fields after name and baud are: data-bit index 0..3 for 5..8 bits; parity
// index 0..4 for N, O, E, M, S; stop-bit index for 1, 1.5, 2; flow 0 None, 1 Xon/Xoff.
TEST(PortSummary, ShowsEverySetting) {
    struct Case {
        PortSettings settings;
        const char* summary;
    } cases[] = {
        {{"/dev/ttyS1", 4800, 2, 2, 2, 0}, "ttyS1, 4800, E, 7, 2, None"},
        {{"/dev/ttyUSB0", 9600, 3, 0, 0, 1}, "ttyUSB0, 9600, N, 8, 1, Xon/Xoff"},
        {{"/tmp/v/ttyV0", 115200, 0, 1, 1, 1}, "/tmp/v/ttyV0, 115200, O, 5, 1.5, Xon/Xoff"},
        {{"/dev/ttyS0", 300, 1, 3, 0, 0}, "ttyS0, 300, M, 6, 1, None"},
        {{"/dev/ttyS0", 300, 1, 4, 0, 0}, "ttyS0, 300, S, 6, 1, None"},
    };
    for (const Case& c : cases) EXPECT_EQ(portSummary(c.settings), c.summary);
}

TEST(PortNames, SortAsTextWithoutRegardToCase) {
    std::vector<std::string> names = {"ttyS2", "ttyUSB0", "ttyS10", "ttyacm0", "TTYS1"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return portNameLess(a, b); });
    EXPECT_EQ(names, (std::vector<std::string>{"ttyacm0", "TTYS1", "ttyS10", "ttyS2", "ttyUSB0"}));
}
