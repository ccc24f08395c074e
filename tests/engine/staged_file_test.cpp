// Files written whole or not at all: what a writer that succeeds, and one
// that fails after writing part of its file, leave behind, with and without
// an earlier file of the same name.
#include "engine/staged_file_steps.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/killed_write.h"
#include "support/linked_names.h"
#include "support/staging_leftover.h"
#include "support/temp_dir.h"

namespace {

const std::vector<uint8_t> earlier = {'o', 'l', 'd'};
const std::vector<uint8_t> written_bytes = {'n', 'e', 'w', ' ', 'f', 'i', 'l', 'e'};

// Writes the new content to path and reports the given outcome, as a
// writer does whose last write or close failed.
auto writer_reporting(bool outcome) {
    return [outcome](const char* path) {
        std::FILE* f = std::fopen(path, "wb");
        if (!f) return false;
        std::fwrite(written_bytes.data(), 1, written_bytes.size(), f);
        std::fclose(f);
        return outcome;
    };
}

struct StagedCase {
    const char* label;
    bool earlier_file;
    bool writer_succeeds;
};

std::ostream& operator<<(std::ostream& out, const StagedCase& c) { return out << c.label; }

class StagedFile : public ::testing::TestWithParam<StagedCase> {};

TEST_P(StagedFile, LeavesTheWholeNewFileOrTheEarlierOne) {
    const StagedCase& c = GetParam();
    testsig::TempDir dir;
    const std::string name = dir.file("x.mid");
    if (c.earlier_file) testsig::write_bytes(name, earlier);

    EXPECT_EQ(write_staged(name.c_str(), writer_reporting(c.writer_succeeds)), c.writer_succeeds);

    // Nothing but the file, when there is one: no staging folder or copy.
    const bool file_stays = c.writer_succeeds || c.earlier_file;
    EXPECT_EQ(dir.entries(), file_stays ? std::set<std::string>{"x.mid"} : std::set<std::string>{});
    if (c.writer_succeeds)
        EXPECT_EQ(testsig::read_bytes(name), written_bytes);
    else if (c.earlier_file)
        EXPECT_EQ(testsig::read_bytes(name), earlier);
    else
        EXPECT_FALSE(std::filesystem::exists(name));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, StagedFile,
                         ::testing::Values(StagedCase{"new_file", false, true},
                                           StagedCase{"replaces_the_earlier_file", true, true},
                                           StagedCase{"failed_write_leaves_nothing", false, false},
                                           StagedCase{"failed_write_keeps_the_earlier_file", true, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// The staging copy is written in a folder only this user may enter, under
// the file's own name, so that a file name of the longest length can still
// be staged and nobody can put a link where the content goes.
TEST(StagedFile, StagingIsPrivateAndFitsTheLongestFileName) {
    testsig::TempDir dir;
    const std::string longest = std::string(251, 'n').append(".mid");
    const std::string name = dir.file(longest);
    std::string staging;
    const bool written = write_staged(name.c_str(), [&staging](const char* path) {
        staging = path;
        struct stat folder {};
        const std::string parent = std::filesystem::path(path).parent_path().string();
        EXPECT_EQ(::lstat(parent.c_str(), &folder), 0);
        EXPECT_TRUE(S_ISDIR(folder.st_mode));
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
        return writer_reporting(true)(path);
    });
    EXPECT_TRUE(written);
    EXPECT_EQ(testsig::read_bytes(name), written_bytes);
    EXPECT_EQ(std::filesystem::path(staging).parent_path().parent_path(), dir.path());
    EXPECT_EQ(std::filesystem::path(staging).parent_path().filename().string().rfind(staging_folder_prefix, 0), 0u);
    EXPECT_EQ(std::filesystem::path(staging).filename(), std::filesystem::path(name).filename());
    EXPECT_EQ(dir.entries(), std::set<std::string>{longest});
}

// A rewritten file keeps the permission bits of the one it replaces, so a
// private file stays private; a new file keeps the mode its writer gives it.
TEST(StagedFile, ReplacementKeepsTheModeOfTheFileItReplaces) {
    for (const mode_t mode : {0600, 0640, 0664, 0755}) {
        testsig::TempDir dir;
        const std::string name = dir.file("x.mid");
        testsig::write_bytes(name, earlier);
        ASSERT_EQ(::chmod(name.c_str(), mode), 0);
        EXPECT_TRUE(write_staged(name.c_str(), writer_reporting(true)));
        struct stat st {};
        ASSERT_EQ(::stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(testsig::read_bytes(name), written_bytes);
    }
    testsig::TempDir dir;
    const std::string fresh = dir.file("new.mid");
    const mode_t mask = ::umask(022);
    EXPECT_TRUE(write_staged(fresh.c_str(), writer_reporting(true)));
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A link at the name stays a link: the file it finally names is replaced,
// staged in that file's own folder, or made where a dangling link points; a
// link that may not be followed fails the write and changes nothing.
class StagedLinkedName : public ::testing::TestWithParam<testsig::LinkedNameCase> {};

TEST_P(StagedLinkedName, IsWrittenThroughAndStaysALink) {
    testsig::TempDir dir;
    const testsig::LinkedName linked(GetParam(), dir.path(), "x.mid", earlier);
    if (!linked.made()) GTEST_SKIP() << "a link of another user's needs root";
    std::string staging;
    const bool written = write_staged(linked.name().c_str(), [&staging](const char* path) {
        staging = path;
        return writer_reporting(true)(path);
    });
    EXPECT_EQ(written, GetParam().written);
    if (written) {
        EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(staging).parent_path().parent_path(),
                                                std::filesystem::path(linked.target()).parent_path()))
            << staging;
    }
    linked.expect_after(written_bytes);
}

INSTANTIATE_TEST_SUITE_P(Links, StagedLinkedName, ::testing::ValuesIn(testsig::linked_name_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// A link that names something other than a regular file (a pipe, a device
// such as /dev/null) fails the write: renaming a copy over it would replace
// the pipe or the device itself, in a folder that is not the user's.
TEST(StagedFile, ALinkToWhatIsNoRegularFileFailsTheWriteAndReplacesNothing) {
    testsig::TempDir dir;
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string name = dir.file("x.mid");
    ASSERT_EQ(::symlink("pipe", name.c_str()), 0);

    EXPECT_FALSE(write_staged(name.c_str(), writer_reporting(true)));

    struct stat st {};
    ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.insert(entry.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{"pipe", "x.mid"}));
}

// Writes 64 KiB to path, more than the file-size limits below let through.
bool write_big(const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const std::vector<uint8_t> block(64 * 1024, 'x');
    const bool written = std::fwrite(block.data(), 1, block.size(), f) == block.size();
    return std::fclose(f) == 0 && written;
}

// Everything below folder, one path a line, with the kind of each entry.
std::set<std::string> tree(const std::filesystem::path& folder) {
    std::set<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const auto kind = entry.symlink_status().type();
        paths.insert(std::filesystem::relative(entry.path(), folder).string() +
                     (kind == std::filesystem::file_type::directory ? "/" : kind == std::filesystem::file_type::symlink ? "@" : ""));
    }
    return paths;
}

// A write killed part way by the file-size limit leaves its staging folder;
// the next write of the same file takes it away with its own.
TEST(StagedFile, ALaterWriteOfTheSameFileClearsWhatAKilledOneLeft) {
    for (const bool earlier_file : {false, true}) {
        SCOPED_TRACE(earlier_file);
        testsig::TempDir dir;
        const std::string name = dir.file("x.mid");
        if (earlier_file) testsig::write_bytes(name, earlier);
        ASSERT_TRUE(testsig::killed_at_file_size(4096, [&] { write_staged(name.c_str(), write_big); }));
        ASSERT_EQ(dir.entries().size(), earlier_file ? 2u : 1u);
        for (int write = 0; write < 2; ++write) {
            EXPECT_TRUE(write_staged(name.c_str(), writer_reporting(true)));
            EXPECT_EQ(dir.entries(), std::set<std::string>{"x.mid"});
            EXPECT_EQ(testsig::read_bytes(name), written_bytes);
        }
    }
}

// Only a leftover goes: a folder of the staging name that holds anything
// but a copy of the same file, is open to others or closed to its owner, is
// another user's, or is no folder of its own, stays as it was, and so does a
// copy whose write still holds its folder.
TEST(StagedFile, LeavesWhatIsNotALeftoverOfTheSameFile) {
    const std::string folder = std::string(staging_folder_prefix) + "abc123";
    struct Kept {
        const char* label;
        std::function<void(const testsig::TempDir&)> make;
    };
    const auto leftover = [](const testsig::TempDir& dir, const char* file) {
        testsig::make_staging_leftover(dir.file(file), {'p'}, "abc123");
    };
    std::vector<Kept> cases = {
        {"another file's", [&](const testsig::TempDir& dir) { leftover(dir, "y.mid"); }},
        {"holding more", [&](const testsig::TempDir& dir) {
             leftover(dir, "x.mid");
             testsig::write_bytes(dir.file(folder + "/notes.txt"), {'n'});
         }},
        {"a folder as the copy", [&](const testsig::TempDir& dir) {
             leftover(dir, "y.mid");
             std::filesystem::create_directory(dir.file(folder + "/x.mid"));
             std::filesystem::remove(dir.file(folder + "/y.mid"));
         }},
        {"open to others", [&](const testsig::TempDir& dir) {
             leftover(dir, "x.mid");
             ::chmod(dir.file(folder).c_str(), 0755);
         }},
        {"another name", [](const testsig::TempDir& dir) {
             testsig::make_staging_leftover(dir.file("x.mid"), {'p'}, "abc1234");
             testsig::make_staging_leftover(dir.file("x.mid"), {'p'}, "abc12");
         }},
        {"a link to such a folder", [&](const testsig::TempDir& dir) {
             ::mkdir(dir.file("mine").c_str(), 0700);
             testsig::write_bytes(dir.file("mine/x.mid"), {'p'});
             std::filesystem::create_directory_symlink("mine", dir.file(folder));
         }},
        {"a file", [&](const testsig::TempDir& dir) { testsig::write_bytes(dir.file(folder), {'f'}); }},
        {"empty and open to others", [&](const testsig::TempDir& dir) {
             ::mkdir(dir.file(folder).c_str(), 0700);
             ::chmod(dir.file(folder).c_str(), 0750);
         }},
        {"empty and closed to its owner", [&](const testsig::TempDir& dir) {
             ::mkdir(dir.file(folder).c_str(), 0700);
             ::chmod(dir.file(folder).c_str(), 0500);
         }},
    };
    if (::geteuid() == 0) {
        cases.push_back({"another user's", [&](const testsig::TempDir& dir) {
                             leftover(dir, "x.mid");
                             ::chown(dir.file(folder).c_str(), 65534, 65534);
                         }});
        cases.push_back({"empty and another user's", [&](const testsig::TempDir& dir) {
                             ::mkdir(dir.file(folder).c_str(), 0700);
                             ::chown(dir.file(folder).c_str(), 65534, 65534);
                         }});
    }
    for (const Kept& c : cases) {
        SCOPED_TRACE(c.label);
        testsig::TempDir dir;
        c.make(dir);
        std::set<std::string> before = tree(dir.path());
        EXPECT_TRUE(write_staged(dir.file("x.mid").c_str(), writer_reporting(true)));
        before.insert("x.mid");
        EXPECT_EQ(tree(dir.path()), before);
    }
}

// A write that runs while another write of the same file is under way, as
// when two programs save it at once, leaves the other's copy alone: each
// ends whole, the later rename wins.
TEST(StagedFile, AWriteUnderWayIsNeverTakenForALeftover) {
    testsig::TempDir dir;
    const std::string name = dir.file("x.mid");
    const std::vector<uint8_t> inner = {'i', 'n', 'n', 'e', 'r'};
    bool inner_written = false;
    const bool written = write_staged(name.c_str(), [&](const char* path) {
        if (!writer_reporting(true)(path)) return false;
        inner_written = write_staged(name.c_str(), [&](const char* other) {
            testsig::write_bytes(other, inner);
            return true;
        });
        return testsig::read_bytes(path) == written_bytes;
    });
    EXPECT_TRUE(inner_written);
    EXPECT_TRUE(written);
    EXPECT_EQ(testsig::read_bytes(name), written_bytes);
    EXPECT_EQ(dir.entries(), std::set<std::string>{"x.mid"});
}

// A leftover is taken only once its lock is free: while another open of
// the folder holds it (a write in another program), the folder stays.
TEST(StagedFile, ALeftoverWhoseLockIsHeldStays) {
    testsig::TempDir dir;
    const std::string name = dir.file("x.mid");
    const std::string folder = testsig::make_staging_leftover(name, {'p'});
    const int held = ::open(dir.file(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_TRUE(write_staged(name.c_str(), writer_reporting(true)));
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"x.mid", folder}));
    ::close(held);
    EXPECT_TRUE(write_staged(name.c_str(), writer_reporting(true)));
    EXPECT_EQ(dir.entries(), std::set<std::string>{"x.mid"});
}

// The staging folder of the one write running in dir.
std::string only_staging_folder(const testsig::TempDir& dir) {
    std::string found;
    for (const std::string& entry : dir.entries())
        if (entry.rfind(staging_folder_prefix, 0) == 0) {
            EXPECT_TRUE(found.empty()) << entry;
            found = entry;
        }
    return found;
}

// Where a killed write stops while its folder holds no copy: at a step of
// the write, or, with no step, inside its writer before the writer has
// opened the copy.
struct EmptyFolderKill {
    const char* label;
    std::optional<StagingStep> step;
};

// A write killed while its staging folder is empty leaves the folder and
// the file as they were, old or new; the next write takes the folder away,
// whether it writes the same file or another one beside it.
TEST(StagedFile, AKilledWriteWhoseFolderIsEmptyLeavesItForTheNextWriteToClear) {
    const EmptyFolderKill kills[] = {
        {"made, not yet locked", StagingStep::folder_made},
        {"locked, before the copy", std::nullopt},
        {"after the copy took the file's place", StagingStep::copy_moved},
    };
    for (const EmptyFolderKill& kill : kills)
        for (const bool earlier_file : {false, true})
            for (const char* next : {"x.mid", "y.mid"}) {
                SCOPED_TRACE(std::string(kill.label) + (earlier_file ? ", earlier file, " : ", new file, ") + next);
                testsig::TempDir dir;
                const std::string name = dir.file("x.mid");
                if (earlier_file) testsig::write_bytes(name, earlier);
                ASSERT_TRUE(testsig::killed_inside([&] {
                    write_staged(
                        name.c_str(),
                        [&](const char* path) {
                            if (!kill.step) testsig::kill_this_process();
                            return writer_reporting(true)(path);
                        },
                        [&](StagingStep step, const char*) {
                            if (step == kill.step) testsig::kill_this_process();
                        });
                }));
                const std::string folder = only_staging_folder(dir);
                ASSERT_FALSE(folder.empty());
                EXPECT_TRUE(std::filesystem::is_empty(dir.file(folder)));
                const bool moved = kill.step == StagingStep::copy_moved;
                if (moved || earlier_file)
                    EXPECT_EQ(testsig::read_bytes(name), moved ? written_bytes : earlier);
                else
                    EXPECT_FALSE(std::filesystem::exists(name));

                EXPECT_TRUE(write_staged(dir.file(next).c_str(), writer_reporting(true)));
                std::set<std::string> expected = {next};
                if (moved || earlier_file) expected.insert("x.mid");
                EXPECT_EQ(dir.entries(), expected);
            }
}

// In a folder that passes its group on to new folders (set-group-ID), a
// staging folder carries that bit beside its 0700, and is still a leftover
// once its write was killed.
TEST(StagedFile, ALeftoverInAFolderThatPassesOnItsGroupIsClearedToo) {
    testsig::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 02700), 0);
    const std::string name = dir.file("x.mid");
    ASSERT_TRUE(testsig::killed_inside([&] {
        write_staged(name.c_str(), [](const char*) -> bool { testsig::kill_this_process(); });
    }));
    const std::string folder = only_staging_folder(dir);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file(folder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 02700u);
    EXPECT_TRUE(write_staged(name.c_str(), writer_reporting(true)));
    EXPECT_EQ(dir.entries(), std::set<std::string>{"x.mid"});
}

// The folder of a write that holds its lock stays while it is empty, before
// its copy exists and after the copy has taken the file's place, through
// writes of the same file and of another one beside it.
TEST(StagedFile, TheEmptyFolderOfAWriteUnderWayStays) {
    for (const std::optional<StagingStep> at : {std::optional<StagingStep>(), std::optional(StagingStep::copy_moved)}) {
        SCOPED_TRACE(at ? "after the copy moved" : "before the copy exists");
        testsig::TempDir dir;
        const std::string name = dir.file("x.mid");
        const std::vector<uint8_t> inner = {'i', 'n', 'n', 'e', 'r'};
        const auto write_others_beside = [&](const std::string& folder) {
            for (const char* other : {"x.mid", "y.mid"}) {
                EXPECT_TRUE(write_staged(dir.file(other).c_str(), [&](const char* path) {
                    testsig::write_bytes(path, inner);
                    return true;
                }));
                EXPECT_TRUE(std::filesystem::is_directory(folder)) << other;
            }
        };
        const bool written = write_staged(
            name.c_str(),
            [&](const char* path) {
                if (!at) write_others_beside(std::filesystem::path(path).parent_path().string());
                return writer_reporting(true)(path);
            },
            [&](StagingStep step, const char* folder) {
                if (step == at) write_others_beside(folder);
            });
        EXPECT_TRUE(written);
        EXPECT_EQ(testsig::read_bytes(name), at ? inner : written_bytes);
        EXPECT_EQ(testsig::read_bytes(dir.file("y.mid")), inner);
        EXPECT_EQ(dir.entries(), (std::set<std::string>{"x.mid", "y.mid"}));
    }
}

// A write's folder is empty and free between its making and its locking, so
// another write's clean-up may take it away then, as may anyone who
// removes it; the write then makes a new folder and ends as it would have.
TEST(StagedFile, AWriteWhoseFolderVanishesBeforeItIsLockedMakesANewOne) {
    struct TakenAway {
        const char* label;
        std::function<void(const testsig::TempDir&, const char* folder)> take;
    };
    const TakenAway cases[] = {
        {"by another write's clean-up",
         [](const testsig::TempDir& dir, const char*) {
             EXPECT_TRUE(write_staged(dir.file("y.mid").c_str(), writer_reporting(true)));
         }},
        {"removed", [](const testsig::TempDir&, const char* folder) { EXPECT_EQ(::rmdir(folder), 0); }},
    };
    for (const TakenAway& c : cases) {
        SCOPED_TRACE(c.label);
        testsig::TempDir dir;
        const std::string name = dir.file("x.mid");
        std::vector<std::string> made;
        std::string staged_in;
        const bool written = write_staged(
            name.c_str(),
            [&](const char* path) {
                staged_in = std::filesystem::path(path).parent_path().string();
                return writer_reporting(true)(path);
            },
            [&](StagingStep step, const char* folder) {
                if (step != StagingStep::folder_made) return;
                made.push_back(folder);
                if (made.size() == 1) c.take(dir, folder);
            });
        EXPECT_TRUE(written);
        EXPECT_EQ(made.size(), 2u);
        EXPECT_EQ(staged_in, made.back());
        EXPECT_EQ(testsig::read_bytes(name), written_bytes);
        EXPECT_TRUE(dir.entries().count("x.mid"));
        EXPECT_EQ(dir.entries().size(), dir.entries().count("y.mid") + 1);
    }
}

}  // namespace
