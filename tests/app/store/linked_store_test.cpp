// The store kept elsewhere and linked in at its name: written through the
// link, which stays, and locked beside the file the link names, so programs
// that reach one store through different links never mix it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/store/kuvo_reg.h"
#include "app/store/store_file.h"
#include "support/linked_names.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string earlier = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"Kept\"=\"yes\"\n\n";

void write_one_value(const std::string& store) {
    TKuvoReg(store).WriteString("MainWindow", "Name", "value");
}

// True when another program's look at the lock file finds it held.
bool held_by_another(const std::string& lock) {
    const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

class LinkedStore : public ::testing::TestWithParam<testsig::LinkedNameCase> {};

TEST_P(LinkedStore, IsWrittenThroughTheLinkAndLockedBesideTheFileItNames) {
    const testsig::LinkedNameCase& c = GetParam();
    testsig::TempDir dir;
    const testsig::LinkedName linked(c, dir.path(), "kuvo.reg", std::vector<uint8_t>(earlier.begin(), earlier.end()));
    if (!linked.made()) GTEST_SKIP() << "a link of another user's needs root";
    // What the same write leaves in a store at a plain name.
    testsig::TempDir plain;
    const std::string plain_store = plain.file("kuvo.reg");
    if (fs::exists(linked.target())) testsig::write_bytes(plain_store, testsig::read_bytes(linked.target()));
    write_one_value(plain_store);

    bool refused = false;
    try {
        write_one_value(linked.name());
    } catch (const ERegistryException&) {
        refused = true;
    }

    EXPECT_EQ(refused, !c.written);
    linked.expect_after(testsig::read_bytes(plain_store));
    EXPECT_FALSE(fs::exists(fs::symlink_status(linked.name() + ".lock")));
    EXPECT_EQ(fs::exists(linked.target() + ".lock"), c.written);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedStore, ::testing::ValuesIn(testsig::linked_name_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(LinkedStore, ProgramsReachingOneStoreThroughDifferentLinksShareItsLock) {
    testsig::TempDir dir;
    fs::create_directories(dir.path() / "dot");
    const std::string store = dir.file("dot/kuvo.reg");
    testsig::write_bytes(store, std::vector<uint8_t>(earlier.begin(), earlier.end()));
    const std::vector<std::pair<std::string, std::string>> links = {{"a", "../dot/kuvo.reg"}, {"b", store}};
    for (const auto& [folder, target] : links) {
        SCOPED_TRACE(folder);
        fs::create_directories(dir.path() / folder);
        const std::string link = dir.file(folder + "/kuvo.reg");
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        StoreLock lock;
        ASSERT_EQ(lock.acquire(link, true), "");
        EXPECT_TRUE(held_by_another(store + ".lock"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(link + ".lock")));
    }
    EXPECT_FALSE(held_by_another(store + ".lock"));
}

}  // namespace
