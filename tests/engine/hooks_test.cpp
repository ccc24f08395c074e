/*
 * Checks the global process hooks and progress counters. process_info and process_status pass each
 * text unchanged to the hook set for it, and drop it when none is set. A hook installed with a
 * context gets that context back, and the tick hook may throw to stop work. Swapping a hook while
 * another thread sends texts never pairs one function with another's context. process_ticks_done
 * can be polled from another thread while it rises.
 */
#include "engine/hooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Plain hooks copy each text here, and SetUp clears both vectors before every test.
std::vector<std::string> info_seen, status_seen;
void take_info(const char* text) { info_seen.emplace_back(text); }
void take_status(const char* text) { status_seen.emplace_back(text); }

class Hooks : public ::testing::Test {
protected:
    void SetUp() override {
        info_seen.clear();
        status_seen.clear();
    }
    void TearDown() override {
        // The hooks are globals, so each is unset after every test to keep one test's receivers
        // from being called in the next.
        process_info_hook = nullptr;
        process_status_hook = nullptr;
        process_tick_hook = nullptr;
    }
};

TEST_F(Hooks, StartUnset) {
    EXPECT_EQ(process_info_hook, nullptr);
    EXPECT_EQ(process_status_hook, nullptr);
    EXPECT_EQ(process_tick_hook, nullptr);
    EXPECT_EQ(process_ticks_done.load(), 0);
    EXPECT_EQ(process_ticks_total.load(), 0);
}

TEST_F(Hooks, UnsetHooksSwallowTexts) {
    process_info("+");
    process_status("Reading");
    EXPECT_TRUE(info_seen.empty());
    EXPECT_TRUE(status_seen.empty());
}

TEST_F(Hooks, TextsReachTheirOwnHookUnchanged) {
    process_info_hook = take_info;
    process_status_hook = take_status;
    // Percent signs and %n arrive as written, so the texts are not treated as format strings, and
    // an empty text is still delivered.
    process_info("100% %s %d\n");
    process_status("%n%n");
    process_info("");
    EXPECT_EQ(info_seen, (std::vector<std::string>{"100% %s %d\n", ""}));
    EXPECT_EQ(status_seen, (std::vector<std::string>{"%n%n"}));
}

TEST_F(Hooks, OnlyTheSetHookIsCalled) {
    process_status_hook = take_status;
    process_info("info");
    process_status("status");
    EXPECT_TRUE(info_seen.empty());
    EXPECT_EQ(status_seen, (std::vector<std::string>{"status"}));
}

// A window receives the texts through the context it installed its hook with.
struct text_window {
    std::vector<std::string> lines;
};
void window_receives(void* context, const char* text) { static_cast<text_window*>(context)->lines.emplace_back(text); }

TEST_F(Hooks, HookWithAContextHandsTheTextsToItsContext) {
    text_window info_window, status_window;
    process_info_hook.install(window_receives, &info_window);
    process_status_hook.install(window_receives, &status_window);
    process_info("50% %s");
    process_status("Reading Audio complete.\n");
    process_info("+");
    EXPECT_EQ(info_window.lines, (std::vector<std::string>{"50% %s", "+"}));
    EXPECT_EQ(status_window.lines, (std::vector<std::string>{"Reading Audio complete.\n"}));

    // Installing a null function unsets the hook whatever context comes with it, and later texts
    // are dropped.
    process_info_hook.install(nullptr, &info_window);
    EXPECT_EQ(process_info_hook, nullptr);
    process_info("dropped");
    EXPECT_EQ(info_window.lines.size(), 2u);
}

int ticks_seen = 0;
void count_tick(void* context) {
    ++ticks_seen;
    // A non-null context is thrown as the stop signal, and it leaves through the call to
    // process_tick_hook unchanged.
    if (context) throw static_cast<const char*>(context);
}

TEST_F(Hooks, TickHookIsCalledWithItsContextAndMayThrowToStop) {
    ticks_seen = 0;
    process_tick_hook.install(count_tick, nullptr);
    process_tick_hook();
    EXPECT_EQ(ticks_seen, 1);
    static const char canceled[] = "The operation was canceled by user.";
    process_tick_hook.install(count_tick, const_cast<char*>(canceled));
    const char* thrown = nullptr;
    try {
        process_tick_hook();
    } catch (const char* text) {
        thrown = text;
    }
    EXPECT_EQ(thrown, canceled);
    EXPECT_EQ(ticks_seen, 2);
}

// Each receiver knows the context it was installed with; a call that paired
// one hook's function with another's context would count as mismatched.
struct tagged_receiver {
    int tag;
    std::atomic<int> calls{0};
};
std::atomic<int> mismatched{0};
void receive_first(void* context, const char*) {
    auto* receiver = static_cast<tagged_receiver*>(context);
    if (receiver->tag != 1) ++mismatched;
    ++receiver->calls;
}
void receive_second(void* context, const char*) {
    auto* receiver = static_cast<tagged_receiver*>(context);
    if (receiver->tag != 2) ++mismatched;
    ++receiver->calls;
}
std::atomic<int> plain_calls{0};
void receive_plain(const char*) { ++plain_calls; }

TEST_F(Hooks, InstallingWhileAWorkerSendsTextsIsSafe) {
    tagged_receiver first{1}, second{2};
    mismatched = 0;
    plain_calls = 0;
    process_info_hook.install(receive_first, &first);
    constexpr int texts = 20000;
    std::atomic<bool> started{false};
    std::thread worker([&] {
        started = true;
        for (int i = 0; i < texts; ++i) process_info("+");
    });
    while (!started) std::this_thread::yield();
    // Installs cycle through the second receiver, a plain function with no context, and the first
    // receiver, 2000 times in all.
    for (int i = 0; i < 2000; ++i) {
        switch (i % 3) {
            case 0: process_info_hook.install(receive_second, &second); break;
            case 1: process_info_hook = receive_plain; break;
            default: process_info_hook.install(receive_first, &first); break;
        }
    }
    worker.join();
    EXPECT_EQ(mismatched.load(), 0);
    // The three receivers together count exactly 20000 calls, so swapping neither lost nor doubled
    // any text in total.
    EXPECT_EQ(first.calls + second.calls + plain_calls, texts);
}

TEST(ProgressCounters, AnotherThreadPollsWhileTheyAdvance) {
    constexpr int32_t ticks = 20000;
    // Relaxed stores and adds suffice because only each counter's own sequence of values is
    // checked, not its order against other memory.
    process_ticks_total.store(ticks, std::memory_order_relaxed);
    process_ticks_done.store(0, std::memory_order_relaxed);
    std::thread worker([] {
        for (int32_t i = 0; i < ticks; ++i) process_ticks_done.fetch_add(1, std::memory_order_relaxed);
    });
    int32_t last = 0;
    bool monotonic = true;
    // The loop ends only after the poller has seen every tick, and each read must be at least the
    // one before it.
    while (last < ticks) {
        const int32_t now = process_ticks_done.load(std::memory_order_relaxed);
        monotonic = monotonic && now >= last;
        last = now;
    }
    worker.join();
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(process_ticks_done.load(), ticks);
    // Both counters go back to 0, the value StartUnset expects.
    process_ticks_done.store(0);
    process_ticks_total.store(0);
}

}  // namespace
