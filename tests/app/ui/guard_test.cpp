/*
 * Checks ui::guarded, which runs a handler, returns true if it returns and false if it throws,
 * showing a message under the caption. A thrown C string is shown as it is and a
 * std::runtime_error as its text; anything else, std::bad_alloc among them, and a null C string
 * show the fallback text where one is given, "Unknown Error" otherwise. Without a caption the
 * application's name captions the box, and a live SilencedMessages drops the box.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "app/ui/guard.h"
#include "message_log.h"

TEST(Guard, ShowsAThrownTextUnderTheCommandsCaption) {
    MessageLog log;
    // The false return tells the caller that the command failed, after the message is shown.
    EXPECT_FALSE(ui::guarded("Error opening file", [] { throw "Unknown file type"; }));
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].first, "Error opening file");
    EXPECT_EQ(log.shown[0].second, "Unknown file type");
}

TEST(Guard, ShowsTheTextOfAStoreFailure) {
    MessageLog log;
    EXPECT_FALSE(ui::guarded("Error", [] { throw std::runtime_error("Error reading Program Registry"); }));
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].second, "Error reading Program Registry");
}

TEST(Guard, ShowsUnknownErrorForAnythingElse) {
    MessageLog log;
    // std::bad_alloc is a standard exception too, yet gives the generic text, not its own.
    EXPECT_FALSE(ui::guarded("Error setting Options", [] { throw std::bad_alloc(); }));
    EXPECT_FALSE(ui::guarded("Error setting Options", [] { throw 7; }));
    ASSERT_EQ(log.shown.size(), 2u);
    for (const auto& [caption, text] : log.shown) {
        EXPECT_EQ(caption, "Error setting Options");
        EXPECT_EQ(text, "Unknown Error");
    }
}

TEST(Guard, ACommandWithAnUnknownErrorOfItsOwnShowsItAlsoForANullText) {
    struct Case {
        std::function<void()> handler;
        const char* shown;
    };
    const Case cases[] = {
        {[] { throw "Device busy"; }, "Device busy"},
        {[] { throw std::runtime_error("Error reading Program Registry"); }, "Error reading Program Registry"},
        {[] { throw static_cast<const char*>(nullptr); }, "Unknown Error Playing"},
        {[] { throw std::bad_alloc(); }, "Unknown Error Playing"},
        {[] { throw 7; }, "Unknown Error Playing"},
    };
    for (const Case& c : cases) {
        // A fresh log for each case, so that each handler must show exactly one message.
        MessageLog log;
        EXPECT_FALSE(ui::guarded("Error Playing", c.handler, "Unknown Error Playing"));
        ASSERT_EQ(log.shown.size(), 1u);
        EXPECT_EQ(log.shown[0].first, "Error Playing");
        EXPECT_EQ(log.shown[0].second, c.shown);
    }
}

TEST(Guard, AHandlerThatReturnsShowsNothing) {
    MessageLog log;
    int runs = 0;
    EXPECT_TRUE(ui::guarded([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(log.shown.empty());
}

TEST(Guard, HandlersWithoutACaptionUseTheApplicationsName) {
    MessageLog log;
    // No caption given, so the test expects the application's name as the first half of the pair.
    ui::guarded([] { throw "x"; });
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].first, "Kuvo");
}

TEST(Guard, SilencedMessagesDropBoxesOnlyWhileTheyLive) {
    MessageLog log;
    {
        // While it lives, a thrown text gives no box; guarded still returns false.
        const ui::SilencedMessages quiet;
        EXPECT_FALSE(ui::guarded("Error setting Options", [] { throw "This WAVE device does not exist"; }));
    }
    // The dropped message is not queued for later: the log stays empty after the scope ends.
    EXPECT_TRUE(log.shown.empty());
    // With the silencer gone, the same failure is shown again.
    ui::guarded("Error setting Options", [] { throw "This WAVE device does not exist"; });
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].second, "This WAVE device does not exist");
}
