#include "edit/linkcall.h"

#include <gtest/gtest.h>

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

TEST(LinkCall, AReceivedFileThatIsGoneGetsTheEditorsMessage) {
    test::ScriptedUi ui;
    Editor ed(ui);
    EXPECT_TRUE(OfferDownloadedFile(ed, "/nonexistent/240507.gsi", 1));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Error);
    EXPECT_FALSE(ed.StringGrid.enabled);
}

}  // namespace
}  // namespace ostrel
