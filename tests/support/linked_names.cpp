/*
 * Builds, under a root folder, a symbolic link of a chosen shape whose target may first hold
 * earlier bytes. After a test writes through the name, it checks that every link still stands with
 * its text. It checks that the target holds the expected or earlier bytes with its mode kept. It
 * also checks that no .partial- leftover or gone folder remains.
 */
#include "support/linked_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/child_as_plain_user.h"
#include "support/temp_dir.h"

namespace testsig {

namespace fs = std::filesystem;

std::ostream& operator<<(std::ostream& out, const LinkedNameCase& c) { return out << c.label; }

const std::vector<LinkedNameCase>& linked_name_cases() {
    // The third field says whether a write should reach the target: a dangling link is written
    // through and creates its target, while a loop or a link into a missing folder is not.
    static const std::vector<LinkedNameCase> cases = {
        {"relative_target", LinkShape::relative_target, true},
        {"absolute_target", LinkShape::absolute_target, true},
        {"link_to_a_link", LinkShape::link_to_link, true},
        {"dangling_link", LinkShape::dangling, true},
        {"link_into_a_missing_folder", LinkShape::into_missing_folder, false},
        {"own_link_in_a_sticky_folder", LinkShape::own_in_sticky, true},
        {"foreign_link_in_a_sticky_folder", LinkShape::foreign_in_sticky, false},
        {"folder_owners_link_in_a_sticky_folder", LinkShape::folder_owners_in_sticky, true},
        {"loop_of_links", LinkShape::loop, false},
    };
    return cases;
}

namespace {

bool in_sticky_folder(LinkShape shape) {
    return shape == LinkShape::own_in_sticky || shape == LinkShape::foreign_in_sticky ||
           shape == LinkShape::folder_owners_in_sticky;
}

std::string link_text(const fs::path& path) {
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    return error ? std::string("(no link)") : target.string();
}

}  // namespace

LinkedName::LinkedName(const LinkedNameCase& c, const fs::path& root, const std::string& base,
                       const std::vector<uint8_t>& earlier)
    : case_(c), root_(root), earlier_(earlier) {
    const fs::path folder = root / (in_sticky_folder(c.shape) ? "shared" : "work");
    fs::create_directories(folder);
    fs::create_directories(root / "dot");
    if (in_sticky_folder(c.shape)) ::chmod(folder.c_str(), 01777);
    name_ = (folder / base).string();
    // into_missing_folder aims at root/gone, which is never made, so that link cannot resolve.
    const fs::path file = root / (c.shape == LinkShape::into_missing_folder ? "gone" : "dot") / base;
    target_ = file.string();
    // The default text is relative to the link's folder; for example, base a.mp3 gives
    // ../dot/a.mp3 from work/.
    std::string text = "../" + file.parent_path().filename().string() + "/" + base;
    switch (c.shape) {
        case LinkShape::absolute_target: text = target_; break;
        case LinkShape::link_to_link: {
            const fs::path middle = root / "mid" / "deep" / base;
            fs::create_directories(middle.parent_path());
            // Two levels up from mid/deep reach the root, so the middle link also ends at
            // dot/base.
            const std::string middle_text = "../../dot/" + base;
            if (::symlink(middle_text.c_str(), middle.c_str()) != 0) ADD_FAILURE() << "no link " << middle;
            links_.emplace_back(middle.string(), middle_text);
            text = "../mid/deep/" + base;
            break;
        }
        case LinkShape::loop: text = base; break;
        default: break;
    }
    if (::symlink(text.c_str(), name_.c_str()) != 0) ADD_FAILURE() << "no link " << name_;
    // The named link goes first, so links_ lists the chain from the name inward.
    links_.emplace(links_.begin(), name_, text);
    // The dangling, missing-folder and loop shapes start with no target file, so a test can see
    // whether a write creates one.
    had_file_ = c.shape != LinkShape::dangling && c.shape != LinkShape::into_missing_folder && c.shape != LinkShape::loop;
    if (had_file_) {
        write_bytes(target_, earlier_);
        ::chmod(target_.c_str(), 0640);
    }
    // Only root gives a link away; the folder's owner goes with its link.
    if (c.shape == LinkShape::foreign_in_sticky || c.shape == LinkShape::folder_owners_in_sticky) {
        // made_ holds only when the link was given to nobody_id and the process is not itself
        // nobody_id, so the link truly belongs to another user.
        made_ = ::lchown(name_.c_str(), nobody_id, nobody_id) == 0 && ::geteuid() != nobody_id;
        if (c.shape == LinkShape::folder_owners_in_sticky)
            made_ = made_ && ::chown(folder.c_str(), nobody_id, nobody_id) == 0;
    }
}

std::string LinkedName::folder() const { return fs::path(name_).parent_path().string(); }

void LinkedName::expect_after(const std::vector<uint8_t>& expected) const {
    SCOPED_TRACE(name_);
    for (const auto& [link, text] : links_) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << link << " is no longer a link";
        EXPECT_EQ(link_text(link), text) << link;
    }
    const bool file_there = fs::exists(fs::symlink_status(target_));
    // A target that existed, or that a write should reach, must be a regular file afterwards.
    if (case_.written || had_file_) {
        ASSERT_TRUE(file_there) << target_;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target_))) << target_;
        // A case that should write expects the new bytes; one that should not must keep the
        // earlier bytes.
        EXPECT_EQ(read_bytes(target_), case_.written ? expected : earlier_) << target_;
        struct stat status {};
        ASSERT_EQ(::stat(target_.c_str(), &status), 0);
        if (had_file_) {
            // A file that existed must keep its 0640 mode after the write.
            EXPECT_EQ(status.st_mode & 07777, 0640u) << target_;
        }
    } else {
        EXPECT_FALSE(file_there) << target_;
    }
    EXPECT_FALSE(fs::exists(root_ / "gone"));
    // Names starting with .partial- are leftovers that must not remain anywhere under the root.
    for (const auto& entry : fs::recursive_directory_iterator(root_))
        EXPECT_NE(entry.path().filename().string().rfind(".partial-", 0), 0u) << entry.path();
}

}  // namespace testsig
