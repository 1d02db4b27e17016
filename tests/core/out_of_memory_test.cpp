// Out of memory during a load or a save: at every allocation the operation
// makes, in turn, the allocation fails once. Each time the editor reports it
// and the job is either exactly as it was, or (a load that had emptied the
// grids already) in the empty state without the old file's name; a save
// leaves the old file and no temporary file behind.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/loadframe.h"
#include "edit/dump.h"
#include "edit/editor.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

// The thread sanitizer brings its own operator new and delete, which a test
// program cannot replace; these tests run in the other builds.
#if defined(__SANITIZE_THREAD__)
#define OSTREL_OWN_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OSTREL_OWN_ALLOCATOR 0
#endif
#endif
#ifndef OSTREL_OWN_ALLOCATOR
#define OSTREL_OWN_ALLOCATOR 1
#endif

#if OSTREL_OWN_ALLOCATOR
namespace {

// The allocation that fails: armed with the number of allocations to let
// through first. Off (the usual case for every other test) it costs one load.
std::atomic<bool> g_armed{false};
std::atomic<long long> g_countdown{0};

void* allocate(std::size_t size) {
    if (g_armed.load(std::memory_order_relaxed) && g_countdown.fetch_sub(1) == 0) {
        g_armed = false;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms too (the library's temporary buffers use them), so every
// block this program frees with the forms above came from malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// Fails the allocation after `n` more; -1 only counts. Returns how many
// allocations ran while it was armed.
class FailingAllocation {
public:
    explicit FailingAllocation(long long n) : m_start(n < 0 ? 1LL << 40 : n) {
        g_countdown = m_start;
        g_armed = true;
    }
    ~FailingAllocation() { g_armed = false; }
    bool fired() const { return !g_armed && g_countdown < 0; }
    long long used() const { return m_start - g_countdown; }

private:
    long long m_start;
};

constexpr std::string_view kEmptiedLine = "Загрузка прервана, таблицы очищены.";
constexpr std::string_view kUnchangedLine = "Данные не изменены.";

struct ReaderCase {
    const char* fixture;
    int filter;
};

TEST(OutOfMemory, ALoadThatRunsOutLeavesTheJobOrTheEmptyGrids) {
    const ReaderCase cases[] = {
        {"gsi/three_pickets.gsi", openFilterIndex(OpenEntry::Leica)},
        {"gre/unreadable_values.gre", openFilterIndex(OpenEntry::Leica)},
        {"idx/job_with_tabs.idx", openFilterIndex(OpenEntry::Leica)},
        {"sdr/every_record_kind.sdr", openFilterIndex(OpenEntry::Sokkia)},
        {"rdf/worked_example.rdf", openFilterIndex(OpenEntry::Nikon)},
        {"gdt/worked_example.gdt", openFilterIndex(OpenEntry::Geodimeter)},
        {"gts/example.txt", openFilterIndex(OpenEntry::Topcon)},
        {"m5/example.dat", openFilterIndex(OpenEntry::Trimble)},
        {"3ta5/station_pickets_other_type.txt", openFilterIndex(OpenEntry::Ta5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string path = test::fixture(c.fixture);
        long long allocations = 0;
        {
            test::ScriptedUi ui;
            Editor ed(ui);
            ed.OpenFilterIndex = c.filter;
            FailingAllocation counting(-1);
            ed.SelectLoad(path);
            allocations = counting.used();
        }
        ASSERT_GT(allocations, 10);
        int unchanged = 0, emptied = 0;
        for (long long n = 0; n < allocations; ++n) {
            test::ScriptedUi ui;
            Editor ed(ui);
            ASSERT_TRUE(ed.SelectLoad(test::fixture("gre/station_two_pickets_3x.gre")));
            ed.Modified = true;
            ed.Saved = false;
            ed.OpenFilterIndex = c.filter;
            const std::string before = dumpText(ed);
            bool opened = false, fired = false;
            try {
                FailingAllocation failing(n);
                opened = ed.SelectLoad(path);
                fired = failing.fired();
            } catch (const std::bad_alloc&) {
                ADD_FAILURE() << "allocation " << n << " escaped the load";
                continue;
            }
            if (!fired) break;  // the last allocations were of a load that went through
            SCOPED_TRACE("allocation " + std::to_string(n));
            EXPECT_FALSE(opened);
            ASSERT_EQ(ui.messages.size(), 1u);
            const std::string& text = ui.messages[0].text;
            EXPECT_EQ(ui.messages[0].icon, MsgIcon::Error);
            EXPECT_EQ(text.rfind("Недостаточно памяти для загрузки файла [ " + path + " ] !\n", 0), 0u) << text;
            EXPECT_EQ(ui.busy, 0);
            EXPECT_FALSE(ui.progressVisible);
            if (text.ends_with(kUnchangedLine)) {
                ++unchanged;
                EXPECT_EQ(dumpText(ed), before);
                EXPECT_TRUE(ed.Modified);
            } else {
                ASSERT_TRUE(text.ends_with(kEmptiedLine)) << text;
                ++emptied;
                EXPECT_FALSE(ed.StringGrid.enabled);
                EXPECT_EQ(ed.StringGrid.rowCount(), 41);
                EXPECT_EQ(ed.StringGrid.cell(1, 1), "");
                EXPECT_EQ(ed.StringGrid.cell(0, 40), "40");
                EXPECT_EQ(ed.MeasurementCounter, " Измерений: 0");
                EXPECT_FALSE(ed.CoordGrid.enabled);
                EXPECT_EQ(ed.CoordGrid.rowCount(), 2);
                EXPECT_EQ(ed.CoordGrid.cell(1, 1), "");
                EXPECT_TRUE(ed.StationIndex.empty());
                EXPECT_EQ(ed.OpenFileName, "");
                EXPECT_EQ(ed.Caption, "Ostrel");
                EXPECT_FALSE(ed.Modified);  // nothing is left to save
                EXPECT_EQ(ed.derivedSaveName(), "");
            }
        }
        // Both ends happen: before the read and while rows are filled.
        EXPECT_GT(unchanged, 0);
        EXPECT_GT(emptied, 0);
    }
}

// A coordinate list is read before anything of the job changes; only adding
// its points can be cut short, and the points added by then stay.
TEST(OutOfMemory, ACoordinateListThatRunsOutLeavesTheJobOrItsFirstPoints) {
    const std::string path = test::fixture("csv/two_lines.txt");
    const std::string partlyLine = "Загрузка прервана, прочитана только часть файла.";
    int unchanged = 0, partly = 0;
    for (long long n = 0;; ++n) {
        test::ScriptedUi ui;
        Editor ed(ui);
        ASSERT_TRUE(ed.SelectLoad(test::fixture("gre/station_two_pickets_3x.gre")));
        ed.Modified = false;
        ed.OpenFilterIndex = openFilterIndex(OpenEntry::Coordinates);
        const std::string before = dumpText(ed);
        const TextGrid measurements = ed.StringGrid;
        bool opened = false, fired = false;
        try {
            FailingAllocation failing(n);
            opened = ed.SelectLoad(path);
            fired = failing.fired();
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "allocation " << n << " escaped the load";
            continue;
        }
        if (!fired) {
            // The whole list went in.
            EXPECT_TRUE(opened);
            EXPECT_EQ(ed.CoordGrid.cell(ColPoint, 1), "101");
            EXPECT_EQ(ed.CoordGrid.cell(ColPoint, 2), "102");
            break;
        }
        SCOPED_TRACE("allocation " + std::to_string(n));
        EXPECT_FALSE(opened);
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string& text = ui.messages[0].text;
        EXPECT_EQ(text.rfind("Недостаточно памяти для загрузки файла [ " + path + " ] !\n", 0), 0u) << text;
        if (text.ends_with(kUnchangedLine)) {
            ++unchanged;
            EXPECT_EQ(dumpText(ed), before);
            EXPECT_FALSE(ed.Modified);
            continue;
        }
        ASSERT_TRUE(text.ends_with(partlyLine)) << text;
        ++partly;
        // The measurements stay; the points added are whole and in order.
        ASSERT_EQ(ed.StringGrid.rowCount(), measurements.rowCount());
        for (int r = 0; r < measurements.rowCount(); ++r)
            EXPECT_EQ(ed.StringGrid.rowCells(r), measurements.rowCells(r)) << r;
        EXPECT_TRUE(ed.Modified);
        const std::string names[] = {"101", "102"};
        const std::string xs[] = {"2000.12", "2010.00"};
        constexpr int kColumnX = ColPoint + 1;  // a coordinate row: number, name, X, Y, ...
        for (int r = 1; r <= 2 && r < ed.CoordGrid.rowCount(); ++r) {
            if (ed.CoordGrid.cell(ColPoint, r).empty()) break;
            EXPECT_EQ(ed.CoordGrid.cell(ColPoint, r), names[r - 1]);
            EXPECT_EQ(ed.CoordGrid.cell(kColumnX, r), xs[r - 1]);
        }
    }
    EXPECT_GT(unchanged, 0);
    EXPECT_GT(partly, 0);
}

TEST(OutOfMemory, ASaveThatRunsOutLeavesTheOldFileAndTheState) {
    test::TempDir dir;
    for (FormatId format : {FormatId::GreDos, FormatId::Sdr, FormatId::Rdf, FormatId::M5, FormatId::Fbk,
                            FormatId::Html, FormatId::Xls}) {
        const int filter = saveFilterIndex(format);
        SCOPED_TRACE("filter " + std::to_string(filter));
        test::ScriptedUi ui;
        Editor ed(ui);
        ASSERT_TRUE(ed.SelectLoad(test::fixture("gre/unreadable_values.gre")));
        ed.Modified = true;
        ed.Saved = false;
        ed.SaveFilterIndex = filter;
        const std::string target = (dir.path() / "out.file").string();
        const std::string htmTarget = (dir.path() / "out.htm").string();
        dir.write("out.file", "old");
        dir.write("out.htm", "old");

        long long allocations = 0;
        {
            FailingAllocation counting(-1);
            ed.SaveFileName = target;
            ed.Save_EDITED();
            allocations = counting.used();
        }
        ASSERT_GT(allocations, 10);
        for (long long n = 0; n < allocations; ++n) {
            ed.Modified = true;
            ed.Saved = false;
            ed.protocol.caption = "before";
            ed.protocol.lines = {"a line"};
            dir.write("out.file", "old");
            dir.write("out.htm", "old");
            const std::string before = dumpText(ed);
            ui.messages.clear();
            ed.SaveFileName = target;
            bool written = false, fired = false;
            {
                FailingAllocation failing(n);
                written = ed.Save_EDITED();
                fired = failing.fired();
            }
            ed.SaveFileName.clear();
            if (!fired) break;
            SCOPED_TRACE("allocation " + std::to_string(n));
            std::vector<std::string> files;
            for (const auto& e : fs::directory_iterator(dir.path())) files.push_back(e.path().filename().string());
            std::sort(files.begin(), files.end());
            EXPECT_EQ(files, (std::vector<std::string>{"out.file", "out.htm"}));  // no temporary file
            if (written) continue;  // the file was in place before the failure
            ASSERT_EQ(ui.messages.size(), 1u);
            // The HTML writer turns the name into one with ".htm" as it starts.
            const std::string& text = ui.messages[0].text;
            EXPECT_TRUE(text == "Не удалось сохранить файл " + target + " : недостаточно памяти" ||
                        (format == FormatId::Html && text == "Не удалось сохранить файл " + htmTarget + " : недостаточно памяти"))
                << text;
            EXPECT_EQ(dir.read("out.file"), "old");
            EXPECT_EQ(dir.read("out.htm"), "old");
            EXPECT_TRUE(ed.Modified);
            EXPECT_EQ(dumpText(ed), before);
            EXPECT_EQ(ed.protocol.caption, "before");
            EXPECT_EQ(ed.protocol.lines, std::vector<std::string>{"a line"});
            EXPECT_EQ(ui.busy, 0);
            EXPECT_FALSE(ui.progressVisible);
        }
    }
}

}  // namespace
}  // namespace ostrel
#endif  // OSTREL_OWN_ALLOCATOR
