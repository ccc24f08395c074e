// Asks for the keyboard on a real X server (run under scripts/with-xvfb,
// with no window manager): the test plays the manager itself. It says on
// the root window that it takes requests for the keyboard and which window
// has it, and reads the requests that reach the root window.
#include "app/ui/keyboard_asks.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

namespace {

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// X server times wrap around; `a` is no earlier than `b`.
bool noEarlier(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) >= 0; }

struct Request {
    xcb_window_t window;
    std::uint32_t source;
    std::uint32_t time;
    xcb_window_t active;
};

// The window manager's side, on a connection of its own.
class StandInManager {
public:
    StandInManager() : connection_(xcb_connect(nullptr, nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        activeWindow_ = atomNamed(connection_, "_NET_ACTIVE_WINDOW");
        clockProperty_ = atomNamed(connection_, "_TEST_CLOCK");
        // Qt sends its requests for the structure's notices, as a manager
        // takes them either way.
        const std::uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, screen_->root, XCB_CW_EVENT_MASK, &rootEvents);
        const xcb_atom_t supported[] = {activeWindow_};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, screen_->root, atomNamed(connection_, "_NET_SUPPORTED"),
                            XCB_ATOM_ATOM, 32, 1, supported);
        clock_ = xcb_generate_id(connection_);
        const std::uint32_t clockEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, clock_, screen_->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &clockEvents);
        xcb_flush(connection_);
    }
    ~StandInManager() { xcb_disconnect(connection_); }

    // A window of the manager's own, as another program's would be.
    xcb_window_t ownWindow() const { return clock_; }

    void sayActive(xcb_window_t window) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, screen_->root, activeWindow_, XCB_ATOM_WINDOW, 32, 1,
                            &window);
        xcb_flush(connection_);
    }

    // The server's time now, as the manager reads it for a focus change of its own.
    std::uint32_t now() {
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, clock_, clockProperty_, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(connection_);
        for (;;) {
            xcb_generic_event_t* event = xcb_wait_for_event(connection_);
            if (!event) return 0;
            const bool clock = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            const std::uint32_t time = clock ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
            std::free(event);
            if (clock) return time;
        }
    }

    // The next request for the keyboard to reach the root window, while Qt's
    // events are handled, or none within `limit`.
    std::optional<Request> nextRequest(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            QApplication::processEvents();
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                std::optional<Request> request;
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                    if (message->type == activeWindow_)
                        request = Request{message->window, message->data.data32[0], message->data.data32[1],
                                          message->data.data32[2]};
                }
                std::free(event);
                if (request) return request;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::nullopt;
    }

private:
    xcb_connection_t* connection_;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t clock_ = XCB_WINDOW_NONE;
    xcb_atom_t activeWindow_ = XCB_ATOM_NONE;
    xcb_atom_t clockProperty_ = XCB_ATOM_NONE;
};

StandInManager* manager = nullptr;

class KeyboardAsksTest : public ::testing::Test {
protected:
    void SetUp() override {
        blocked_.setWindowTitle(QStringLiteral("blocked"));
        modal_.setWindowTitle(QStringLiteral("modal"));
        blocked_.show();
        modal_.show();
        ASSERT_TRUE(handleEventsUntil(
            [this] { return blocked_.windowHandle()->isExposed() && modal_.windowHandle()->isExposed(); }));
        // Qt's own requests for the windows it has just shown.
        while (manager->nextRequest(std::chrono::milliseconds(200))) {
        }
    }

    // Qt's events handled until `done`, or for `limit`.
    static bool handleEventsUntil(const std::function<bool()>& done,
                                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The manager's focus change, later than any event the program has read
    // (it reads the change of the root window's property too).
    static std::uint32_t managerMovesTheKeyboardTo(xcb_window_t window) {
        manager->sayActive(window);
        handleEventsUntil([] { return false; }, std::chrono::milliseconds(50));
        return manager->now();
    }

    QWidget blocked_;
    QWidget modal_;
    ui::KeyboardAsks asks_;
};

TEST_F(KeyboardAsksTest, WhileAnotherWindowOfTheProgramHasItTheAskIsStampedWithTheTimeOfTheAsk) {
    const auto blocked = static_cast<xcb_window_t>(blocked_.winId());
    const std::uint32_t handedOver = managerMovesTheKeyboardTo(blocked);

    asks_.askFor(modal_.windowHandle());

    const std::optional<Request> request = manager->nextRequest(std::chrono::seconds(5));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->window, static_cast<xcb_window_t>(modal_.winId()));
    EXPECT_EQ(request->source, 1u);  // from an application
    EXPECT_TRUE(noEarlier(request->time, handedOver)) << request->time << " lies before " << handedOver;
    EXPECT_EQ(request->active, blocked);
}

TEST_F(KeyboardAsksTest, WithTheKeyboardWithAnotherProgramNoAskCarriesATimeAfterItsFocusChange) {
    const std::uint32_t handedOver = managerMovesTheKeyboardTo(manager->ownWindow());

    asks_.askFor(modal_.windowHandle());

    // Qt's own request, if it makes one, carries the time of an event read
    // before the other program took the keyboard.
    while (const std::optional<Request> request = manager->nextRequest(std::chrono::seconds(1))) {
        EXPECT_FALSE(noEarlier(request->time, handedOver)) << request->time << " lies after " << handedOver;
    }
}

TEST_F(KeyboardAsksTest, AWindowThatHasTheKeyboardIsNotAskedForIt) {
    managerMovesTheKeyboardTo(static_cast<xcb_window_t>(modal_.winId()));

    asks_.askFor(modal_.windowHandle());

    EXPECT_FALSE(manager->nextRequest(std::chrono::seconds(1)));
}

}  // namespace

int main(int argc, char** argv) {
    // The manager says what it takes before Qt reads it, at its start.
    StandInManager standIn;
    manager = &standIn;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
