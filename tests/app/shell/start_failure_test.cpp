/*
 * Tests QtStartCatch, which while it lives holds back Qt's warning, critical and info messages
 * from its own thread. Debug messages, and messages from other threads, pass on at once. When the
 * catch goes out of scope, the held messages reach the earlier handler in their order. On qFatal
 * or Fail, it ends the process with exit code 1 and one stderr line. That line is built from the
 * held messages, or is the callback's string when that string is not empty. A Receiving object
 * installs a handler that records what passes through, into a vector guarded by a mutex.
 */
#include "app/shell/start_failure.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>
#include <mutex>
#include <thread>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcStartTest, "kuvo.start.test")

// What reached the handler that was in place before the catch.
struct Received {
    QtMsgType type;
    QString category;
    QString text;
    // Lets EXPECT_EQ compare whole vectors of received messages.
    bool operator==(const Received& other) const {
        return type == other.type && category == other.category && text == other.text;
    }
};
// The lock is needed because a message can arrive from a thread other than the test's own.
std::mutex receivedLock;
std::vector<Received> received;

void receive(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const std::lock_guard<std::mutex> lock(receivedLock);
    received.push_back(Received{type, QString::fromLatin1(context.category), text});
}

// Returns a copy taken under the lock, so the comparison never races with a late message.
std::vector<Received> receivedSoFar() {
    const std::lock_guard<std::mutex> lock(receivedLock);
    return received;
}

// Installs the recording handler for a test and puts the one before back.
class Receiving {
public:
    // The handler is installed before the vector is cleared, and the destructor puts the previous
    // handler back. As a result, the records hold only this test's messages.
    Receiving() : before_(qInstallMessageHandler(receive)) { received.clear(); }
    ~Receiving() { qInstallMessageHandler(before_); }
    Receiving(const Receiving&) = delete;
    Receiving& operator=(const Receiving&) = delete;

private:
    QtMessageHandler before_;
};

// The callback returns an empty string, so the fatal line is made from Qt's own messages.
void failAfterQtsMessages() {
    const QtStartCatch startCatch([] { return std::string(); });
    qCWarning(lcStartTest) << "could not connect to display :72";
    qInfo("Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.");
    qFatal("This application failed to start.\n\nAvailable platform plugins are: offscreen, xcb.\n");
}

}  // namespace

// The callback's text never appears because nothing fatal happens, and the held messages are only
// released.
TEST(StartFailure, QtsMessagesGoOutUnchangedAndInTheirOrderOnceQtHasStarted) {
    const Receiving receiving;
    {
        const QtStartCatch startCatch([] { return std::string("kuvo: never asked for"); });
        qWarning("first");
        qCDebug(lcStartTest) << "at once";
        qCCritical(lcStartTest) << "second";
        // The thread is joined so that its message has arrived before the first check.
        std::thread([] { qWarning("from another thread"); }).join();
        qCInfo(lcStartTest) << "third";
        // While the catch lives, only the debug message and the other thread's warning have passed
        // through.
        EXPECT_EQ(receivedSoFar(), (std::vector<Received>{{QtDebugMsg, "kuvo.start.test", "at once"},
                                                          {QtWarningMsg, "default", "from another thread"}}));
    }
    // After the catch's scope ends, the held messages follow in their original order, and later
    // messages pass at once.
    qWarning("after");
    EXPECT_EQ(receivedSoFar(), (std::vector<Received>{{QtDebugMsg, "kuvo.start.test", "at once"},
                                                      {QtWarningMsg, "default", "from another thread"},
                                                      {QtWarningMsg, "default", "first"},
                                                      {QtCriticalMsg, "kuvo.start.test", "second"},
                                                      {QtInfoMsg, "kuvo.start.test", "third"},
                                                      {QtWarningMsg, "default", "after"}}));
}

// The line is the last of the process (the test program's own Qt may have
// spoken before it).
TEST(StartFailure, QtsFatalMessageIsOneLineWithQtsReasonAndExitCode1) {
    // The threadsafe style reruns the test program for the death test instead of forking the
    // running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Qt's messages are joined with "; ", with the line breaks inside the fatal text turned into
    // spaces. Each joined message loses its final period, the last keeps it, and the pattern
    // requires this to be the final line of the output.
    EXPECT_EXIT(failAfterQtsMessages(), testing::ExitedWithCode(1),
                "(^|\n)kuvo: cannot start on the display: could not connect to display :72; Could not load the Qt "
                "platform plugin \"xcb\" in \"\" even though it was found; This application failed to start\\. "
                "Available platform plugins are: offscreen, xcb\\.\n$");
}

// A non-empty callback string replaces Qt's account completely.
TEST(StartFailure, TheProgramsOwnAccountTakesThePlaceOfQts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const QtStartCatch startCatch([] { return std::string("kuvo: cannot reach the display :72"); });
            qWarning("could not connect to display :72");
            qFatal("This application failed to start.");
        },
        testing::ExitedWithCode(1), "(^|\n)kuvo: cannot reach the display :72\n$");
}

TEST(StartFailure, AWarningIsNotHeldWhereQtEndsAtAWarning) {
    const Receiving receiving;
    // The variable is set only while the catch is constructed, and cleared before the warning is
    // sent. This shows that the choice not to hold warnings is made when the catch is built.
    qputenv("QT_FATAL_CRITICALS", "1");
    {
        const QtStartCatch startCatch([] { return std::string(); });
        qunsetenv("QT_FATAL_CRITICALS");
        qWarning("at once");
        EXPECT_EQ(receivedSoFar(), (std::vector<Received>{{QtWarningMsg, "default", "at once"}}));
    }
}

// A platform that starts without any screen (linuxfb without a
// framebuffer) fails only at the first window; the start ends before it.
TEST(StartFailure, AFailureSeenBeforeQtsOwnIsOneLineWithQtsMessagesAndExitCode1) {
    // Fail ends the start without a qFatal, adding its reason after the messages held so far.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QtStartCatch startCatch([] { return std::string(); });
            qWarning("linuxfb: Failed to initialize screen");
            startCatch.Fail(QStringLiteral("no screen to show the windows on"));
        },
        testing::ExitedWithCode(1),
        "(^|\n)kuvo: cannot start on the display: linuxfb: Failed to initialize screen; no screen to show the windows "
        "on\n$");
}

// Long hex values that look like object addresses are removed, leaving an empty pair of brackets
// where one stood in brackets. The shorter error code and window number stay.
TEST(StartFailure, TheAddressesOfQtsObjectsAreLeftOutOfTheLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const QtStartCatch startCatch([] { return std::string(); });
            qWarning("Opened display 0x55b8c57589c0");
            qWarning("QXcbConnection(0x7f3a1c002b10) lost, error 0x3001 on window 0x1a00003");
            qFatal("Could not initialize egl display 0x55b8c57589c0.");
        },
        testing::ExitedWithCode(1),
        "(^|\n)kuvo: cannot start on the display: Opened display; QXcbConnection\\(\\) lost, error 0x3001 on window "
        "0x1a00003; Could not initialize egl display\\.\n$");
}
