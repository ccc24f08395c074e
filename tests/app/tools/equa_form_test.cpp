/*
 * Drives the equalizer window through simulated mouse, key and timer events. It checks the band
 * values, the curve pictures, the read-out text, and how the curve passes between the window, the
 * equalizer plugin's settings record and the stored state. The fixture shows a window whose timer
 * is stopped, so whether two pointer moves are joined into one line depends only on how many Ticks
 * a test calls between them. Press, Move and Release remember which widget holds the button, so
 * the fixture can let go of it at the end. The destructor also detaches the plugin, so no later
 * test reaches this test's form or settings.
 */
#include "app/tools/equa_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/store/kuvo_reg.h"
#include "app/store/plugin_store.h"
#include "app/store/registry_image.h"
#include "app/tools/equa_curve.h"
#include "app/tools/equalizer_plugin.h"
#include "app/tools/wave_rec_plugin.h"
#include "support/temp_dir.h"

namespace {

// The reference form of dynamic_cast throws std::bad_cast if the registered equalizer plugin is
// not a TEqualizerPlugin, so a wrong registration ends the test instead of giving undefined
// access.
TEqualizerPlugin& Equalizer() { return dynamic_cast<TEqualizerPlugin&>(GetEqualizerPlugin()); }

// Converts the label's pixmap to one fixed 32-bit format, so comparisons with SmallCopy and reads
// through pixel() see RGB values and not a storage format.
QImage Shown(const QLabel& label) { return label.pixmap().toImage().convertToFormat(QImage::Format_RGB32); }

// The window shown, its timer stopped so that only the test lets time pass.
// The curve is 672 x 246 pixels: band k under x 8k .. 8k + 7, value
// (100 - y * 101 / 246) * 10 at row y.
class EquaFormTest : public ::testing::Test {
protected:
    // Stopping Timer1 means no tick ever arrives from the event loop. Tests call Timer1Timer
    // themselves, so the count of ticks between two moves is exact. Showing the form lets QTest's
    // mouse events reach its child widgets.
    EquaFormTest() {
        form.findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
        form.show();
    }
    // Runs before the form member is destroyed. It ends any drag a test left open, then clears the
    // plugin's pointers to a form and settings that are about to go.
    ~EquaFormTest() override {
        if (pressedOn_) QTest::mouseRelease(pressedOn_, Qt::LeftButton);
        Equalizer().Attach(nullptr, nullptr, nullptr);
    }

    // findChild returns nullptr when no child has that object name, so renaming a widget in the
    // form breaks these lookups. Readout would then dereference null.
    QWidget* Area() { return form.findChild<QWidget*>(QStringLiteral("EQArea")); }
    QWidget* Keys() { return form.findChild<QWidget*>(QStringLiteral("Image2")); }
    QString Readout() { return form.findChild<QLabel*>(QStringLiteral("Label1"))->text(); }

    // Releases first so that every press begins a new drag and is never joined to the previous
    // one. QTest treats a null QPoint, that is (0, 0), as the widget's centre, so tests use x = 1
    // to hit the left edge.
    void Press(QWidget* on, int x, int y) {
        Release();
        QTest::mousePress(on, Qt::LeftButton, {}, QPoint(x, y));
        pressedOn_ = on;
    }
    void Press(int x, int y) { Press(Area(), x, y); }
    // Moves relative to the widget that holds the button. A Move is only meaningful after a Press.
    void Move(int x, int y) { QTest::mouseMove(pressedOn_, QPoint(x, y)); }
    void Release() {
        if (pressedOn_) QTest::mouseRelease(pressedOn_, Qt::LeftButton);
        pressedOn_ = nullptr;
    }
    // The explicit release after QTest's double click leaves the key strip with no button down
    // before the next event.
    void DoubleClickKey(int x, int y) {
        Release();
        QTest::mouseDClick(Keys(), Qt::LeftButton, {}, QPoint(x, y));
        QTest::mouseRelease(Keys(), Qt::LeftButton, {}, QPoint(x, y));
    }
    // Each call is one timer tick. Moves more than two ticks apart are not joined, as the tests
    // below show.
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) form.Timer1Timer();
    }
    void Click(const char* button) {
        QTest::mouseClick(form.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    TEquaForm form;

private:
    // QPointer becomes null if the widget is destroyed, so Release and the destructor never send
    // an event to a deleted widget.
    QPointer<QWidget> pressedOn_;
};

}  // namespace

