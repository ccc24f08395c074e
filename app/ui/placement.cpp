#include "app/ui/placement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <optional>

namespace ui {
namespace {

// The frames the window manager drew last, one for each kind of window.
struct LearntFrames {
    std::optional<QMargins> fixed;
    std::optional<QMargins> sizeable;
};

LearntFrames& learntFrames() {
    static LearntFrames frames;
    return frames;
}

bool hasFixedSize(const QWidget* window) { return window->minimumSize() == window->maximumSize(); }

// None before the window exists on the screen's side: its frame geometry
// is then no measure.
QMargins ownFrameMargins(const QWidget* window) {
    if (!window->windowHandle()) return QMargins();
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    const bool measured = margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 && margins.bottom() >= 0;
    return measured ? margins : QMargins();
}

void learnFrame(const QWidget* window) {
    const QMargins margins = ownFrameMargins(window);
    if (margins.isNull()) return;
    (hasFixedSize(window) ? learntFrames().fixed : learntFrames().sizeable) = margins;
}

// Another shown top-level window the manager has framed, to guess from:
// `preferred`, the active window, then any.
QMargins framedWindowMargins(const QWidget* preferred) {
    QList<const QWidget*> candidates{preferred, QApplication::activeWindow()};
    for (const QWidget* window : QApplication::topLevelWidgets()) candidates.append(window);
    for (const QWidget* candidate : candidates) {
        if (!candidate || !candidate->isVisible()) continue;
        const QMargins margins = ownFrameMargins(candidate);
        if (!margins.isNull()) return margins;
    }
    return QMargins();
}

const QWidget* centreTarget(const QWidget* over) {
    return over && over->window()->isVisible() ? over->window() : nullptr;
}

void placeCentred(QWidget* window, const QWidget* target, const QMargins& margins) {
    QRect area;
    if (target) {
        area = target->frameGeometry();
    } else {
        const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        area = screen->availableGeometry();
    }
    window->setGeometry(QRect(centredClientCorner(area, window->size(), margins), window->size()));
}

// Watches a window for one showing, the one under way or, when the window
// is hidden, its next one, until the window manager has framed it (its
// first exposure). It ends once it has run its call, or when the window
// hides before that: left over, it would run at a later showing it was not
// meant for. A window has one watch at a time.
class FrameWatch final : public QObject {
public:
    FrameWatch(QWidget* window, std::function<void()> framed)
        : QObject(window), window_(window), framed_(std::move(framed)), showing_(window->isVisible()) {
        window->installEventFilter(this);
        watchHandle();
    }

    // The watch of `window` that still waits, if any.
    static FrameWatch* waitingOn(const QWidget* window) {
        for (QObject* child : window->children()) {
            auto* watch = dynamic_cast<FrameWatch*>(child);
            if (watch && !watch->ended_) return watch;
        }
        return nullptr;
    }

    void replaceCall(std::function<void()> framed) { framed_ = std::move(framed); }

    // The window's next watch is a new one; this one goes with the next
    // turn of the event loop, or with the window.
    void end() {
        ended_ = true;
        framed_ = nullptr;
        window_->removeEventFilter(this);
        if (handle_) handle_->removeEventFilter(this);
        handle_ = nullptr;
        deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) {
            showing_ = true;
            watchHandle();
        } else if (watched == window_ && event->type() == QEvent::Hide && showing_ && !window_->isVisible()) {
            // A window minimised is hidden too, yet still visible: its showing goes on.
            end();
        } else if (handle_ && watched == handle_ && event->type() == QEvent::Expose && handle_->isExposed()) {
            // After this event the window is on the screen: its frame is known.
            QMetaObject::invokeMethod(this, [this] { run(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void watchHandle() {
        QWindow* handle = window_->windowHandle();
        if (!handle || handle == handle_) return;
        handle_ = handle;
        handle->installEventFilter(this);
    }

    void run() {
        if (ended_) return;
        const std::function<void()> framed = std::move(framed_);
        end();
        learnFrame(window_);
        framed();
    }

    QWidget* window_;
    QPointer<QWindow> handle_;
    std::function<void()> framed_;
    bool showing_;
    bool ended_ = false;
};

}  // namespace

QPoint centredClientCorner(const QRect& area, QSize client, const QMargins& frame) {
    const QSize whole = client.grownBy(frame);
    const QPoint frameCorner(area.x() + (area.width() - whole.width()) / 2, area.y() + (area.height() - whole.height()) / 2);
    return frameCorner + QPoint(frame.left(), frame.top());
}

QMargins frameMarginsOf(const QWidget* window) {
    const QMargins own = ownFrameMargins(window);
    if (!own.isNull()) return own;
    const std::optional<QMargins>& learnt = hasFixedSize(window) ? learntFrames().fixed : learntFrames().sizeable;
    if (learnt) return *learnt;
    if (learntFrames().sizeable) return *learntFrames().sizeable;
    return framedWindowMargins(window->parentWidget() ? window->parentWidget()->window() : nullptr);
}

void centreWindow(QWidget* window, const QWidget* over) {
    const QMargins guess = frameMarginsOf(window);
    placeCentred(window, centreTarget(over), guess);
    if (!ownFrameMargins(window).isNull()) return;
    const QPointer<const QWidget> overWindow = over;
    whenFramed(window, [window, overWindow, guess] {
        const QMargins real = ownFrameMargins(window);
        if (real != guess) placeCentred(window, centreTarget(overWindow), real);
    });
}

void whenFramed(QWidget* window, std::function<void()> framed) {
    FrameWatch* waiting = FrameWatch::waitingOn(window);
    if (window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed()) {
        if (waiting) waiting->end();
        learnFrame(window);
        framed();
    } else if (waiting) {
        waiting->replaceCall(std::move(framed));
    } else {
        new FrameWatch(window, std::move(framed));
    }
}

}  // namespace ui
