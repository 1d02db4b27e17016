// Every reader on every one of its fixtures, with the lines ended by CR LF,
// LF or CR alone and with or without a UTF-8 byte-order mark before the
// first record: each gives the same grids, state and protocol as the plain
// CR LF file.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/files.h"
#include "support/convert_run.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// Fixture folders of the readers and the open filter each is read under.
struct ReaderFixtures {
    const char* folder;
    const char* filter;
};
constexpr ReaderFixtures kReaders[] = {
    {"gsi", "leica"},  {"gre", "leica"},   {"idx", "leica"},   {"sdr", "sokkia"},
    {"rdf", "nikon"},  {"gdt", "geodimeter"}, {"gts", "topcon"}, {"m5", "trimble"},
    {"rsv", "3ta5"},   {"3ta5", "3ta5"},   {"csv", "coords"},
};

struct LineEnd {
    const char* name;
    const char* bytes;
};
constexpr LineEnd kLineEnds[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string readFile(const fs::path& p) {
    std::string bytes;
    EXPECT_TRUE(readWholeFile(p.string(), bytes)) << p;
    return bytes;
}

std::string withLineEnds(std::string_view text, std::string_view end) {
    std::string out;
    for (std::string_view line : splitLines(text)) {
        out += line;
        out += end;
    }
    return out;
}

TEST(LineEnds, EveryReaderReadsCrLfLfCrAndAByteOrderMarkAlike) {
    test::TempDir dir;
    int files = 0;
    for (const auto& reader : kReaders) {
        for (const auto& entry : fs::directory_iterator(test::fixture(reader.folder))) {
            const std::string name = entry.path().filename().string();
            const std::string lines = readFile(entry.path());
            // The plain file: CR LF after every line, in a folder of its own
            // so that every variant has the same name (the caption shows it).
            fs::create_directories(dir.path() / "plain");
            std::string plainPath = dir.write("plain/" + name, withLineEnds(lines, "\r\n"));
            test::ConvertOutcome plain =
                test::runConvertTool({"--dump", "--open-filter", reader.filter, plainPath});
            ASSERT_EQ(plain.status, 0) << name << ": " << plain.err;
            // A fixture that filled neither grid would show nothing here.
            ASSERT_TRUE(plain.out.find("enabled=1") != std::string::npos) << name << "\n" << plain.out;
            ++files;

            for (const auto& end : kLineEnds) {
                for (bool bom : {false, true}) {
                    std::string variant = std::string(reader.folder) + "-" + name + "-" +
                                          std::to_string(&end - kLineEnds) + (bom ? "-bom" : "");
                    fs::create_directories(dir.path() / variant);
                    std::string text = withLineEnds(lines, end.bytes);
                    if (bom) text.insert(0, kByteOrderMark);
                    std::string path = dir.write(variant + "/" + name, text);
                    test::ConvertOutcome r =
                        test::runConvertTool({"--dump", "--open-filter", reader.filter, path});
                    EXPECT_EQ(r.status, plain.status) << variant;
                    EXPECT_EQ(r.out, plain.out)
                        << reader.folder << "/" << name << " with " << end.name << (bom ? " and BOM" : "");
                    EXPECT_EQ(r.err, plain.err) << variant;
                }
            }
        }
    }
    EXPECT_GE(files, 20);
}

}  // namespace
}  // namespace ostrel