// Uses its own fresh form rather than the fixture's, so no earlier event in the fixture can have
// changed the start state. -1 means no band is selected.
TEST_F(EquaFormTest, ANewWindowShowsEveryBandAtItsFullValue) {
    TEquaForm fresh;
    EXPECT_EQ(std::count(fresh.Values.begin(), fresh.Values.end(), 1000), eq_band_count);
    EXPECT_EQ(fresh.SelectedBand(), -1);
    EXPECT_TRUE(fresh.OnTop());
    for (int band = 0; band < eq_band_count; ++band) {
        // By the fixture's formula, rows 0 and 1 both map to 1000, because 1 * 101 / 246 = 0. Row
        // 0 is the white top line (see the buttons test), so row 1 is the first row in the band's
        // colour.
        ASSERT_EQ(ui::fromQRgb(fresh.CurvePicture().pixel(band, 1)), EqBandColour(1000)) << band;
        ASSERT_EQ(ui::fromQRgb(fresh.SmallCopy().pixel(band, 0)), EqBandColour(1000)) << band;
    }
}

// Without ticks between press and move, the move is joined to the press, and every band crossed
// gets a value on the straight line. At y = 245 the value is (100 - 245 * 101 / 246) * 10 = (100 -
// 100) * 10 = 0. At y = 0 it is 1000.
TEST_F(EquaFormTest, AFastDragFromTheLeftToTheRightSetsEveryBandOnTheLineBetween) {
    Press(0, 245);
    Move(671, 0);
    EXPECT_EQ(form.Values[0], 0);
    EXPECT_EQ(form.Values[20], 240);
    EXPECT_EQ(form.Values[41], 500);
    EXPECT_EQ(form.Values[83], 1000);
    // Only band 83, under the end point, reaches 1000. The band selected afterwards is the one
    // under the pointer's last position.
    EXPECT_TRUE(std::is_sorted(form.Values.begin(), form.Values.end()));
    for (int band = 0; band < 83; ++band) EXPECT_LT(form.Values[static_cast<size_t>(band)], 1000) << band;
    EXPECT_EQ(form.SelectedBand(), 83);
}

// x = 44 lies over band 5 (44 / 8). After three ticks the move to x = 164 sets only band 20 and
// leaves bands 6..19 at zero. After two ticks the move to x = 244 (band 30) is joined to x = 164,
// so bands 20..30 all become 1000.
TEST_F(EquaFormTest, MovesMoreThanTwoTicksApartSetOnlyTheBandUnderThePointer) {
    Click("AllToZero");
    Press(44, 0);
    EXPECT_EQ(form.Values[5], 1000);
    Ticks(3);
    Move(164, 0);
    EXPECT_EQ(form.Values[20], 1000);
    for (int band = 6; band < 20; ++band) EXPECT_EQ(form.Values[static_cast<size_t>(band)], 0) << band;
    // Two ticks still join the moves.
    Ticks(2);
    Move(244, 0);
    for (int band = 20; band <= 30; ++band) EXPECT_EQ(form.Values[static_cast<size_t>(band)], 1000) << band;
    EXPECT_EQ(form.Values[31], 0);
}

// The second press lands on band 83 at value 0. Bands 1..82 keep the 500 from AllToHalf, which
// shows the first press was not joined to it.
TEST_F(EquaFormTest, APressIsNeverJoinedToTheMoveBeforeIt) {
    Click("AllToHalf");
    Press(1, 0);  // QTest takes (0, 0) for the widget's centre
    Press(671, 245);
    EXPECT_EQ(form.Values[0], 1000);
    EXPECT_EQ(form.Values[83], 0);
    for (int band = 1; band < 83; ++band) EXPECT_EQ(form.Values[static_cast<size_t>(band)], 500) << band;
}

