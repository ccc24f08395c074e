/*
 * Exercises the path and file helpers: joining a folder and a name, splitting a path into drive,
 * folder, name and extension, opening in modes 0 to 2, and checking, removing or probing files on
 * disk. Existence is checked against unreadable files, dangling and self-referring links, and
 * unsearchable folders; one check runs in a child process as nobody, because permissions do not
 * bind root. htempfile takes over an open hfile's stream and deletes the file when destroyed
 * unless keep() is called. make_temp_file reserves numbered names in the folder last given to
 * set_temp_dir, with one counter shared across prefixes and tests.
 */
#include "engine/hfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/child_as_plain_user.h"
#include "support/temp_dir.h"
#include "support/thrown_text.h"

namespace fs = std::filesystem;

namespace {

struct JoinCase {
    const char* name;
    hstring directory;
    const char* file;
    const char* path;
};

class Join : public ::testing::TestWithParam<JoinCase> {};

TEST_P(Join, PutsOneSlashBetween) {
    const JoinCase& c = GetParam();
    EXPECT_STREQ(hfile(c.directory, hstring(c.file)).path().c_str(), c.path);
}

// A null or empty folder yields the name alone, and a folder that already ends in a slash, the
// root included, gets no second one.
INSTANTIATE_TEST_SUITE_P(Hfile, Join,
                         ::testing::Values(JoinCase{"trailing_slash", hstring("/tmp/"), "a.wav", "/tmp/a.wav"},
                                           JoinCase{"no_slash", hstring("/tmp"), "a.wav", "/tmp/a.wav"},
                                           JoinCase{"null_dir", hstring(), "a.wav", "a.wav"},
                                           JoinCase{"empty_dir", hstring(""), "a.wav", "a.wav"},
                                           JoinCase{"root", hstring("/"), "a.wav", "/a.wav"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SplitCase {
    const char* name;
    const char* path;
    const char* directory;
    const char* file;
    const char* extension;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, GivesFourParts) {
    const SplitCase& c = GetParam();
    // drive starts as "x" to prove split_path clears it. Only '/' separates folders here, and no
    // case produces a drive.
    hstring drive("x"), directory, name, extension;
    split_path(hstring(c.path), drive, directory, name, extension);
    EXPECT_STREQ(drive.c_str(), "");
    EXPECT_STREQ(directory.c_str(), c.directory);
    EXPECT_STREQ(name.c_str(), c.file);
    EXPECT_STREQ(extension.c_str(), c.extension);
}

// The extension starts at the last dot after the last '/'. A dot in a folder name is therefore
// ignored, and '\' is an ordinary character, so "a.b\song" splits into name "a" and extension
// ".b\song".
INSTANTIATE_TEST_SUITE_P(Hfile, Split,
                         ::testing::Values(SplitCase{"full", "/music/in/song.wav", "/music/in/", "song", ".wav"},
                                           SplitCase{"bare", "song.mp3", "", "song", ".mp3"},
                                           SplitCase{"no_extension", "/a.b/song", "/a.b/", "song", ""},
                                           SplitCase{"two_dots", "x/a.tar.gz", "x/", "a.tar", ".gz"},
                                           SplitCase{"directory_only", "dir/", "dir/", "", ""},
                                           SplitCase{"leading_dot", "/h/.wav", "/h/", "", ".wav"},
                                           SplitCase{"empty", "", "", "", ""},
                                           SplitCase{"colon_is_no_drive", "c:song.wav", "", "c:song", ".wav"},
                                           SplitCase{"backslash_is_no_folder", "m/dir\\song.wav", "m/", "dir\\song",
                                                     ".wav"},
                                           SplitCase{"dot_before_a_backslash", "a.b\\song", "", "a", ".b\\song"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Hfile, SplitOfNullGivesEmptyTexts) {
    hstring drive, directory, name, extension;
    split_path(hstring(), drive, directory, name, extension);
    // A null path gives four texts whose c_str() is an empty string.
    for (const hstring* part : {&drive, &directory, &name, &extension}) EXPECT_STREQ(part->c_str(), "");
}

class Files : public ::testing::Test {
protected:
    testsig::TempDir dir;
    hstring at(const char* name) const { return hstring(dir.file(name)); }
};

TEST_F(Files, OpenModes) {
    hfile f(at("a.bin"));
    // Modes 0 and 2 fail on a missing file without creating it, while mode 1 creates the file.
    EXPECT_FALSE(f.open(0));
    EXPECT_FALSE(f.open(2));
    EXPECT_FALSE(fs::exists(dir.file("a.bin")));
    ASSERT_TRUE(f.open(1));
    std::fputs("hi", f.stream());
    EXPECT_TRUE(f.open(0));  // closes (and flushes) first
    // The buffer is zeroed so that the two bytes read form a terminated string.
    char got[3] = {};
    EXPECT_EQ(std::fread(got, 1, 2, f.stream()), 2u);
    EXPECT_STREQ(got, "hi");
    f.close();
    EXPECT_FALSE(f.is_open());
    EXPECT_FALSE(f.is_temporary());
}

TEST_F(Files, ExistsSeesWhatBearsThePath) {
    testsig::write_bytes(dir.file("plain"), {1});
    testsig::write_bytes(dir.file("locked"), {1});
    chmod(dir.file("locked").c_str(), 0);
    fs::create_directory(dir.path() / "sub");
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling");
    EXPECT_TRUE(hfile(at("plain")).exists());
    // A file with no permissions still exists, and a dangling link counts as present, so the check
    // looks at the path itself rather than the link's target.
    EXPECT_TRUE(hfile(at("locked")).exists());
    EXPECT_TRUE(hfile(at("sub")).exists());
    EXPECT_TRUE(hfile(at("dangling")).exists());
    EXPECT_FALSE(hfile(at("missing")).exists());
    // A missing parent folder proves the name absent.
    EXPECT_FALSE(hfile(at("missing/below")).exists());
}

// Permissions do not bind root: the check runs in a child that does not
// pass them, in a folder that child may enter.
TEST_F(Files, ExistsWhenTheDirectoryCannotBeSearched) {
    // The outer folder must be reachable by every user so that the child, running as nobody, can
    // get as far as the closed folder.
    testsig::TempDir open(testsig::TempReach::every_user);
    const fs::path closed = open.path() / "closed";
    fs::create_directory(closed);
    // Mode 0 forbids searching the folder, so nothing can show whether closed/x is absent, and
    // exists must answer true.
    chmod(closed.c_str(), 0);
    const hstring below(open.file("closed/x"));
    const int exists_in_child = testsig::exit_code_of_child([&] { return hfile(below).exists() ? 0 : 1; },
                                                            testsig::checks_run_as_nobody());
    // Search permission is restored whatever the child found, so the fixture can delete the folder
    // afterwards.
    chmod(closed.c_str(), 0700);
    EXPECT_EQ(exists_in_child, 0) << "0: exists, 1: not, 125: the child could not become nobody";
}

TEST_F(Files, ExistsWhenThePathCannotBeLookedUp) {
    // A link to itself cannot be resolved, by root neither: nothing rules out
    // a file below it.
    fs::create_symlink(dir.path() / "loop", dir.path() / "loop");
    EXPECT_TRUE(hfile(at("loop/x")).exists());
}

TEST_F(Files, RemoveAndCanCreate) {
    hfile missing(at("missing"));
    // Removing a name that is not there counts as success.
    EXPECT_TRUE(missing.remove());
    testsig::write_bytes(dir.file("doomed"), {1, 2});
    hfile doomed(at("doomed"));
    ASSERT_TRUE(doomed.open(0));
    // Removing a file that is open closes its stream as well as deleting the file.
    EXPECT_TRUE(doomed.remove());
    EXPECT_FALSE(doomed.is_open());
    EXPECT_FALSE(fs::exists(dir.file("doomed")));

    hfile fresh(at("fresh"));
    // can_create reports true without leaving the file behind.
    EXPECT_TRUE(fresh.can_create());
    EXPECT_FALSE(fs::exists(dir.file("fresh")));
    EXPECT_FALSE(hfile(at("no/such/dir")).can_create());
}

TEST_F(Files, TempFileTakesTheStreamAndDeletesItsFile) {
    hfile plain(at("t.bin"));
    ASSERT_TRUE(plain.open(1));
    {
        // Taking over the stream leaves plain closed; the temporary object keeps the same path.
        htempfile temp(plain);
        EXPECT_FALSE(plain.is_open());
        EXPECT_TRUE(temp.is_open());
        EXPECT_TRUE(temp.is_temporary());
        EXPECT_STREQ(temp.path().c_str(), dir.file("t.bin").c_str());
        std::fputs("x", temp.stream());
    }
    // Leaving the scope destroys the temporary object, which deletes the file it wrote to.
    EXPECT_FALSE(fs::exists(dir.file("t.bin")));
}

TEST_F(Files, AKeptTempFileOutlivesItsObjectAndLeavesTheLiveList) {
    hfile plain(at("kept.bin"));
    ASSERT_TRUE(plain.open(1));
    {
        htempfile temp(plain);
        std::fputs("x", temp.stream());
        // keep() lets the file outlive the object with its one written byte, and removes its name
        // from live_temp_files().
        temp.keep();
    }
    ASSERT_TRUE(fs::exists(dir.file("kept.bin")));
    EXPECT_EQ(fs::file_size(dir.file("kept.bin")), 1u);
    for (const hstring& live : live_temp_files()) EXPECT_STRNE(live.c_str(), dir.file("kept.bin").c_str());
}

// The number make_temp_file put into a name prefix<number>.ext.
int number_in(const hstring& path, const std::string& prefix) {
    const std::string name = fs::path(path.to_ansi()).filename().string();
    // stoi reads the digits after the prefix and stops at the dot, so w_song12.wav with prefix
    // w_song gives 12.
    return std::stoi(name.substr(prefix.size()));
}

class TempFiles : public Files {
protected:
    // Each test points make_temp_file at the fixture folder and resets it afterwards, so later
    // tests do not use a folder that has been deleted.
    void SetUp() override { set_temp_dir(hstring(dir.path().string())); }
    void TearDown() override { set_temp_dir(hstring("")); }
};

TEST_F(TempFiles, NumbersRunUpAcrossPrefixesAndSkipTakenNames) {
    auto first = make_temp_file("w_song", "wav");
    // The counter is shared by the whole process, so the first number depends on earlier tests and
    // is read back rather than assumed.
    const int n = number_in(first->path(), "w_song");
    EXPECT_EQ(first->path().to_ansi(), dir.file("w_song" + std::to_string(n) + ".wav"));
    EXPECT_TRUE(first->is_temporary());
    // The name is reserved, but no stream is open on it.
    EXPECT_FALSE(first->is_open());

    // A file already holding number n + 1 is skipped rather than overwritten, so the next call
    // gets n + 2 and the file keeps its byte 42.
    testsig::write_bytes(dir.file("w_song" + std::to_string(n + 1) + ".wav"), {42});
    auto second = make_temp_file("w_song", "wav");
    EXPECT_EQ(number_in(second->path(), "w_song"), n + 2);
    EXPECT_EQ(testsig::read_bytes(dir.file("w_song" + std::to_string(n + 1) + ".wav")),
              std::vector<uint8_t>{42});

    auto other = make_temp_file("w_Rec", "wav");
    // A different prefix continues the same count, at n + 3.
    EXPECT_EQ(other->path().to_ansi(), dir.file("w_Rec" + std::to_string(n + 3) + ".wav"));
}

TEST_F(TempFiles, NameIsReservedPrivatelyAndFreedWithTheObject) {
    std::string path;
    {
        auto temp = make_temp_file("w_", "wav");
        path = temp->path().to_ansi();
        struct stat st;
        // lstat reports a link in the name's place as a link, not as its target.
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // The reserved file is an empty regular file that only its owner can read and write.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
        // A second hfile may write to the reserved name; the file is still removed when temp goes
        // out of scope.
        hfile writer(temp->path());
        ASSERT_TRUE(writer.open(1));
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(TempFiles, LinksAtTheNextNameAreNeverFollowed) {
    auto probe = make_temp_file("w_", "wav");
    const int n = number_in(probe->path(), "w_");
    testsig::TempDir elsewhere;
    const fs::path target = elsewhere.path() / "victim";
    const fs::path link = dir.path() / ("w_" + std::to_string(n + 1) + ".wav");
    fs::create_symlink(target, link);  // dangling: would be created through the link

    auto next = make_temp_file("w_", "wav");
    // The link's name counts as taken, so the number skips to n + 2 and nothing is created through
    // the link.
    EXPECT_EQ(number_in(next->path(), "w_"), n + 2);
    next.reset();
    EXPECT_FALSE(fs::exists(target));
    // Dropping the object deletes its own file, but it neither creates the link's target nor
    // removes the link.
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(TempFiles, MissingDirectoryCannotCreate) {
    set_temp_dir(hstring((dir.path() / "gone").string()));
    // A missing folder makes the call throw with this message.
    EXPECT_EQ(testsig::thrown_text([] { make_temp_file("w_", "wav"); }), "Can not create temporary file");
}

TEST_F(TempFiles, TheCallReachingTenThousandFails) {
    // Each returned object is a temporary dropped at the end of its statement, so its file is
    // deleted at once and only the counter advances.
    int n = number_in(make_temp_file("w_", "wav")->path(), "w_");
    ASSERT_LT(n, 9999);
    while (n < 9999) n = number_in(make_temp_file("w_", "wav")->path(), "w_");
    // The call that would reach 10000 throws, yet it still uses up that number, since the next
    // call is given 10001.
    EXPECT_EQ(testsig::thrown_text([] { make_temp_file("w_", "wav"); }), "Too many temporary files");
    EXPECT_EQ(number_in(make_temp_file("w_", "wav")->path(), "w_"), 10001);
}

TEST_F(TempFiles, RemoveDeletesOnlyMatchingRegularFiles) {
    testsig::TempDir elsewhere;
    const std::string outside = elsewhere.file("kept.wav");
    testsig::write_bytes(outside, {1});
    // The doomed names show that any text, even none, may stand between prefix and extension. The
    // kept names show that the extension must follow a dot, match in case and end the name, and
    // that the prefix must match exactly.
    const std::vector<std::string> doomed = {"w_1.wav", "w_song12.wav", "w_.wav"};
    const std::vector<std::string> kept = {"w_1.wave", "x_1.wav", "w_1.WAV", "w_1wav", "w.wav", "w_1.wav.bak"};
    for (const auto& name : doomed) testsig::write_bytes(dir.file(name), {1});
    for (const auto& name : kept) testsig::write_bytes(dir.file(name), {1});
    // A directory and a link with matching names are left in place, and so is the link's target
    // outside the folder.
    fs::create_directory(dir.path() / "w_dir.wav");
    fs::create_symlink(outside, dir.path() / "w_link.wav");

    remove_temp_files("w_", "wav");

    for (const auto& name : doomed) EXPECT_FALSE(fs::exists(dir.file(name))) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir.file(name))) << name;
    EXPECT_TRUE(fs::is_directory(dir.path() / "w_dir.wav"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "w_link.wav"));
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(TempFiles, RemoveInAMissingDirectoryDoesNothing) {
    set_temp_dir(hstring((dir.path() / "gone").string()));
    // A folder that is not there raises no error; the call finds nothing to delete.
    EXPECT_NO_THROW(remove_temp_files("w_", "wav"));
}

}  // namespace
