/*
 * Pairs a path with an owned stdio stream, which the deleter closes when it is replaced or
 * destroyed, and builds temporary files on top of it. Their names come from a process-wide counter
 * guarded by one mutex. make_temp_file reserves a name by exclusive creation and wraps it in an
 * htempfile, whose path sits in a second, separately locked list until its destructor removes or
 * keeps the file. remove_temp_files sweeps the temporary directory and spares files whose device
 * and inode match a listed path. When both locks are held, the temporary-state lock is taken
 * first.
 */
#include "engine/hfile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// With directory "tmp" or "tmp/" and name "a.x" the result is "tmp/a.x"; an empty directory gives
// the name unchanged.
hstring join_path(const hstring& directory, const hstring& name) {
    const int32_t n = directory.length();
    if (n == 0) return name;
    if (directory.c_str()[n - 1] == '/') return directory + name;
    return hstring(directory.c_str(), "/", name.c_str());
}

// Temporary-file state of the process, made on first use.
struct temp_state {
    std::mutex lock;
    hstring dir{""};
    int32_t counter = 0;
};

temp_state& temp_files() {
    // Built once, on the first call, even when several threads make that call together.
    static temp_state state;
    return state;
}

// Paths of the live temporary-file objects; a lock of its own, taken after
// the temporary-file state's lock when both are held.
struct live_list {
    std::mutex lock;
    std::vector<std::string> paths;
};

live_list& live_files() {
    static live_list list;
    return list;
}

void enlist(const hstring& path) {
    live_list& live = live_files();
    std::lock_guard<std::mutex> hold(live.lock);
    // Stored as plain text; delist matches by that exact text.
    live.paths.push_back(path.to_ansi());
}

void delist(const hstring& path) {
    live_list& live = live_files();
    std::lock_guard<std::mutex> hold(live.lock);
    // Only the first equal entry goes, so two objects on one path each take away one entry.
    const auto found = std::find(live.paths.begin(), live.paths.end(), path.to_ansi());
    if (found != live.paths.end()) live.paths.erase(found);
}

// The identities of the live files, so that a file is recognised however
// its path was spelled.
std::set<std::pair<dev_t, ino_t>> live_identities() {
    // Paths that lstat cannot reach are left out; a link is identified as itself, not by its
    // target.
    live_list& live = live_files();
    std::lock_guard<std::mutex> hold(live.lock);
    std::set<std::pair<dev_t, ino_t>> ids;
    for (const std::string& path : live.paths) {
        struct stat st;
        if (lstat(path.c_str(), &st) == 0) ids.emplace(st.st_dev, st.st_ino);
    }
    return ids;
}

enum class presence { absent, present, unknown };

