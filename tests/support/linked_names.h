// Names that a program writes with a symbolic link standing at them, one
// table for every writer: each case lays out a link (or a chain of links)
// and the file it finally names, and checks afterwards that the link stayed
// a link and that the write went through it, or that it failed and left
// everything as it was.
//
// Below a test's folder: the links stand in "work", or in "shared", a
// sticky folder every user may write; the files they name lie in "dot";
// "mid/deep" holds the middle link of a chain; "gone" never exists. A file
// named there holds the earlier bytes with mode 0640 before the write.
// Cases with a link of another user's need root to give the link away;
// elsewhere they are not made, and the test skips them.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace testsig {

enum class LinkShape {
    relative_target,        // -> ../dot/<base>
    absolute_target,        // -> <root>/dot/<base>
    link_to_link,           // -> ../mid/deep/<base> -> ../../dot/<base>
    dangling,               // -> ../dot/<base>, which does not exist
    into_missing_folder,    // -> ../gone/<base>
    own_in_sticky,          // shared/<base>, the user's own link
    foreign_in_sticky,      // shared/<base>, nobody's link in root's folder
    folder_owners_in_sticky,  // shared/<base>, nobody's link in nobody's folder
    loop,                   // -> <base>, itself
};

struct LinkedNameCase {
    const char* label;
    LinkShape shape;
    bool written;  // the write lands on the file named; otherwise it fails
};

std::ostream& operator<<(std::ostream& out, const LinkedNameCase& c);

// Every case, the foreign ones included.
const std::vector<LinkedNameCase>& linked_name_cases();

class LinkedName {
public:
    LinkedName(const LinkedNameCase& c, const std::filesystem::path& root, const std::string& base,
               const std::vector<uint8_t>& earlier);

    // False when this user cannot make the case here.
    bool made() const { return made_; }
    // The link, the name the program writes, and its folder.
    const std::string& name() const { return name_; }
    std::string folder() const;
    // The file the link finally names.
    const std::string& target() const { return target_; }

    // After the program wrote: every link as it was made; the file named
    // holds expected with its earlier mode (or is new) when the case is
    // written, and is as it was otherwise; no staging is left anywhere.
    void expect_after(const std::vector<uint8_t>& expected) const;

private:
    LinkedNameCase case_;
    std::filesystem::path root_;
    std::string name_;
    std::string target_;
    std::vector<uint8_t> earlier_;
    bool had_file_ = false;
    bool made_ = true;
    // Each link made, with the target text it was given.
    std::vector<std::pair<std::string, std::string>> links_;
};

}  // namespace testsig
