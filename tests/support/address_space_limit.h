// Lowers this process's address-space limit to what it maps now plus a given
// number of bytes, for the lifetime of the object, so that allocations past
// that many bytes fail as they would on a machine short of memory. Meant for
// a forked child (checks_in_child.h): the limit binds every thread of the
// process. AddressSanitizer reserves terabytes of shadow memory up front, so
// under it no such limit can be set; address_space_limit_possible says so.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>

namespace testsig {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool address_space_limit_possible = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool address_space_limit_possible = false;
#else
inline constexpr bool address_space_limit_possible = true;
#endif
#else
inline constexpr bool address_space_limit_possible = true;
#endif

// Bytes of address space the process maps now (0 when unknown).
inline uint64_t mapped_bytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

class ScopedAddressSpaceLimit {
public:
    explicit ScopedAddressSpaceLimit(uint64_t more_bytes) {
        ::getrlimit(RLIMIT_AS, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(mapped_bytes() + more_bytes);
        set_ = ::setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    ~ScopedAddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &saved_); }
    ScopedAddressSpaceLimit(const ScopedAddressSpaceLimit&) = delete;
    ScopedAddressSpaceLimit& operator=(const ScopedAddressSpaceLimit&) = delete;

    bool set() const { return set_; }

private:
    rlimit saved_{};
    bool set_ = false;
};

}  // namespace testsig
