/*
 * Checks the lifecycle of ui::Form as Qt drives it: onCreate runs once in ui::create, onShow only
 * at the first showing the program asks for, and close() asks onCloseQuery and then onClose, whose
 * CloseAction keeps, hides or frees the form. An exception from onCloseQuery is shown and refuses
 * the close; key preview lets the form see, and consume, a key before its focused control; F1
 * opens the help context of the nearest widget that has one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QVBoxLayout>
#include <vector>

#include "app/ui/form.h"
#include "app/ui/help_context.h"
#include "message_log.h"

namespace {

// Records each hook it runs in `events` and answers from its public fields, so that each test sets
// the answer before acting.
class ProbeForm final : public ui::Form {
public:
    ProbeForm() {
        edit = new QLineEdit(this);
        // A layout made with the form as its parent becomes the form's layout, so layout() returns
        // it at the next line.
        new QVBoxLayout(this);
        layout()->addWidget(edit);
    }
    std::vector<std::string> events;
    bool allowClose = true;
    ui::CloseAction action = ui::CloseAction::Hide;
    bool consumeKeys = false;
    std::vector<int> previewed;
    QLineEdit* edit;

protected:
    void onCreate() override { events.push_back("create"); }
    void onShow() override { events.push_back("show"); }
    bool onCloseQuery() override {
        events.push_back("query");
        return allowClose;
    }
    void onClose(ui::CloseAction& a) override {
        events.push_back("close");
        a = action;
    }
    bool onKeyPreview(QKeyEvent* key) override {
        previewed.push_back(key->key());
        return consumeKeys;
    }
};

}  // namespace

TEST(Form, RunsOnCreateOnceWhenMadeAndOnShowAtTheFirstShowingOnly) {
    // Made through ui::create so that onCreate runs; a bare new would leave `events` empty.
    std::unique_ptr<ProbeForm> form(ui::create<ProbeForm>());
    EXPECT_EQ(form->events, (std::vector<std::string>{"create"}));
    form->show();
    form->hide();
    // A second showing after hide() must not run onShow again.
    form->show();
    EXPECT_EQ(form->events, (std::vector<std::string>{"create", "show"}));
}

TEST(Form, ASpontaneousShowIsNoFirstShowing) {
    std::unique_ptr<ProbeForm> form(ui::create<ProbeForm>());
    QShowEvent spontaneous;
    // Marked as coming from the window system; the form must not count it as its first showing.
    QSpontaneKeyEvent::setSpontaneous(&spontaneous);
    QApplication::instance()->notify(form.get(), &spontaneous);  // as the window system delivers it
    // Only "create": the spontaneous show ran no onShow.
    EXPECT_EQ(form->events.size(), 1u);
    form->show();
    // The first show() the program asks for still counts as the first showing.
    EXPECT_EQ(form->events.back(), "show");
}

TEST(Form, ARefusedCloseQueryKeepsTheFormOpenWithoutOnClose) {
    std::unique_ptr<ProbeForm> form(ui::create<ProbeForm>());
    form->show();
    form->allowClose = false;
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    // The refused query is the last event: onClose never ran.
    EXPECT_EQ(form->events.back(), "query");
}

TEST(Form, CloseActionNoneKeepsItOpenAndHideHidesIt) {
    std::unique_ptr<ProbeForm> form(ui::create<ProbeForm>());
    form->show();
    form->action = ui::CloseAction::None;
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    form->action = ui::CloseAction::Hide;
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    // With None, close() returns false and the form stays visible, yet the query and onClose still
    // ran, as the second pair shows.
    EXPECT_EQ(form->events, (std::vector<std::string>{"create", "show", "query", "close", "query", "close"}));
}

TEST(Form, CloseActionFreeDestroysTheForm) {
    QPointer<ProbeForm> form(ui::create<ProbeForm>());
    form->show();
    form->action = ui::CloseAction::Free;
    form->close();
    // QPointer turns null only once the form is destroyed; posted deferred deletions are delivered
    // first, so a deleteLater is counted too.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST(Form, AThrowingCloseQueryIsShownAndRefusesTheClose) {
    class Throwing final : public ui::Form {
    protected:
        bool onCloseQuery() override { throw "Cannot close"; }
    };
    // Records each message shown as a pair of caption and text, read at 342.
    MessageLog log;
    std::unique_ptr<Throwing> form(ui::create<Throwing>());
    form->show();
    EXPECT_FALSE(form->close());
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].second, "Cannot close");
}

TEST(Form, KeyPreviewSeesAKeyBeforeTheFocusedControlAndMayConsumeIt) {
    std::unique_ptr<ProbeForm> form(ui::create<ProbeForm>());
    form->setKeyPreview(true);
    form->show();
    // The preview returns false here, so the edit still types "a".
    QTest::keyClick(form->edit, Qt::Key_A);
    EXPECT_EQ(form->previewed, (std::vector<int>{Qt::Key_A}));
    EXPECT_EQ(form->edit->text(), "a");
    form->consumeKeys = true;
    // With consumeKeys set, B is previewed but never reaches the edit.
    QTest::keyClick(form->edit, Qt::Key_B);
    EXPECT_EQ(form->edit->text(), "a");
    form->setKeyPreview(false);
    QTest::keyClick(form->edit, Qt::Key_C);
    // With preview off, C is not recorded; its text reaches the edit, giving "ac".
    EXPECT_EQ(form->previewed.size(), 2u);
    EXPECT_EQ(form->edit->text(), "ac");
}

TEST(Form, KeyPreviewSeesAKeyThatTravelsUpOnlyOnce) {
    std::unique_ptr<ProbeForm> form(ui::create<ProbeForm>());
    form->setKeyPreview(true);
    form->show();
    // A key the edit leaves to its parents passes the form a second time; it must still be
    // recorded once.
    QTest::keyClick(form->edit, Qt::Key_F5);  // the edit leaves it to its parents
    EXPECT_EQ(form->previewed, (std::vector<int>{Qt::Key_F5}));
}

TEST(HelpContext, F1OpensTheContextOfTheNearestWidgetThatHasOne) {
    std::vector<int> opened;
    // The filter lasts to the end of the test and records each context it opens.
    ui::HelpKeyFilter filter([&](int context) { opened.push_back(context); });
    std::unique_ptr<ProbeForm> form(ui::create<ProbeForm>());
    form->setHelpContext(10630);
    form->show();
    QTest::keyClick(form->edit, Qt::Key_F1);
    ui::setHelpContext(form->edit, 11100);
    // The first F1 found no context on the edit and went up to the form's 10630; the edit's own
    // 11100 now comes first.
    QTest::keyClick(form->edit, Qt::Key_F1);
    EXPECT_EQ(opened, (std::vector<int>{10630, 11100}));
    EXPECT_EQ(form->edit->text(), "");
}

TEST(HelpContext, F1WithoutAnyContextIsLeftToTheWidget) {
    std::vector<int> opened;
    ui::HelpKeyFilter filter([&](int context) { opened.push_back(context); });
    std::unique_ptr<ProbeForm> form(ui::create<ProbeForm>());
    form->show();
    QTest::keyClick(form->edit, Qt::Key_F1);
    EXPECT_TRUE(opened.empty());
    // 0 stands for no context on the widget or any of its parents.
    EXPECT_EQ(ui::helpContextFor(form->edit), 0);
}
