#include "tests/app/shell/fake_x_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Far from the numbers real servers take (they count up from 0).
constexpr int kFirstNumber = 6173;
constexpr int kLastNumber = 6673;
// How long a client may take to send its connection setup.
constexpr int kRequestPatienceMs = 2000;

// Reads exactly `length` bytes, or fails when the client stops or takes too long.
bool readAll(int fd, void* into, size_t length) {
    auto* bytes = static_cast<unsigned char*>(into);
    size_t got = 0;
    while (got < length) {
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, kRequestPatienceMs) <= 0) return false;
        const ssize_t n = ::read(fd, bytes + got, length - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

size_t padded(size_t length) { return (length + 3) & ~size_t{3}; }

// The reply's bytes in the client's byte order.
class Reply {
public:
    explicit Reply(bool littleEndian) : little_(littleEndian) {}
    void byte(unsigned value) { bytes_.push_back(static_cast<unsigned char>(value)); }
    void card16(unsigned value) {
        little_ ? (byte(value & 0xff), byte(value >> 8)) : (byte(value >> 8), byte(value & 0xff));
    }
    void card32(uint32_t value) {
        little_ ? (card16(value & 0xffff), card16(value >> 16)) : (card16(value >> 16), card16(value & 0xffff));
    }
    void text(const std::string& text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.resize(padded(bytes_.size()), 0);
    }
    void zeros(size_t count) { bytes_.resize(bytes_.size() + count, 0); }
    void sendTo(int fd) const { [[maybe_unused]] const ssize_t sent = ::send(fd, bytes_.data(), bytes_.size(), MSG_NOSIGNAL); }

private:
    bool little_;
    std::vector<unsigned char> bytes_;
};

void refuse(int client, bool little, const std::string& reason) {
    Reply reply(little);
    reply.byte(0);
    reply.byte(static_cast<unsigned>(reason.size()));
    reply.card16(11);
    reply.card16(0);
    reply.card16(static_cast<unsigned>(padded(reason.size()) / 4));
    reply.text(reason);
    reply.sendTo(client);
}

void askToAuthenticate(int client, bool little, const std::string& reason) {
    Reply reply(little);
    reply.byte(2);
    reply.zeros(5);
    reply.card16(static_cast<unsigned>(padded(reason.size()) / 4));
    reply.text(reason);
    reply.sendTo(client);
}

// A server with one screen of 640 x 480 at depth 24, no vendor, no pixmap
// formats and no depths: all a client reads before it is connected.
void welcome(int client, bool little) {
    Reply reply(little);
    reply.byte(1);
    reply.byte(0);
    reply.card16(11);
    reply.card16(0);
    reply.card16((32 + 40) / 4);
    reply.card32(1);            // release
    reply.card32(0x00400000);   // resource id base
    reply.card32(0x001fffff);   // resource id mask
    reply.card32(256);          // motion buffer size
    reply.card16(0);            // vendor length
    reply.card16(65535);        // maximum request length
    reply.byte(1);              // screens
    reply.byte(0);              // pixmap formats
    reply.byte(0);              // image byte order
    reply.byte(0);              // bitmap bit order
    reply.byte(32);             // scanline unit
    reply.byte(32);             // scanline pad
    reply.byte(8);              // minimum key code
    reply.byte(255);            // maximum key code
    reply.zeros(4);
    reply.card32(0x100);        // root window
    reply.card32(0x20);         // default colour map
    reply.card32(0xffffff);     // white
    reply.card32(0);            // black
    reply.card32(0);            // current input masks
    reply.card16(640);
    reply.card16(480);
    reply.card16(169);
    reply.card16(127);
    reply.card16(1);            // minimum installed maps
    reply.card16(1);            // maximum installed maps
    reply.card32(0x21);         // root visual
    reply.byte(0);              // backing stores
    reply.byte(0);              // save unders
    reply.byte(24);             // root depth
    reply.byte(0);              // allowed depths
    reply.sendTo(client);
}

int listenOn(int number) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && ::listen(fd, 8) == 0) return fd;
    ::close(fd);
    return -1;
}

}  // namespace

FakeXServer::FakeXServer(Manner manner, std::string reason, std::string cookie)
    : manner_(manner), reason_(std::move(reason)), cookie_(std::move(cookie)) {
    for (int number = kFirstNumber; number <= kLastNumber && listener_ < 0; ++number) {
        if (::access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) continue;
        listener_ = listenOn(number);
        if (listener_ >= 0) number_ = number;
    }
    if (listener_ >= 0) server_ = std::thread([this] { serve(); });
}

FakeXServer::~FakeXServer() {
    stopping_.store(true);
    if (server_.joinable()) server_.join();
    if (listener_ >= 0) ::close(listener_);
}

void FakeXServer::serve() {
    std::vector<int> held;
    while (!stopping_.load()) {
        pollfd incoming{listener_, POLLIN, 0};
        if (::poll(&incoming, 1, 20) <= 0) continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ++clients_;
        if (manner_ == Manner::HangUp) {
            ::close(client);
            continue;
        }
        if (manner_ != Manner::Silent) answer(client);
        // Held open until the server goes: the client hangs up first.
        held.push_back(client);
    }
    for (const int client : held) ::close(client);
}

void FakeXServer::answer(int client) {
    unsigned char head[12];
    if (!readAll(client, head, sizeof(head))) return;
    const bool little = head[0] == 'l';
    const auto card16 = [&](int at) {
        return little ? unsigned(head[at] | head[at + 1] << 8) : unsigned(head[at] << 8 | head[at + 1]);
    };
    std::string name(padded(card16(6)), '\0');
    std::string data(padded(card16(8)), '\0');
    if (!readAll(client, name.data(), name.size()) || !readAll(client, data.data(), data.size())) return;
    name.resize(card16(6));
    data.resize(card16(8));
    if (manner_ == Manner::Refuse) {
        refuse(client, little, reason_);
    } else if (manner_ == Manner::Authenticate) {
        askToAuthenticate(client, little, reason_);
    } else if (!cookie_.empty() && (name != "MIT-MAGIC-COOKIE-1" || data != cookie_)) {
        refuse(client, little, "No protocol specified\n");
    } else {
        welcome(client, little);
    }
}
