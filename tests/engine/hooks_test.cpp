#include "engine/hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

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

TEST(ProgressCounters, AnotherThreadPollsWhileTheyAdvance) {
    constexpr int32_t ticks = 20000;
    process_ticks_total.store(ticks, std::memory_order_relaxed);
    process_ticks_done.store(0, std::memory_order_relaxed);
    std::thread worker([] {
        for (int32_t i = 0; i < ticks; ++i) process_ticks_done.fetch_add(1, std::memory_order_relaxed);
    });
    int32_t last = 0;
    bool monotonic = true;
    while (last < ticks) {
        const int32_t now = process_ticks_done.load(std::memory_order_relaxed);
        monotonic = monotonic && now >= last;
        last = now;
    }
    worker.join();
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(process_ticks_done.load(), ticks);
    process_ticks_done.store(0);
    process_ticks_total.store(0);
}

}  // namespace
