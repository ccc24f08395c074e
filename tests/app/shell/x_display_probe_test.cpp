/*
 * Runs ProbeXDisplay against a FakeXServer that refuses, asks to authenticate, hangs up, accepts
 * or stays silent. Each test checks the returned answer, the cleaned reason text and how many
 * clients the server saw. AuthorityFile points XAUTHORITY at a file that writeAuthority builds, so
 * each probe finds either no cookie or one for a chosen display number.
 */
#include "app/shell/x_display_probe.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <signal.h>
#include <unistd.h>

#include "tests/app/shell/fake_x_server.h"

// The answers by name in the failures' messages.
void PrintTo(XDisplayAnswer answer, std::ostream* out) {
    // Indexed by the enum's value, so the order must follow XDisplayAnswer's enumerators.
    static const char* const names[] = {"Accepted", "Refused", "Silent", "Unreachable"};
    *out << names[static_cast<int>(answer)];
}

namespace {

using namespace std::chrono_literals;

// Enough for any answer on a loaded machine; only a silent server makes
// the probe wait that long.
constexpr std::chrono::milliseconds kAnswerPatience = 10s;

// XAUTHORITY for as long as it lives, then the value before.
class AuthorityFile {
public:
    // Keeps the old value before overwriting it, so the destructor can put it back.
    explicit AuthorityFile(const QString& path) {
        if (const char* before = std::getenv("XAUTHORITY")) before_ = before;
        ::setenv("XAUTHORITY", path.toLocal8Bit().constData(), 1);
    }
    ~AuthorityFile() {
        if (before_) {
            ::setenv("XAUTHORITY", before_->c_str(), 1);
        } else {
            ::unsetenv("XAUTHORITY");
        }
    }
    // Copying is deleted so that no two destructors restore the same saved value.
    AuthorityFile(const AuthorityFile&) = delete;
    AuthorityFile& operator=(const AuthorityFile&) = delete;

private:
    // Empty when XAUTHORITY was unset, so the destructor removes it instead of setting it.
    std::optional<std::string> before_;
};

// An authority file as xauth writes it: one MIT-MAGIC-COOKIE-1 entry for
// this machine's local display `number`, or none when `cookie` is empty.
QString writeAuthority(const QString& path, int number, const std::string& cookie) {
    QByteArray bytes;
    // Each field is a two-byte big-endian length and then the bytes: "MIT-MAGIC-COOKIE-1" is 18
    // bytes, written as 0x00 0x12 and then the text.
    const auto field = [&](const std::string& text) {
        bytes.append(static_cast<char>(text.size() >> 8)).append(static_cast<char>(text.size() & 0xff));
        bytes.append(text.data(), static_cast<qsizetype>(text.size()));
    };
    // An empty cookie leaves the file empty, so no entry matches and the client brings no
    // credentials.
    if (!cookie.empty()) {
        // Zeroed, with one byte held back from gethostname, so the name stays terminated even when
        // it is cut short.
        char host[256] = {};
        ::gethostname(host, sizeof(host) - 1);
        bytes.append('\x01').append('\x00');  // FamilyLocal
        field(host);
        field(std::to_string(number));
        field("MIT-MAGIC-COOKIE-1");
        field(cookie);
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

}  // namespace

// Both Refuse and Authenticate give Refused. The third case shows the reason being cleaned: the
// carriage return, newline and tab become one space, the trailing space is dropped and the escape
// bytes become '?'.
TEST(XDisplayProbe, TheServersAnswerIsTheOneQtsXLibraryWouldMeet) {
    QTemporaryDir folder;
    const AuthorityFile noCookie(writeAuthority(folder.filePath(QStringLiteral("none")), 0, {}));
    const struct {
        const char* what;
        FakeXServer::Manner manner;
        std::string reason;
        XDisplayAnswer answer;
        std::string said;
    } cases[] = {
        {"a refusal", FakeXServer::Manner::Refuse, "Authorization required, but no authorization protocol specified\n",
         XDisplayAnswer::Refused, "Authorization required, but no authorization protocol specified"},
        {"a request to authenticate", FakeXServer::Manner::Authenticate, "Use the other door",
         XDisplayAnswer::Refused, "Use the other door"},
        {"a refusal that would steer the terminal", FakeXServer::Manner::Refuse, "Go\x1b[2J away\r\n\tnow \x9b ",
         XDisplayAnswer::Refused, "Go?[2J away now ?"},
        {"a server that hangs up", FakeXServer::Manner::HangUp, "", XDisplayAnswer::Unreachable, ""},
        {"a server that takes the client", FakeXServer::Manner::Accept, "", XDisplayAnswer::Accepted, ""},
    };
    for (const auto& c : cases) {
        // A new server for each case, so clients() counts only this probe's connection.
        const FakeXServer server(c.manner, c.reason);
        ASSERT_TRUE(server.listening());
        const XDisplayProbe probe = ProbeXDisplay(server.display(), kAnswerPatience);
        EXPECT_EQ(probe.answer, c.answer) << c.what;
        EXPECT_EQ(probe.reason, c.said) << c.what;
        EXPECT_EQ(server.clients(), 1) << c.what;
    }
}

TEST(XDisplayProbe, WhereNoServerListensTheDisplayCannotBeReached) {
    // Starts at 3917 and takes the first number with no lock file in /tmp, so most likely no local
    // server is listening there.
    int number = 3917;
    while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) ++number;
    for (const std::string& name : {":" + std::to_string(number), std::string("not a display")}) {
        const XDisplayProbe probe = ProbeXDisplay(name, kAnswerPatience);
        EXPECT_EQ(probe.answer, XDisplayAnswer::Unreachable) << name;
        EXPECT_EQ(probe.reason, "") << name;
    }
}

// The server takes only the given cookie. An entry for its own display number is accepted. One for
// the next number matches nothing, so no cookie is sent and the reason given is "No protocol
// specified".
TEST(XDisplayProbe, TheUsersCookieIsBroughtAsQtWouldBringIt) {
    const std::string cookie = "0123456789abcdef";
    const FakeXServer server(FakeXServer::Manner::Accept, {}, cookie);
    ASSERT_TRUE(server.listening());
    QTemporaryDir folder;
    {
        // Kept in its own block so this XAUTHORITY is undone before otherDisplay is built;
        // otherwise otherDisplay would save it as the value to restore.
        const AuthorityFile withCookie(writeAuthority(folder.filePath(QStringLiteral("cookie")), server.number(), cookie));
        EXPECT_EQ(ProbeXDisplay(server.display(), kAnswerPatience).answer, XDisplayAnswer::Accepted);
    }
    const AuthorityFile otherDisplay(writeAuthority(folder.filePath(QStringLiteral("other")), server.number() + 1, cookie));
    const XDisplayProbe probe = ProbeXDisplay(server.display(), kAnswerPatience);
    EXPECT_EQ(probe.answer, XDisplayAnswer::Refused);
    EXPECT_EQ(probe.reason, "No protocol specified");
}

// With SIGCHLD set to SIG_IGN, the system reaps ended children and no exit status can be
// collected. The probe must still report from the server's reply.
TEST(XDisplayProbe, WhereTheSystemReapsTheChildTheServersWordsStillTell) {
    QTemporaryDir folder;
    const AuthorityFile noCookie(writeAuthority(folder.filePath(QStringLiteral("none")), 0, {}));
    struct sigaction before {};
    struct sigaction reapedBySystem {};
    reapedBySystem.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGCHLD, &reapedBySystem, &before), 0);
    const FakeXServer refusing(FakeXServer::Manner::Refuse, "Not on this host");
    const FakeXServer welcoming(FakeXServer::Manner::Accept);
    const XDisplayProbe refused = ProbeXDisplay(refusing.display(), kAnswerPatience);
    const XDisplayProbe accepted = ProbeXDisplay(welcoming.display(), kAnswerPatience);
    ::sigaction(SIGCHLD, &before, nullptr);
    EXPECT_EQ(refused.answer, XDisplayAnswer::Refused);
    EXPECT_EQ(refused.reason, "Not on this host");
    EXPECT_EQ(accepted.answer, XDisplayAnswer::Accepted);
}

// A 300 ms patience against a server that never replies. The upper bound of 5 s is loose enough
// for a loaded machine, yet well short of kAnswerPatience.
TEST(XDisplayProbe, AServerThatNeverAnswersIsGivenUpAfterThePatience) {
    const FakeXServer server(FakeXServer::Manner::Silent);
    ASSERT_TRUE(server.listening());
    const auto start = std::chrono::steady_clock::now();
    const XDisplayProbe probe = ProbeXDisplay(server.display(), 300ms);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(probe.answer, XDisplayAnswer::Silent);
    EXPECT_EQ(probe.reason, "");
    EXPECT_EQ(server.clients(), 1);
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 5s) << "the probe waited past its patience";
}