// x = 644 is band 80 at value 1000. The move to x = 700 lies right of the 672-pixel area. When
// joined (0 or 2 ticks), bands 80..83 get 1000, 670, 340, 0 along the line down to y = 245. After
// three ticks nothing is set, so bands 81..83 keep 500, yet band 83 is still selected. Band 79 is
// left of the press and never changes.
TEST_F(EquaFormTest, ADragOutToTheRightSetsTheLastBandOnlyWhenJoined) {
    struct Case {
        int ticks;
        std::vector<int32_t> bands80To83;
    };
    const Case cases[] = {{0, {1000, 670, 340, 0}}, {2, {1000, 670, 340, 0}}, {3, {1000, 500, 500, 500}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        Click("AllToHalf");
        Press(644, 0);
        Ticks(c.ticks);
        Move(700, 245);
        EXPECT_EQ(std::vector<int32_t>(form.Values.begin() + 80, form.Values.end()), c.bands80To83);
        EXPECT_EQ(form.Values[79], 500);
        EXPECT_EQ(form.SelectedBand(), 83);
    }
}

// Presses above the area set the band to 1000, and presses below it set the band to 0, as if on
// the top or bottom row.
TEST_F(EquaFormTest, APointAboveOrBelowTheCurveIsItsTopOrBottomRow) {
    Press(8, -50);
    EXPECT_EQ(form.Values[1], 1000);
    Press(8, 500);
    EXPECT_EQ(form.Values[1], 0);
    // A move left of the area on its own sets nothing.
    Click("AllToHalf");
    Press(8, 0);
    Ticks(3);
    // Three ticks make the move unjoined. It lies left of band 0, so band 0 keeps 500 and band 1
    // keeps the 1000 from the press.
    Move(-20, 245);
    EXPECT_EQ(form.Values[0], 500);
    EXPECT_EQ(form.Values[1], 1000);
}

// A right-button press and release neither change band 1 from its start value of 1000 nor select a
// band.
TEST_F(EquaFormTest, OnlyTheLeftButtonDraws) {
    QTest::mousePress(Area(), Qt::RightButton, {}, QPoint(8, 245));
    QTest::mouseRelease(Area(), Qt::RightButton, {}, QPoint(8, 245));
    EXPECT_EQ(form.Values[1], 1000);
    EXPECT_EQ(form.SelectedBand(), -1);
}

// x = 360 is band 45, shown as A - 3 at 440.00 Hz. Bands 46 and 47 follow a semitone apart each.
// At y = 123 the value is 100 - 12423 / 246 = 100 - 50 = 50, so 50%. The percentage is
// right-aligned in three characters.
TEST_F(EquaFormTest, TheReadOutShowsThePointedBandWithItsValueInPercent) {
    Press(360, 0);
    EXPECT_EQ(Readout(), QStringLiteral("A - 3  440.00Hz  100%  "));
    Press(368, 123);
    EXPECT_EQ(Readout(), QStringLiteral("B - 3  466.16Hz   50%  "));
    Press(383, 245);
    EXPECT_EQ(Readout(), QStringLiteral("H - 3  493.88Hz    0%  "));
}

TEST_F(EquaFormTest, TheButtonsSetEveryBandAndRedrawTheCurve) {
    struct Case {
        const char* button;
        int32_t value;
        const char* readout;
    };
    const Case cases[] = {
        {"AllToZero", 0, "A - 3  440.00Hz    0%  "},
        {"AllToHalf", 500, "A - 3  440.00Hz   50%  "},
        {"AllToMax", 1000, "A - 3  440.00Hz  100%  "},
    };
    // A press and release on key 45 selects the band, so each read-out names A - 3.
    Press(Keys(), 363, 40);
    Release();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Click(c.button);
        for (int32_t value : form.Values) ASSERT_EQ(value, c.value);
        EXPECT_EQ(Readout(), QString::fromLatin1(c.readout));
        // For each value, the row just above the coloured column must be white. Value 0 gives top
        // = 100, 500 gives 50 and 1000 gives 0. Rows below top are checked only when the value is
        // above zero, because value 0 leaves no coloured row.
        const int top = 100 - c.value / 10;  // the highest row in the band's colour
        for (int band = 0; band < eq_band_count; ++band) {
            if (c.value > 0) {
                ASSERT_EQ(ui::fromQRgb(form.CurvePicture().pixel(band, top + 1)), EqBandColour(c.value));
            }
            ASSERT_EQ(form.CurvePicture().pixel(band, top), QColor(Qt::white).rgb()) << band;
        }
    }
}

