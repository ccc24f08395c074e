/*
 * Checks the ui control classes: which changes made by code, and not only by the user, run onClick
 * or onChange, and how values are pinned to a range. It also covers how SpinEdit filters typed and
 * pasted text and steps with arrow keys and its two actions, how Gauge truncates its percentage,
 * how SpeedButton catches a throwing handler and reports it to a MessageLog, and how RadioGroup
 * reports and clears its selection.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QRadioButton>
#include <QTest>
#include <vector>

#include "app/ui/controls.h"
#include "app/ui/radio_group.h"
#include "message_log.h"

TEST(CheckBox, OnClickRunsWhenTheUserClicksAndWhenCodeSetsChecked) {
    ui::CheckBox box("Auto save");
    int clicks = 0;
    box.onClick = [&] { ++clicks; };
    // Setting the state from code runs onClick when the state changes; setting the same state
    // again does not.
    box.setChecked(true);
    EXPECT_EQ(clicks, 1);
    box.setChecked(true);  // no change, no click
    EXPECT_EQ(clicks, 1);
    box.show();
    // The click lands near the left edge, halfway down, and toggles the box off: a second change
    // and a second click.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, box.height() / 2));
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(clicks, 2);
}

TEST(ComboBox, OnChangeRunsForTheUsersChoiceOnly) {
    ui::ComboBox box;
    box.addItems({"MIDI Mapper", "Virtual MIDI"});
    int changes = 0;
    box.onChange = [&] { ++changes; };
    // A change of index from code does not count. Emitting activated stands in for the user's
    // choice.
    box.setCurrentIndex(1);
    EXPECT_EQ(changes, 0);
    emit box.activated(0);
    EXPECT_EQ(changes, 1);
}

TEST(TrackBar, OnChangeRunsAlsoWhenCodeSetsThePosition) {
    ui::TrackBar bar(Qt::Vertical);
    bar.setRange(0, 1000);
    int changes = 0;
    bar.onChange = [&] { ++changes; };
    // Unlike ComboBox, setValue from code runs onChange, but only when the value actually changes.
    bar.setValue(500);
    EXPECT_EQ(changes, 1);
    bar.setValue(500);
    EXPECT_EQ(changes, 1);
}

TEST(ProgressBar, APositionOutsideTheRangeIsPinnedToItsEnd) {
    ui::ProgressBar bar;
    bar.setRange(0, 100);
    bar.setPosition(150);
    EXPECT_EQ(bar.value(), 100);
    bar.setPosition(-5);
    EXPECT_EQ(bar.value(), 0);
    bar.setPosition(42);
    EXPECT_EQ(bar.value(), 42);
}

TEST(SpinEdit, ReadsTheTypedNumberPinnedToItsLimits) {
    ui::SpinEdit edit;
    edit.setLimits(10, 200);
    struct Case {
        const char* text;
        int value;
    };
    // Too large a number is pinned to 200 and too small to 10. Text that is not a number, even
    // empty text, reads as the lower limit 10.
    for (const Case& c : {Case{"50", 50}, Case{"500", 200}, Case{"3", 10}, Case{"abc", 10}, Case{"", 10}}) {
        edit.setText(c.text);
        EXPECT_EQ(edit.value(), c.value) << c.text;
    }
    // With limits 0 and 0 nothing is pinned, so -123456 reads back as typed.
    edit.setLimits(0, 0);
    edit.setText("-123456");
    EXPECT_EQ(edit.value(), -123456);
}

// Keys that are no digit, and a sign after the first place, are refused;
// a paste is taken whole or not at all. What stays is always a number.
TEST(SpinEdit, TakesOnlyDigitsAndALeadingSignTypedOrPasted) {
    struct Case {
        const char* before;
        const char* input;
        const char* typed;   // the text after typing the input at the end
        const char* pasted;  // the text after pasting it there
    };
    // Typing filters each key, so 4-2 keeps 42 and 12 then -3 keeps 123. Pasting refuses the whole
    // text if any character would be refused, leaving the text as before, as with 12a3 or 0x.
    const Case cases[] = {
        {"", "120", "120", "120"},      {"", "-40", "-40", "-40"},    {"", "+7", "+7", "+7"},
        {"", "12a3", "123", ""},        {"", "1.5", "15", ""},        {"", "1e3", "13", ""},
        {"", " 12", "12", ""},          {"", "4-2", "42", ""},        {"", "1,000", "1000", ""},
        {"12", "-3", "123", "12"},      {"12", "0x", "120", "12"},    {"12", "34", "1234", "1234"},
    };
    ui::SpinEdit edit;
    // Limits of 0 and 0 stop pinning, so the text shows only the filtering.
    edit.setLimits(0, 0);
    for (const Case& c : cases) {
        edit.setText(QString::fromLatin1(c.before));
        // Moves the cursor to the end without selecting, so the input is appended rather than
        // replacing the text.
        edit.end(false);
        QTest::keyClicks(&edit, QString::fromLatin1(c.input));
        EXPECT_EQ(edit.text().toStdString(), c.typed) << "typing " << c.input;
        edit.setText(QString::fromLatin1(c.before));
        edit.end(false);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.input));
        edit.paste();
        EXPECT_EQ(edit.text().toStdString(), c.pasted) << "pasting " << c.input;
    }
}

TEST(SpinEdit, ArrowKeysStepByOneWithinTheLimits) {
    ui::SpinEdit edit;
    edit.setLimits(0, 2);
    edit.setValue(1);
    QTest::keyClick(&edit, Qt::Key_Up);
    // The second Up would go to 3, past the limit 2, so the value stays at 2.
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), "2");
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.value(), 1);
}

TEST(SpinEdit, ArrowKeysStepByTheIncrementAndStopAtTheLimits) {
    ui::SpinEdit edit;
    edit.setLimits(7, 200);
    edit.setIncrement(5);
    edit.setValue(20);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.value(), 25);
    edit.setValue(198);
    // From 198 a step of 5 would reach 203, so it stops at the limit 200; likewise 9 down stops at
    // 7, not 4.
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.value(), 200);
    edit.setValue(9);
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.value(), 7);
}

TEST(SpinEdit, ItsUpAndDownButtonsStepByTheIncrement) {
    ui::SpinEdit edit;
    edit.setLimits(1, 100);
    edit.setIncrement(10);
    edit.setValue(40);
    const QList<QAction*> buttons = edit.actions();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), "Up");
    // The first action steps up by the increment and the second steps down: 40 to 50, then 40,
    // then 30.
    buttons[0]->trigger();
    EXPECT_EQ(edit.value(), 50);
    buttons[1]->trigger();
    buttons[1]->trigger();
    EXPECT_EQ(edit.value(), 30);
}

TEST(Gauge, PinsItsProgressAndTruncatesThePercentage) {
    ui::Gauge gauge;
    gauge.setRange(0, 3);
    gauge.setProgress(2);
    // 2 of 3 is 66.67 percent, truncated to 66. Progress 9 is pinned to 3, which is 100, and the
    // empty range 5 to 5 gives 0 rather than a division by zero.
    EXPECT_EQ(gauge.percentDone(), 66);
    gauge.setProgress(9);
    EXPECT_EQ(gauge.progress(), 3);
    EXPECT_EQ(gauge.percentDone(), 100);
    gauge.setRange(5, 5);
    EXPECT_EQ(gauge.percentDone(), 0);
}

TEST(SpeedButton, TakesNoFocusAndRunsItsHandlerGuarded) {
    MessageLog log;
    ui::SpeedButton button;
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    button.onClick = [] { throw "Mixer failed"; };
    // The thrown text does not escape click(); it arrives as the one message the log shows.
    button.click();
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].second, "Mixer failed");
}

TEST(RadioGroup, OnClickRunsWhenAnItemBecomesSelectedByTheUserOrByCode) {
    ui::RadioGroup group(QStringLiteral(" Pitch "), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // A new group has no item selected.
    EXPECT_EQ(group.itemIndex(), -1);
    std::vector<int> clicked;
    group.onClick = [&] { clicked.push_back(group.itemIndex()); };
    group.setItemIndex(2);
    group.show();
    QTest::mouseClick(group.item(0), Qt::LeftButton);
    EXPECT_EQ(group.itemIndex(), 0);
    // Both the selection made by code (2) and the user's click (0) ran onClick, in that order.
    EXPECT_EQ(clicked, (std::vector<int>{2, 0}));
    group.setItemIndex(-1);
    EXPECT_EQ(group.itemIndex(), -1);
    EXPECT_FALSE(group.item(0)->isChecked());
    // Clearing the selection with -1 unchecks every item but selects none, so onClick does not
    // run.
    EXPECT_EQ(clicked.size(), 2u);
}
