/*
 * Checks ui::Dialog's window flags, its modal result numbers and how a modal run ends. ProbeDialog
 * binds three buttons to results, makes OK the default, counts each close query and can refuse it.
 * runWith queues a step with a zero-delay timer so the step runs inside showModal's loop and the
 * run's result can be read back. One dialog is reused for several runs in a test, so the query
 * count accumulates across runs.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "app/ui/dialog.h"

namespace {

class ProbeDialog final : public ui::Dialog {
public:
    ProbeDialog() {
        auto* layout = new QVBoxLayout(this);
        ok = new QPushButton("OK", this);
        cancel = new QPushButton("Cancel", this);
        ignore = new QPushButton("Ignore", this);
        for (auto* button : {ok, cancel, ignore}) layout->addWidget(button);
        ok->setDefault(true);
        // Judging by the query counts below, a bound button's click ends the run through the close
        // query with that button's result.
        bindModalResult(ok, ui::mrOk);
        bindModalResult(cancel, ui::mrCancel);
        bindModalResult(ignore, ui::mrIgnore);
    }
    QPushButton* ok;
    QPushButton* cancel;
    QPushButton* ignore;
    int queries = 0;
    bool refuse = false;

protected:
    // Every attempt to close counts, and returning false keeps the dialog open.
    bool onCloseQuery() override {
        ++queries;
        return !refuse;
    }
};

// Runs the dialog modally and does `step` once its loop runs.
int runWith(ProbeDialog& dialog, const std::function<void()>& step) {
    // With a zero delay the step runs only once showModal has entered its event loop, since a step
    // run before the call would act on a dialog that was not yet running.
    QTimer::singleShot(0, &dialog, step);
    return dialog.showModal();
}

}  // namespace

TEST(Dialog, HasADialogBorderWithACloseBoxAndNoMinimiseOrMaximiseBox) {
    ProbeDialog dialog;
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

TEST(Dialog, ModalResultsAreTheClassLibrarysNumbers) {
    EXPECT_EQ(ui::mrOk, 1);
    EXPECT_EQ(ui::mrCancel, 2);
    EXPECT_EQ(ui::mrIgnore, 5);
}

TEST(Dialog, EachBoundButtonEndsTheRunWithItsResult) {
    ProbeDialog dialog;
    EXPECT_EQ(runWith(dialog, [&] { dialog.ok->click(); }), ui::mrOk);
    EXPECT_EQ(runWith(dialog, [&] { dialog.cancel->click(); }), ui::mrCancel);
    EXPECT_EQ(runWith(dialog, [&] { dialog.ignore->click(); }), ui::mrIgnore);
    // Each of the three runs ends through one close query.
    EXPECT_EQ(dialog.queries, 3);
}

TEST(Dialog, EscapeGoesThroughTheCloseQueryAndAnswersCancel) {
    ProbeDialog dialog;
    // Escape asks the close query once and ends with mrCancel.
    EXPECT_EQ(runWith(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }), ui::mrCancel);
    EXPECT_EQ(dialog.queries, 1);
}

TEST(Dialog, EnterAnswersTheDefaultButtonsResult) {
    ProbeDialog dialog;
    // Return clicks the default button, OK, so the run answers mrOk.
    EXPECT_EQ(runWith(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Return); }), ui::mrOk);
}

TEST(Dialog, TheCloseBoxAnswersCancel) {
    ProbeDialog dialog;
    EXPECT_EQ(runWith(dialog, [&] { dialog.close(); }), ui::mrCancel);
}

TEST(Dialog, ARefusedOkKeepsTheDialogOpen) {
    ProbeDialog dialog;
    // While refusing, both the OK click and Escape are queried, and the dialog stays visible. The
    // third query allows the Ignore click, so three queries end with mrIgnore.
    const int result = runWith(dialog, [&] {
        dialog.refuse = true;
        dialog.ok->click();
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        dialog.refuse = false;
        dialog.ignore->click();
    });
    EXPECT_EQ(result, ui::mrIgnore);
    EXPECT_EQ(dialog.queries, 3);
}