// Once attached, the label's pixmap is replaced on each change so that it stays equal to
// SmallCopy: after a drag, after a button and after a double click on a key.
TEST_F(EquaFormTest, EveryChangeIsCopiedIntoTheSmallPicture) {
    QLabel small;
    form.SetSmallPicture(&small);
    EXPECT_EQ(Shown(small), form.SmallCopy());
    const QImage before = Shown(small);
    // x = 80 is band 10, and y = 200 gives the value 180 traced in the comment below.
    Press(80, 200);
    EXPECT_NE(Shown(small), before);
    EXPECT_EQ(Shown(small), form.SmallCopy());
    // The band's copy holds the value it was given: 100 - 200 * 101 / 246 = 18.
    EXPECT_EQ(form.Values[10], 180);
    const QImage& copy = form.SmallCopy();
    // In the small copy, band 10's colour reaches up to row 41, and row 40 is in another colour.
    EXPECT_EQ(ui::fromQRgb(copy.pixel(10, 50)), EqBandColour(180));
    EXPECT_EQ(ui::fromQRgb(copy.pixel(10, 41)), EqBandColour(180));
    EXPECT_NE(ui::fromQRgb(copy.pixel(10, 40)), EqBandColour(180));
    Click("AllToZero");
    EXPECT_EQ(Shown(small), form.SmallCopy());
    const QImage zero = Shown(small);
    // Band 45 is double-clicked after AllToZero and changes from zero, so the small picture must
    // differ from the all-zero one.
    DoubleClickKey(363, 40);
    EXPECT_NE(Shown(small), zero);
}

// The key at (363, 40) is band 45. Dragging along the keys moves the selection to the key under
// the pointer, and the read-out follows it. Leaving the keys clears the selection but keeps the
// last read-out.
TEST_F(EquaFormTest, AKeyPicksItsBandAndADoubleClickTogglesIt) {
    Click("AllToHalf");
    Press(Keys(), 363, 40);
    EXPECT_EQ(form.SelectedBand(), 45);
    EXPECT_EQ(Readout(), QStringLiteral("A - 3  440.00Hz   50%  "));
    Move(372, 10);
    EXPECT_EQ(form.SelectedBand(), 46);
    // A point on no key takes the mark away and keeps the read-out.
    Move(0, 10);
    EXPECT_EQ(form.SelectedBand(), -1);
    EXPECT_EQ(Readout(), QStringLiteral("B - 3  466.16Hz   50%  "));
    Release();
    // Starting from 500, successive double clicks on key 45 give 1000, then 0, then 1000. Its
    // neighbour, band 44, keeps 500.
    for (int32_t expected : {1000, 0, 1000}) {
        DoubleClickKey(363, 40);
        EXPECT_EQ(form.Values[45], expected);
    }
    EXPECT_EQ(form.Values[44], 500);
    // A double click on no key changes nothing.
    DoubleClickKey(0, 10);
    EXPECT_EQ(form.SelectedBand(), -1);
    EXPECT_EQ(std::count(form.Values.begin(), form.Values.end(), 500), eq_band_count - 1);
}

// The constructor's second argument receives the help context when Help is clicked, and
// helpContext reports the same number.
TEST_F(EquaFormTest, TheHelpButtonOpensTheWindowsContext) {
    std::vector<int> opened;
    TEquaForm helped(nullptr, [&](int context) { opened.push_back(context); });
    QTest::mouseClick(helped.findChild<QPushButton*>(QStringLiteral("Help")), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<int>{10670});
    EXPECT_EQ(helped.helpContext(), 10670);
}

