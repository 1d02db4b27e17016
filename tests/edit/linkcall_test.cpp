/*
 * Tests OfferDownloadedFile, which asks after a link reception whether to load the received file.
 * Each test builds an Editor over a ScriptedUi that replays queued answers and records every
 * message. It then checks the return value, the question shown and whether a load enabled the
 * measurement grid.
 */
#include "edit/linkcall.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

// The results of the link's window in every combination: the question comes
// only with a flag and a name, and only Yes loads.
TEST(LinkCall, OffersTheDownloadedFileOnlyWhenOneCameBack) {
    const std::string file = test::fixture("gsi/worked_example.gsi");
    struct Case {
        const char* what;
        std::string name;
        // Reception status: 0 gets no question, 1 and 7 get the plain question, and 2 gets the
        // question for an interrupted reception.
        unsigned char flag;
        std::deque<MsgAnswer> answers;
        bool asked;
        bool loaded;
    } cases[] = {
        {"a received file, Yes", file, 1, {MsgAnswer::Yes}, true, true},
        {"any non-zero flag", file, 7, {MsgAnswer::Yes}, true, true},
        {"a received file, No", file, 1, {MsgAnswer::No}, true, false},
        {"no flag", file, 0, {}, false, false},
        {"no name", "", 1, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScriptedUi ui;
        Editor ed(ui);
        ui.answers = c.answers;
        EXPECT_EQ(OfferDownloadedFile(ed, c.name, c.flag), c.loaded);
        // ASSERT stops the case here, so messages[0] is never read when no question was expected.
        ASSERT_EQ(ui.messages.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(ui.messages[0].title, "Ostrel");
            EXPECT_EQ(ui.messages[0].text, "Загрузить скачанный файл в Ostrel ?");
            EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);
            EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
        }
        EXPECT_EQ(ed.StringGrid.enabled, c.loaded);
        EXPECT_EQ(ed.lastLoadOpened(), c.loaded);
    }
}

// A reception cut before its end marker: the question says so and how many
// bytes arrived; Yes still loads what there is.
TEST(LinkCall, AnInterruptedReceptionIsOfferedAsIncomplete) {
    const std::string file = test::fixture("gsi/worked_example.gsi");
    // The expected text carries the fixture's size on disk, since the question reports the bytes
    // received.
    const auto size = std::filesystem::file_size(file);
    for (MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
        test::ScriptedUi ui;
        Editor ed(ui);
        ui.answers = {answer};
        // Flag 2 marks a reception cut short, which selects the longer question with the byte
        // count.
        EXPECT_EQ(OfferDownloadedFile(ed, file, 2), answer == MsgAnswer::Yes);
        ASSERT_GE(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Приём данных был прерван, получено байт: " +
                                           std::to_string(size) +
                                           ".\r\nЗагрузить неполный скачанный файл в Ostrel ?");
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(ed.StringGrid.enabled, answer == MsgAnswer::Yes);
    }
}

TEST(LinkCall, AReceivedFileThatIsGoneGetsTheEditorsMessage) {
    test::ScriptedUi ui;
    Editor ed(ui);
    // The call returns true although nothing loads, so the result does not mean the load
    // succeeded; the second message is the editor's error for the missing file.
    EXPECT_TRUE(OfferDownloadedFile(ed, "/nonexistent/240507.gsi", 1));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Error);
    // The grid stays disabled because nothing was read.
    EXPECT_FALSE(ed.StringGrid.enabled);
}

}  // namespace
}  // namespace ostrel
