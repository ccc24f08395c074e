// Whether the X server of a display name takes a client, asked through
// libxcb exactly as Qt's X platform will ask it (the same socket, the same
// cookie from the user's authority file), but bounded in time and silent.
// libxcb alone would wait for ever on a server that accepts the connection
// and never answers, and writes a server's refusal to standard error itself;
// so the asking is done by a child process of its own, whose standard error
// is read back as the refusal's reason, and which is killed when it has not
// ended within `patience`. The calling thread waits up to `patience`; any
// thread, nothing is kept (the child is always reaped).
#pragma once

#include <chrono>
#include <string>

enum class XDisplayAnswer {
    Accepted,     // the server took the connection (also where no child can be made: Qt then asks itself)
    Refused,      // the server answered with a refusal; `reason` says why
    Silent,       // no answer within the patience
    Unreachable,  // no server there (no socket, no listener, a name that does not parse)
};

struct XDisplayProbe {
    XDisplayAnswer answer;
    // The server's own words, on one line of printable characters; empty
    // unless Refused.
    std::string reason;
};

XDisplayProbe ProbeXDisplay(const std::string& name, std::chrono::milliseconds patience);