presence look_up(const char* path) {
    struct stat st;
    if (lstat(path, &st) == 0) return presence::present;
    // Any other failure, such as no permission to look, cannot rule the path out.
    return (errno == ENOENT || errno == ENOTDIR) ? presence::absent : presence::unknown;
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

hfile::hfile(const hstring& path) : path_(path) {}

hfile::hfile(const hstring& directory, const hstring& name) : path_(join_path(directory, name)) {}

hfile::hfile(const hstring& path, stream_ptr stream) : path_(path), stream_(std::move(stream)) {}

hfile::~hfile() = default;

bool hfile::open(int mode) {
    close();
    const char* how = mode == 0 ? "rb" : mode == 1 ? "wb" : nullptr;
    if (how && path_.c_str()) stream_.reset(std::fopen(path_.c_str(), how));
    return is_open();
}

void hfile::close() { stream_.reset(); }

bool hfile::exists() const {
    if (is_open()) return true;
    if (!path_.c_str()) return false;
    return look_up(path_.c_str()) != presence::absent;
}

bool hfile::remove() {
    close();
    if (!path_.c_str()) return true;
    return std::remove(path_.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR;
}

bool hfile::can_create() {
    // Any existing file at the path is deleted here, before the test creation.
    remove();
    const bool created = open(1);
    close();
    remove();
    return created;
}

// The given hfile is left without a stream; only its path is copied.
htempfile::htempfile(hfile& file) : hfile(file.path(), std::move(file.stream_)) { enlist(path()); }

htempfile::~htempfile() {
    if (kept_) {
        close();
    } else {
        remove();
    }
    // Delisted only after removal, so a sweep by remove_temp_files spares the file until it is
    // gone.
    delist(path());
}

// For "/a/b.c/d.tar.gz" this gives directory "/a/b.c/", name "d.tar" and extension ".gz". For
// "/a/b.c/d" the last dot lies before the last slash, so the name is "d" and the extension is
// empty.
void split_path(const hstring& path, hstring& drive, hstring& directory, hstring& name,
                hstring& extension) {
    const std::string whole = path.to_ansi();
    const size_t slash = whole.rfind('/');
    const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = whole.rfind('.');
    const size_t name_end = (dot == std::string::npos || dot < name_start) ? whole.size() : dot;
    drive = hstring("");
    directory = hstring(whole.substr(0, name_start));
    name = hstring(whole.substr(name_start, name_end - name_start));
    extension = hstring(whole.substr(name_end));
}

void set_temp_dir(const hstring& directory) {
    temp_state& temp = temp_files();
    std::lock_guard<std::mutex> hold(temp.lock);
    temp.dir = directory;
}

std::unique_ptr<htempfile> make_temp_file(const hstring& prefix, const hstring& extension) {
    temp_state& temp = temp_files();
    std::lock_guard<std::mutex> hold(temp.lock);
    for (;;) {
        ++temp.counter;
        // The counter rises before each try, so numbers 1 to 9999 are all the process gets,
        // skipped names included.
        if (temp.counter == 10000) throw "Too many temporary files";
        // Prefix "hf", number 7 and extension "tmp" give "hf7.tmp".
        const hstring file_name(prefix.c_str(), hstring(temp.counter).c_str(),
                                hstring(".", extension.c_str()).c_str());
        hfile file(temp.dir, file_name);
        const presence seen = look_up(file.path().c_str());
        // lstat is used, so even a dangling link keeps its name from being reused.
        if (seen == presence::present) continue;
        if (seen == presence::unknown) throw "Can not create temporary file";
        // Creating the file exclusively reserves the name: a file or link that
        // appeared meanwhile is never opened, truncated or deleted.
        const int fd = ::open(file.path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // A name taken between the lookup and the creation moves on to the next number.
            if (errno == EEXIST) continue;
            throw "Can not create temporary file";
        }
        ::close(fd);
        // The descriptor was closed again, so the htempfile gets the path with no open stream.
        return std::make_unique<htempfile>(file);
    }
}

void remove_temp_files(const hstring& prefix, const hstring& extension) {
    temp_state& temp = temp_files();
    std::lock_guard<std::mutex> hold(temp.lock);
    const std::string head = prefix.to_ansi();
    const std::string tail = hstring(".", extension.c_str()).to_ansi();
    // An empty directory means the current one.
    const std::string where = temp.dir.length() ? temp.dir.to_ansi() : std::string(".");
    DIR* dir = opendir(where.c_str());
    if (!dir) return;
    // Gathered while the temporary-state lock is held, following the order the two locks must
    // keep.
    const std::set<std::pair<dev_t, ino_t>> spared = live_identities();
    std::vector<std::string> doomed;
    while (const dirent* entry = readdir(dir)) {
        const std::string entry_name = entry->d_name;
        if (entry_name.empty() || entry_name[0] == '.') continue;
        // With prefix "a." and tail ".a", the name "a.a" starts and ends right but is rejected,
        // being shorter than both together.
        if (entry_name.size() < head.size() + tail.size()) continue;
        if (entry_name.compare(0, head.size(), head) != 0 || !ends_with(entry_name, tail)) continue;
        struct stat st;
        // The entry itself is examined, not a link's target, so links fail the S_ISREG test below.
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode) && !spared.count({st.st_dev, st.st_ino})) doomed.push_back(entry_name);
    }
    // Deletion waits until the listing is read, so the directory does not change under readdir;
    // unlink results are ignored.
    for (const std::string& entry_name : doomed) unlinkat(dirfd(dir), entry_name.c_str(), 0);
    closedir(dir);
}

std::vector<hstring> live_temp_files() {
    live_list& live = live_files();
    std::lock_guard<std::mutex> hold(live.lock);
    return std::vector<hstring>(live.paths.begin(), live.paths.end());
}
