/*
 * Installs SIG_IGN for SIGPIPE through sigaction, discarding the previous disposition.
 */
#include "platform/signals/broken_pipes.h"

#include <csignal>

void IgnoreBrokenPipes() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}
