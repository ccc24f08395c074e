/*
 * Asks the X window manager to give one of the program's windows the keyboard, stamped with a
 * server time read from a property change rather than Qt's last event time. askFor queues the
 * window and appends nothing to a property of a hidden window; the server's PropertyNotify for it
 * reaches nativeEventFilter through Qt's event stream and carries the time, and sendAsks then
 * sends each queued window's _NET_ACTIVE_WINDOW request with that time. onX sets up the
 * connection, window and atoms at the first ask, and a window that cannot take this path falls
 * back to QWindow::requestActivate.
 */
#include "app/ui/keyboard_asks.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ui {

// Filled only by onX; x_ holds one only when the hidden window was made and all three atoms were
// found.
struct KeyboardAsks::X {
    xcb_connection_t* connection = nullptr;
    // Never mapped: a change of one of its properties tells the time.
    xcb_window_t clock = XCB_WINDOW_NONE;
    xcb_atom_t stamp = XCB_ATOM_NONE;
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
};

namespace {

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    // One blocking round trip; with only_if_exists 0 the server makes the atom if it does not know
    // it, and a failed reply gives XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    const xcb_window_t root = reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
    std::free(reply);
    return root;
}

// Whether the window manager on `root` says it takes requests for the
// keyboard (_NET_ACTIVE_WINDOW among its _NET_SUPPORTED).
bool takesKeyboardRequests(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t supported,
                           xcb_atom_t activeWindow) {
    // The length is counted in 32-bit units, so up to 4096 atoms are read; an atom listed past
    // them is not seen.
    constexpr std::uint32_t kMostAtoms = 4096;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, kMostAtoms), nullptr);
    bool takes = false;
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The value length is in bytes: three atoms give 12 bytes and a count of 3.
        const int count = xcb_get_property_value_length(reply) / static_cast<int>(sizeof(xcb_atom_t));
        takes = std::find(atoms, atoms + count, activeWindow) != atoms + count;
    }
    std::free(reply);
    return takes;
}

}  // namespace

KeyboardAsks::KeyboardAsks() = default;

KeyboardAsks::~KeyboardAsks() {
    // Without a successful setup there is neither a window to destroy nor a filter installed.
    if (!x_) return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    xcb_destroy_window(x_->connection, x_->clock);
    xcb_flush(x_->connection);
}

bool KeyboardAsks::onX() {
    // Set-up is tried once: after a failure every later ask goes straight to requestActivate.
    if (xTried_) return x_ != nullptr;
    xTried_ = true;
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return false;
    auto x = std::make_unique<X>();
    x->connection = connection;
    x->clock = xcb_generate_id(connection);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // An input-only 1×1 window off screen that only listens for its own property changes.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, x->clock, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    x->stamp = atomNamed(connection, "_KUVO_KEYBOARD_ASK");
    x->supported = atomNamed(connection, "_NET_SUPPORTED");
    x->activeWindow = atomNamed(connection, "_NET_ACTIVE_WINDOW");
    // The window made above is destroyed again and x_ stays empty, so the destructor does nothing.
    if (x->stamp == XCB_ATOM_NONE || x->supported == XCB_ATOM_NONE || x->activeWindow == XCB_ATOM_NONE) {
        xcb_destroy_window(connection, x->clock);
        xcb_flush(connection);
        return false;
    }
    x_ = std::move(x);
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

void KeyboardAsks::askFor(QWindow* window) {
    if (!window) return;
    if (!onX()) {
        window->requestActivate();
        return;
    }
    // A window asked for twice waits once, at its first place; each ask still makes a change, so
    // two asks before a notice give two notices and the second finds the queue empty.
    if (std::find(waiting_.begin(), waiting_.end(), window) == waiting_.end()) waiting_.emplace_back(window);
    // Appending nothing changes nothing, yet the server tells when it did.
    xcb_change_property(x_->connection, XCB_PROP_MODE_APPEND, x_->clock, x_->stamp, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(x_->connection);
}

bool KeyboardAsks::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!x_ || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client; it is masked off so such events are
    // recognised too.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    // Always false: Qt still handles every event it sees here.
    if (change->window == x_->clock && change->atom == x_->stamp) sendAsks(change->time);
    return false;
}

void KeyboardAsks::sendAsks(std::uint32_t time) {
    std::vector<QPointer<QWindow>> asked;
    // The queue is emptied before any request goes out, so a window asked for after this notice
    // waits for the next one.
    asked.swap(waiting_);
    for (const QPointer<QWindow>& window : asked) {
        // A window destroyed, without its platform window or hidden since its ask gets nothing.
        if (!window || !window->handle() || !window->isVisible()) continue;
        const xcb_window_t target = static_cast<xcb_window_t>(window->winId());
        const xcb_window_t root = rootOf(x_->connection, target);
        if (root == XCB_WINDOW_NONE || !takesKeyboardRequests(x_->connection, root, x_->supported, x_->activeWindow)) {
            window->requestActivate();
            continue;
        }
        // The manager's word on which window has the keyboard (Qt sends the
        // keys to the modal window itself while the manager gives them to
        // the window it blocks).
        const xcb_window_t active = activeWindowOn(root);
        if (active == target) continue;
        if (!isOurs(active)) {
            window->requestActivate();
            continue;
        }
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = target;
        request.type = x_->activeWindow;
        // data32[1] is the property change's server time; data32[2] is the window that has the
        // keyboard now.
        request.data.data32[0] = 1;  // asked by an application
        request.data.data32[1] = time;
        request.data.data32[2] = active;
        // Sent to the root with the substructure masks, where the window manager listens for such
        // requests.
        xcb_send_event(x_->connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&request));
    }
    xcb_flush(x_->connection);
}

xcb_window_t KeyboardAsks::activeWindowOn(xcb_window_t root) const {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        x_->connection, xcb_get_property(x_->connection, 0, root, x_->activeWindow, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t active = XCB_WINDOW_NONE;
    // An empty or badly typed property gives none, and none is never one of the program's windows.
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return active;
}

bool KeyboardAsks::isOurs(xcb_window_t window) {
    if (window == XCB_WINDOW_NONE) return false;
    // Only windows with a platform window have an X id to compare with.
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [window](const QWindow* ours) {
        return ours->handle() && static_cast<xcb_window_t>(ours->winId()) == window;
    });
}

}  // namespace ui