// Attaches the fixture's form to the plugin, then for each way of closing it: shows it through the
// plugin, draws on band 20, and checks the settings change only when the window closes.
TEST_F(EquaFormTest, EveryWayOfClosingCommitsTheCurveIntoTheSettings) {
    struct Case {
        const char* way;
        std::function<void(TEquaForm&)> close;
    };
    const Case cases[] = {
        {"Hide EQ",
         [](TEquaForm& f) { QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("Button4")), Qt::LeftButton); }},
        {"Escape", [](TEquaForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"close box", [](TEquaForm& f) { f.close(); }},
    };
    AlgorithmData settings;
    QLabel small;
    form.hide();
    Equalizer().Attach(&settings, &small, &form);
    int y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        GetEqualizerPlugin().Show();
        ASSERT_TRUE(form.isVisible());
        // Each case presses lower on band 20, giving 840, 680 and 510 (for example 100 - 4040 /
        // 246 = 84 at y = 40). The value therefore always differs from the one the previous close
        // committed, so the inequality before closing holds.
        y += 40;
        Press(164, y);
        Release();
        EXPECT_NE(settings.eq[20], form.Values[20]);
        c.close(form);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(settings.eq[20], form.Values[20]);
    }
    // A window no longer attached commits nothing.
    TEquaForm other;
    // The plugin now points at another form, so closing the fixture's form must leave band 20 at
    // 510 rather than the 0 just drawn.
    Equalizer().Attach(&settings, &small, &other);
    form.show();
    Press(164, 245);
    Release();
    form.close();
    EXPECT_NE(settings.eq[20], 0);
}

TEST_F(EquaFormTest, TheWindowsCurveReachesTheNextRecognition) {
    // The processing command commits every tool window through the store
    // before each run and reads the settings record the equalizer fills.
    AlgorithmData settings;
    QLabel small;
    Equalizer().Attach(&settings, &small, &form);
    testsig::TempDir dir;
    TKuvoReg reg(dir.file("Kestrelvandomires/kuvo.reg"));
    // Creating the recorder plugin as well means the store finds both plugins and Register returns
    // 2.
    GetWaveRecPlugin();
    TPluginDataWriter store(reg);
    ASSERT_EQ(store.Register(), 2);
    Press(0, 245);
    Move(671, 0);
    Release();
    // The drag set band 0 to 0 in the window, but the settings still hold 1000 until CollectAll
    // commits the window.
    ASSERT_EQ(settings.eq[0], 1000);
    store.CollectAll();
    std::vector<int32_t> committed(eq_band_count);
    settings.get_eq(committed.data());
    EXPECT_EQ(committed, std::vector<int32_t>(form.Values.begin(), form.Values.end()));
    // Hidden, the window shows the settings again when it is shown.
    form.hide();
    // While the window is hidden, Show loads the settings into it, so the changed band 3 appears,
    // and the small picture is redrawn.
    settings.eq[3] = 770;
    GetEqualizerPlugin().Show();
    EXPECT_EQ(form.Values[3], 770);
    EXPECT_EQ(Shown(small), form.SmallCopy());
}

// For each state, switches the window to it, saves, checks the 4-byte state value in the written
// file, flips the check box the other way, then loads. Loading must bring back both the form's
// flag and the check box.
TEST_F(EquaFormTest, TheOnTopSwitchGoesThroughTheStoredStateAndBack) {
    testsig::TempDir dir;
    TKuvoReg reg(dir.file("Kestrelvandomires/kuvo.reg"));
    reg.SetProductKey();
    TPluginDataWriter store(reg);
    AlgorithmData settings;
    form.hide();
    Equalizer().Attach(&settings, nullptr, &form);
    GetWaveRecPlugin();
    ASSERT_EQ(store.Register(), 2);
    auto* ontop = form.findChild<QCheckBox*>(QStringLiteral("Ontop"));
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        if (ontop->isChecked() != on) QTest::mouseClick(ontop, Qt::LeftButton);
        EXPECT_EQ(form.OnTop(), on);
        store.SaveAll();
        std::ifstream in(dir.file("Kestrelvandomires/kuvo.reg"));
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const RegistryImage image = RegistryImage::parse(text);
        const RegValue* value =
            image.find("HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70", "Equalizer Data");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->bytes, (std::vector<uint8_t>{static_cast<uint8_t>(on ? 1 : 0), 0, 0, 0}));
        // The other way in the window, then the stored state read back.
        QTest::mouseClick(ontop, Qt::LeftButton);
        EXPECT_EQ(form.OnTop(), !on);
        store.LoadAll();
        EXPECT_EQ(form.OnTop(), on);
        EXPECT_EQ(ontop->isChecked(), on);
    }
}
