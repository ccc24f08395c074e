// Forms: the window behaviour the program's windows rely on, over any Qt
// top-level or child widget class.
//
// - OnCreate runs once the form's controls exist (make forms with create()).
// - OnShow runs at the first showing asked by the program (a spontaneous
//   show of the window system, such as a restore, does not count).
// - Closing asks OnCloseQuery first (false keeps the form open), then
//   OnClose with the form's close action, which the handler may change:
//   None keeps it open, Hide hides it, Free destroys it later, Minimize
//   minimises it. A host that closes several forms at once asks each one's
//   CloseQuery first and closes them only when none refused; such a close
//   skips the query already answered.
// - Key preview lets the form see every key before the focused control;
//   a handler that returns true consumes the key.
// Every handler runs guarded under the application's caption. GUI thread.
#pragma once

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QShowEvent>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

#include "app/ui/guard.h"
#include "app/ui/help_context.h"

namespace ui {

enum class CloseAction { None, Hide, Free, Minimize };

// Sees the keys meant for `form` or any of its children before they do.
class KeyPreviewFilter final : public QObject {
public:
    KeyPreviewFilter(QWidget* form, std::function<bool(QKeyEvent*)> handler);
    ~KeyPreviewFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* form_;
    std::function<bool(QKeyEvent*)> handler_;
    const QEvent* lastEvent_ = nullptr;
    QPointer<QWidget> lastReceiver_;
};

// Runs the close query and OnClose for `form`; true when the close goes on.
bool runCloseHandlers(const std::function<bool()>& query, const std::function<void(CloseAction&)>& onClose,
                      CloseAction& action);
// Carries out an action that lets the close go on (Hide, Free, Minimize).
void finishClose(QWidget* form, CloseAction action, QCloseEvent* event);

template <class Base>
class FormOf : public Base {
public:
    template <class... Args>
    explicit FormOf(Args&&... args) : Base(std::forward<Args>(args)...) {}

    void setHelpContext(int context) { ui::setHelpContext(this, context); }
    int helpContext() const { return ui::helpContext(this); }
    void setKeyPreview(bool on) {
        if (!on) {
            preview_.reset();
        } else if (!preview_) {
            preview_ = std::make_unique<KeyPreviewFilter>(this, [this](QKeyEvent* key) { return onKeyPreview(key); });
        }
    }
    // The action OnClose starts from (Hide unless set).
    void setDefaultCloseAction(CloseAction action) { defaultCloseAction_ = action; }
    // Runs OnCreate; create() calls it once the form is made.
    void runCreate() {
        guarded([this] { onCreate(); });
    }
    // The close query alone: true when the form agrees to close.
    bool CloseQuery() {
        bool mayClose = false;
        return guarded([&] { mayClose = onCloseQuery(); }) && mayClose;
    }
    // The next close goes straight to OnClose: its query has been answered.
    void setCloseQueryAnswered(bool answered) { closeQueryAnswered_ = answered; }

protected:
    virtual void onCreate() {}
    virtual void onShow() {}
    virtual bool onCloseQuery() { return true; }
    virtual void onClose(CloseAction&) {}
    virtual bool onKeyPreview(QKeyEvent*) { return false; }

    // The close query and OnClose; true when the form may go.
    bool closeHandlers(CloseAction& action) {
        action = defaultCloseAction_;
        const bool answered = std::exchange(closeQueryAnswered_, false);
        return runCloseHandlers([this, answered] { return answered || onCloseQuery(); },
                                [this](CloseAction& a) { onClose(a); }, action);
    }

    void showEvent(QShowEvent* event) override {
        Base::showEvent(event);
        if (event->spontaneous() || shown_) return;
        shown_ = true;
        guarded([this] { onShow(); });
    }

    void closeEvent(QCloseEvent* event) override {
        CloseAction action;
        if (!closeHandlers(action)) {
            event->ignore();
            return;
        }
        finishClose(this, action, event);
    }

private:
    std::unique_ptr<KeyPreviewFilter> preview_;
    CloseAction defaultCloseAction_ = CloseAction::Hide;
    bool shown_ = false;
    bool closeQueryAnswered_ = false;
};

using Form = FormOf<QWidget>;

// Makes a form and runs its OnCreate.
template <class F, class... Args>
F* create(Args&&... args) {
    auto* form = new F(std::forward<Args>(args)...);
    form->runCreate();
    return form;
}

}  // namespace ui
