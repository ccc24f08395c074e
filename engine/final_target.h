// The file that a write of a name lands on: the name itself, or, when a
// symbolic link stands there, the file the link finally names, through
// links of links, each relative target read against its own link's folder.
// The plain write (open "wb") goes through a link in the same way, so a
// staged write that replaces this file, not the link, keeps the user's
// link a link.
//
// A link standing in a folder that others may write to and that has the
// sticky bit (a shared temporary folder) is followed only when it belongs to
// this user (the effective user) or to the folder's owner, the rule Linux
// keeps for links there: anyone may place a link in such a folder, and a
// write through it would land wherever they chose. A chain longer than
// the kernel's own bound (40 links) is a loop.
//
// Only the last part of the name is looked at; links among its folders are
// the kernel's to follow. The answer is the file system's at the moment of
// the call. Any thread.
#pragma once

#include <optional>
#include <string>

// The kernel's bound on the links one name may pass through.
inline constexpr int final_target_link_limit = 40;

// The name a write of name replaces or creates; nothing, with errno set
// (ELOOP, EACCES, ENAMETOOLONG or what reading a link gave), when no write
// may go through. A name that does not exist, or whose look-up fails, is
// its own answer, and the write finds out why.
std::optional<std::string> final_target_of(const std::string& name);
