// The process's list of live temporary files: what "Remove All" must spare.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/hfile.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Each test makes its temporary files in a fresh folder. TearDown sets the folder back to empty so
// that no later code uses a deleted one.
class LiveTempFiles : public ::testing::Test {
protected:
    void SetUp() override { set_temp_dir(hstring(dir.path().string())); }
    void TearDown() override { set_temp_dir(hstring("")); }

    static std::vector<std::string> listed() {
        std::vector<std::string> paths;
        // Turns the listed paths into std::string for comparison.
        for (const hstring& path : live_temp_files()) paths.push_back(path.to_ansi());
        return paths;
    }

    testsig::TempDir dir;
};

// Files are listed in the order they were made. Destroying the object returned by make_temp_file
// takes its file off the list.
TEST_F(LiveTempFiles, AreListedInTheOrderMadeUntilTheirObjectsGo) {
    auto first = make_temp_file("w_a", "wav");
    auto second = make_temp_file("w_b", "wav");
    EXPECT_EQ(listed(), (std::vector<std::string>{first->path().to_ansi(), second->path().to_ansi()}));
    first.reset();
    EXPECT_EQ(listed(), std::vector<std::string>{second->path().to_ansi()});
    second.reset();
    EXPECT_TRUE(listed().empty());
}

// remove_temp_files deletes files in the folder that match the prefix and extension, but it spares
// those whose objects still exist. Destroying the object then deletes its file.
TEST_F(LiveTempFiles, RemoveAllSparesTheFilesOfLiveObjectsAndDeletesTheRest) {
    auto live = make_temp_file("w_song", "wav");
    testsig::write_bytes(live->path().to_ansi(), {1, 2, 3});
    testsig::write_bytes(dir.file("w_left7.wav"), {1});

    remove_temp_files("w_", "wav");

    EXPECT_TRUE(fs::exists(live->path().to_ansi()));
    EXPECT_FALSE(fs::exists(dir.file("w_left7.wav")));
    const std::string path = live->path().to_ansi();
    live.reset();
    EXPECT_FALSE(fs::exists(path));
}

// With an empty folder name, the file's path is relative to the current directory.
// remove_temp_files must still recognise it as live.
TEST_F(LiveTempFiles, ARelativeTemporaryFolderIsSparedToo) {
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    set_temp_dir(hstring(""));
    auto live = make_temp_file("w_here", "wav");
    remove_temp_files("w_", "wav");
    EXPECT_TRUE(fs::exists(dir.path() / live->path().to_ansi()));
    live.reset();
    // The current directory is restored before the temporary folder is removed.
    fs::current_path(before);
}

// Each thread's own live file must survive the other threads' remove_temp_files calls. At the end
// the list is empty and the folder holds nothing, so every file went with its object.
TEST_F(LiveTempFiles, ThreadsMakingAndDroppingFilesAtOnceLeaveTheListEmpty) {
    constexpr int kThreads = 4;
    constexpr int kFilesEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kFilesEach; ++i) {
                auto temp = make_temp_file("w_t", "wav");
                live_temp_files();
                remove_temp_files("w_", "wav");
                EXPECT_TRUE(fs::exists(temp->path().to_ansi()));
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
