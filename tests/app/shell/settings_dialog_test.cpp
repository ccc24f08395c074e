/*
 * Tests the recognition settings dialog TSettings against an AlgorithmData record, the generation
 * options and a kuvo.reg store in a temporary folder. The fixture builds the dialog from those
 * three plus a help callback that records each context asked for. run shows the dialog modally,
 * runs the test's steps from its event loop, and cancels it if the steps left it open. Controls
 * are found by object name, and OK (Button1), Cancel (Button2), Default (Button3) and Help are
 * pressed by name. The tests cover that each parameter has a control showing and reading it, that
 * ranges and bad values are enforced, and that OK writes the record to the store only when
 * auto-saving is on.
 */
#include "app/shell/settings_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/store/algorithm_settings_store.h"
#include "app/store/gen_data.h"
#include "app/store/kuvo_reg.h"
#include "app/store/registry_image.h"
#include "app/store/store_file.h"
#include "app/ui/controls.h"
#include "app/ui/radio_group.h"
#include "../ui/message_log.h"

namespace {

// The error text a parameter's check shows, taken from the engine's parameter table.
const char* messageOf(AlgorithmParamId id) { return algorithm_param_info[id].message; }

// Compares whole records by their serialised form.
bool sameRecord(const AlgorithmData& a, const AlgorithmData& b) { return a.to_blob() == b.to_blob(); }

// A record with no parameter at its default and a curve of its own.
AlgorithmData unusualSettings() {
    AlgorithmData data;
    // The values are indexed by parameter id. Each FieldCase row's entered value is chosen to
    // differ from the value given here.
    const int32_t values[algorithm_param_count] = {1, 35, 17, 23, 41, 0, 0, 1, 1, 110, 73, 5, 14, 96, 7, 3, -4, 1};
    for (int32_t id = 0; id < algorithm_param_count; ++id) data.params[id].set(values[id]);
    // The curve rises by 11 per band: 0, 11, 22, and so on, so band 45 holds 495.
    for (int band = 0; band < eq_band_count; ++band) data.eq[band] = static_cast<int16_t>(band * 11);
    return data;
}

// The helpers are public: the field table reaches them from its rows.
class SettingsDialogTest : public ::testing::Test {
public:
    // The product key is set before the dialog is made. The dialog is built last; it refers to
    // settings_, options_ and reg_, which are declared before dialog_ and so are destroyed after
    // it.
    SettingsDialogTest() : reg_((folder_.path() + QStringLiteral("/kuvo.reg")).toStdString()) {
        reg_.SetProductKey();
        dialog_ = std::make_unique<TSettings>(
            SettingsDialogServices{settings_, options_, reg_, [this](int context) { helpShown_.push_back(context); }});
    }

    template <class T>
    T* control(const char* name) const {
        // Looks the child up by object name and casts it to the wanted type. A missing or wrongly
        // typed control fails the test with its name and returns null.
        T* found = dynamic_cast<T*>(dialog_->findChild<QObject*>(QString::fromLatin1(name)));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    ui::SpinEdit* spin(const char* name) const { return control<ui::SpinEdit>(name); }
    ui::RadioGroup* group(const char* name) const { return control<ui::RadioGroup>(name); }
    QAbstractButton* box(const char* name) const { return control<QAbstractButton>(name); }
    QSlider* bar(const char* name) const { return control<QSlider>(name); }
    QComboBox* list(const char* name) const { return control<QComboBox>(name); }
    void click(const char* name) const { control<QPushButton>(name)->click(); }

    // Shows the dialog modally and runs `whileOpen` in it; a dialog still
    // open afterwards is cancelled. The dialog's modal result.
    int run(const std::function<void()>& whileOpen) {
        // Queued on the dialog, this runs inside showModal's event loop. whileOpen is captured by
        // reference and stays alive because showModal does not return until the dialog closes.
        QTimer::singleShot(0, dialog_.get(), [&] {
            whileOpen();
            // Button2 is Cancel, so a dialog the steps left open ends with mrCancel.
            if (dialog_->isVisible()) click("Button2");
        });
        return dialog_->showModal();
    }

    // The bytes of "Settings" in the store file; empty when it is missing.
    std::vector<uint8_t> storedSettings() const {
        RegistryImage image;
        // Loading must succeed with an empty error text. The Settings value is looked up under
        // HKEY_CURRENT_USER plus the store's key path.
        EXPECT_EQ(StoreFile(reg_.StorePath()).load(image), "");
        const RegValue* value = image.find("HKEY_CURRENT_USER" + reg_.KeyPath(), "Settings");
        return value ? value->bytes : std::vector<uint8_t>();
    }

    QTemporaryDir folder_;
    TKuvoReg reg_;
    AlgorithmData settings_;
    wGenData options_;
    std::vector<int> helpShown_;
    std::unique_ptr<TSettings> dialog_;
};

// One row per parameter: how its control shows a value and how the user
// puts one in.
struct FieldCase {
    AlgorithmParamId id;
    std::function<int32_t(SettingsDialogTest&)> shown;
    std::function<void(SettingsDialogTest&)> enter;
    int32_t entered;  // what OK stores after `enter`, never the unusual value
};

}  // namespace

class SettingsDialogFields : public SettingsDialogTest {
protected:
    std::vector<FieldCase> cases() {
        // The text is set as typed input, so the dialog reads it as it would read the user's keys.
        auto spinCase = [](AlgorithmParamId id, const char* name, const char* typed, int32_t value) {
            return FieldCase{id, [name](SettingsDialogTest& t) { return t.spin(name)->value(); },
                             [name, typed](SettingsDialogTest& t) { t.spin(name)->setText(QString::fromLatin1(typed)); },
                             value};
        };
        auto barCase = [](AlgorithmParamId id, const char* name, int32_t value) {
            return FieldCase{id, [name](SettingsDialogTest& t) { return t.bar(name)->value(); },
                             [name, value](SettingsDialogTest& t) { t.bar(name)->setValue(value); }, value};
        };
        // A disabled "Harmonic Filter" still takes a value from code.
        auto boxCase = [](AlgorithmParamId id, const char* name, int32_t value) {
            return FieldCase{id, [name](SettingsDialogTest& t) { return t.box(name)->isChecked() ? 1 : 0; },
                             [name, value](SettingsDialogTest& t) { t.box(name)->setChecked(value != 0); }, value};
        };
        // A group's item index can differ from the stored value. Pitch method 1 shows as item 2
        // and item 0 stores 3; note method 1 shows as item 1 and item 0 stores 2.
        auto groupCase = [](AlgorithmParamId id, const char* name, int item, int32_t value) {
            return FieldCase{id, [name](SettingsDialogTest& t) { return t.group(name)->itemIndex(); },
                             [name, item](SettingsDialogTest& t) { t.group(name)->item(item)->click(); }, value};
        };
        // For the key list, item 14 stores 7 and value -4 shows as item 3. For patch and metre,
        // the item index is the stored value.
        auto listCase = [](AlgorithmParamId id, const char* name, int item, int32_t value) {
            return FieldCase{id, [name](SettingsDialogTest& t) { return t.list(name)->currentIndex(); },
                             [name, item](SettingsDialogTest& t) { t.list(name)->setCurrentIndex(item); }, value};
        };
        // There is one row per parameter, and the OK test checks their count against
        // algorithm_param_count.
        return {
            groupCase(apPitchMethod, "SPitchMethod", 0, 3),
            spinCase(apTimeTick, "STimeTick", "45", 45),
            barCase(apFftBassShift, "SFFTBass", 90),
            barCase(apSensorsBassShift, "SSensBass", 80),
            barCase(apAdvSensorsBassShift, "SAdvSensBass", 70),
            boxCase(apAdvSensorsAutoTune, "SAdvSensATune", 1),
            boxCase(apAdvSensorsHarmFilter, "SAdvSensHarm", 1),
            boxCase(apAdvSensorsMonophonic, "SAdvSensMono", 0),
            groupCase(apNoteMethod, "SNoteMethod", 0, 2),
            spinCase(apMinNoteDuration, "SMinDuration", "1500", 1500),
            listCase(apMusicPatch, "SMusicPatch", 127, 127),
            spinCase(apLocalPolyphony, "SLocalVoice", "9", 9),
            spinCase(apPeakPolyphony, "SPeakVoice", "18", 18),
            spinCase(apMidiTempo, "SMidiTempo", "250", 250),
            spinCase(apMidiMetreNum, "SMidiMeterU", "32", 32),
            listCase(apMidiMetreDen, "SMidiMeterD", 4, 4),
            listCase(apMidiKey, "SMidiKey", 14, 7),
            FieldCase{apMidiKeyMinor, [](SettingsDialogTest& t) { return t.box("SMidiMinor")->isChecked() ? 1 : 0; },
                      [](SettingsDialogTest& t) { t.box("SMidiMajor")->click(); }, 0},
        };
    }
};

TEST_F(SettingsDialogFields, EveryControlShowsItsParameterAndOkStoresWhatTheUserPutIn) {
    const AlgorithmData before = unusualSettings();
    settings_ = before;
    // What each control shows for the unusual record.
    const int32_t shown[algorithm_param_count] = {2, 35, 17, 23, 41, 0, 0, 1, 1, 110, 73, 5, 14, 96, 7, 3, 3, 1};
    const std::vector<FieldCase> table = cases();
    // A missing row would leave a parameter unchecked, so the table must have exactly one row per
    // parameter.
    ASSERT_EQ(table.size(), static_cast<size_t>(algorithm_param_count));
    MessageLog log;
    const int result = run([&] {
        for (const FieldCase& row : table) {
            // Each row first checks what its control shows for the unusual record, then enters its
            // new value.
            EXPECT_EQ(row.shown(*this), shown[row.id]) << "parameter " << row.id;
            row.enter(*this);
        }
        click("Button1");
    });
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_TRUE(log.shown.empty());
    for (const FieldCase& row : table) {
        // Each entered value differs from the unusual one, so a control whose input OK ignored
        // would fail the next check.
        EXPECT_NE(row.entered, before.get(row.id)) << "parameter " << row.id;
        EXPECT_EQ(settings_.get(row.id), row.entered) << "parameter " << row.id;
    }
    // OK stores the parameters but leaves the equalizer curve byte for byte as it was.
    EXPECT_EQ(std::memcmp(settings_.eq, before.eq, sizeof before.eq), 0);
}

TEST(SettingsFieldTable, ARowWithoutItsShowOrItsReadIsNamedBeforeAnyShowing) {
    SettingsFields full;
    // A table whose rows all have both a show and a read function passes.
    for (SettingsField& field : full) field = {[](int32_t) {}, [] { return std::optional<int32_t>(0); }};
    EXPECT_NO_THROW(RequireEverySettingsField(full));
    // The three holes are both halves empty, only show missing, and only read missing. Each must
    // be reported in the logic_error text with the parameter's id.
    const struct {
        AlgorithmParamId id;
        bool show, read;  // the halves left filled
    } holes[] = {{apPitchMethod, false, false}, {apMusicPatch, false, true}, {apMidiKeyMinor, true, false}};
    for (const auto& hole : holes) {
        SettingsFields table = full;
        if (!hole.show) table[hole.id].show = nullptr;
        if (!hole.read) table[hole.id].read = nullptr;
        try {
            RequireEverySettingsField(table);
            ADD_FAILURE() << "parameter " << hole.id << " passed";
        } catch (const std::logic_error& error) {
            EXPECT_EQ(std::string(error.what()),
                      "No control of the settings dialog holds parameter " + std::to_string(hole.id));
        }
    }
}

TEST_F(SettingsDialogTest, EveryParameterHasAControlThatShowsAndReadsIt) {
    // The dialog refuses to be made while a page leaves a parameter out.
    EXPECT_NO_THROW(TSettings(SettingsDialogServices{settings_, options_, reg_, {}}));
}

TEST_F(SettingsDialogTest, ShowsItsPagesButtonsAndLists) {
    EXPECT_EQ(dialog_->windowTitle(), "Recognition Settings");
    EXPECT_EQ(dialog_->size(), QSize(582, 429));
    EXPECT_EQ(dialog_->helpContext(), 10640);
    const QTabWidget* tabs = control<QTabWidget>("TabSettings");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "WAVE->Pitch");
    EXPECT_EQ(tabs->tabText(1), "Pitch->MIDI");
    EXPECT_EQ(tabs->tabText(2), "MIDI Options");
    EXPECT_EQ(control<QPushButton>("Button1")->text(), "OK");
    EXPECT_TRUE(control<QPushButton>("Button1")->isDefault());
    EXPECT_EQ(control<QPushButton>("Button3")->text(), "Default");
    EXPECT_EQ(control<QPushButton>("Help")->text(), "Help");
    EXPECT_EQ(control<QPushButton>("Button2")->text(), "Cancel");
    EXPECT_EQ(group("SPitchMethod")->title(), " Pitch Detection ");
    EXPECT_EQ(group("SPitchMethod")->item(2)->text(), "FFT (KUVO 2.3)");
    EXPECT_EQ(group("SNoteMethod")->item(1)->text(), "Local (KUVO 2.3)");

    const QComboBox* patch = list("SMusicPatch");
    // There are 128 patch names, each prefixed by its number.
    ASSERT_EQ(patch->count(), 128);
    EXPECT_EQ(patch->itemText(0), "0 Acoustic Grand Piano");
    EXPECT_EQ(patch->itemText(40), "40 Violin");
    EXPECT_EQ(patch->itemText(87), "87 Lead 8 (bass + lead)");
    EXPECT_EQ(patch->itemText(127), "127 Gunshot");
    EXPECT_FALSE(patch->isEditable());
    const QComboBox* key = list("SMidiKey");
    // The key list runs from 7 flats at index 0, through C/Am at 7, to 7 sharps at 14, so the
    // signature is the index minus 7.
    ASSERT_EQ(key->count(), 15);
    EXPECT_EQ(key->itemText(0), "7 flats (Cb/Abm)");
    EXPECT_EQ(key->itemText(7), "C/Am");
    EXPECT_EQ(key->itemText(8), "1 sharp  (G/Em)");
    EXPECT_EQ(key->itemText(14), "7 sharps  (C#/A#m)");
    const QComboBox* metre = list("SMidiMeterD");
    ASSERT_EQ(metre->count(), 5);
    EXPECT_EQ(metre->itemText(4), "16");
    // The denominator list is editable, so a value outside its five items can be typed in, as the
    // bad-metre test does.
    EXPECT_TRUE(metre->isEditable());
}

TEST_F(SettingsDialogTest, EachControlKeepsItsOwnRange) {
    struct SpinCase {
        const char* name;
        int minValue, maxValue, maxLength;
    };
    for (const SpinCase& c : {SpinCase{"STimeTick", 7, 200, 4}, SpinCase{"SMinDuration", 7, 2000, 5},
                              SpinCase{"SLocalVoice", 1, 18, 2}, SpinCase{"SPeakVoice", 1, 18, 2},
                              SpinCase{"SMidiMeterU", 1, 32, 3}, SpinCase{"SMidiTempo", 30, 250, 4}}) {
        ui::SpinEdit* edit = spin(c.name);
        // Text outside the range reads back clamped: for STimeTick, '0' gives 7 and '9999' gives
        // 200.
        edit->setText(QStringLiteral("0"));
        EXPECT_EQ(edit->value(), c.minValue) << c.name;
        edit->setText(QStringLiteral("9999"));
        EXPECT_EQ(edit->value(), c.maxValue) << c.name;
        EXPECT_EQ(edit->maxLength(), c.maxLength) << c.name;
    }
    struct StepCase {
        const char* name;
        int from, up;
    };
    // The Up key steps by the control's own increment: 20 to 25 for STimeTick, 40 to 50 for
    // SMinDuration, and 120 to 121 for tempo.
    for (const StepCase& c : {StepCase{"STimeTick", 20, 25}, StepCase{"SMinDuration", 40, 50}, StepCase{"SMidiTempo", 120, 121}}) {
        spin(c.name)->setValue(c.from);
        QTest::keyClick(spin(c.name), Qt::Key_Up);
        EXPECT_EQ(spin(c.name)->value(), c.up) << c.name;
    }
    for (const char* name : {"SFFTBass", "SSensBass", "SAdvSensBass"}) {
        EXPECT_EQ(bar(name)->minimum(), 0) << name;
        EXPECT_EQ(bar(name)->maximum(), 100) << name;
        EXPECT_EQ(bar(name)->tickInterval(), 10) << name;
        EXPECT_EQ(bar(name)->tickPosition(), QSlider::TicksBelow) << name;
    }
}

// A slip of the keyboard never turns into the minimum: the letters and
// the decimal point are not taken, and OK stores the number that is shown.
TEST_F(SettingsDialogTest, LettersAndDecimalPointsAreNotTakenSoOkStoresTheNumberShown) {
    struct Typed {
        const char* name;
        AlgorithmParamId id;
        const char* keys;
        const char* shown;
        int32_t stored;
    };
    // Only the digits are taken: '4o5' leaves 45, '1.5e2' leaves 152, and '1a2O,5' leaves 125.
    const Typed cases[] = {{"STimeTick", apTimeTick, "4o5", "45", 45},
                           {"SMinDuration", apMinNoteDuration, "1.5e2", "152", 152},
                           {"SMidiTempo", apMidiTempo, "1a2O,5", "125", 125}};
    MessageLog log;
    const int result = run([&] {
        for (const Typed& c : cases) {
            // Selecting all first makes the first typed key replace the old text.
            spin(c.name)->selectAll();
            QTest::keyClicks(spin(c.name), QString::fromLatin1(c.keys));
            EXPECT_EQ(spin(c.name)->text().toStdString(), c.shown) << c.name;
        }
        click("Button1");
    });
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_TRUE(log.shown.empty());
    for (const Typed& c : cases) EXPECT_EQ(settings_.get(c.id), c.stored) << c.name;
}

TEST_F(SettingsDialogTest, ALocalPolyphonyOfTwelveIsRefusedWithTheRecordsTextAndTheDialogStaysOpen) {
    const AlgorithmData before = settings_;
    MessageLog log;
    bool stayedOpen = false;
    QString kept;
    const int result = run([&] {
        // 12 is within the spin edit's range of 1 to 18 but outside the parameter's own range, so
        // it is refused only when OK is pressed.
        spin("SLocalVoice")->setText(QStringLiteral("12"));
        click("Button1");
        stayedOpen = dialog_->isVisible();
        kept = spin("SLocalVoice")->text();
    });
    // The dialog stayed open after the refused OK, so run's own Cancel closed it.
    EXPECT_EQ(result, ui::mrCancel);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(kept, "12");
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].first, "Error");
    EXPECT_EQ(log.shown[0].second, "Polyphony for Local must be in range 1..9");
    EXPECT_EQ(log.shown[0].second, messageOf(apLocalPolyphony));
    // A refused OK changes nothing in the record.
    EXPECT_TRUE(sameRecord(settings_, before));
}

TEST_F(SettingsDialogTest, TheFirstBadValueByIdIsTheOneReported) {
    const AlgorithmData before = settings_;
    MessageLog log;
    run([&] {
        // The metre (id 15) lies on a later page than the patch (id 10)
        // but the local polyphony (id 11) comes first.
        list("SMidiMeterD")->setEditText(QStringLiteral("3"));
        spin("SLocalVoice")->setText(QStringLiteral("12"));
        // The first OK is refused for the polyphony alone. Once the polyphony is 9, the second OK
        // reports the metre, and run then cancels the dialog.
        click("Button1");
        spin("SLocalVoice")->setText(QStringLiteral("9"));
        click("Button1");
    });
    ASSERT_EQ(log.shown.size(), 2u);
    EXPECT_EQ(log.shown[0].second, messageOf(apLocalPolyphony));
    EXPECT_EQ(log.shown[1].second, "Wrong MIDI Metre set");
    EXPECT_TRUE(sameRecord(settings_, before));
}

TEST_F(SettingsDialogTest, CancelLeavesTheRecordAsItWasAlsoAfterDefault) {
    settings_ = unusualSettings();
    const AlgorithmData before = settings_;
    MessageLog log;
    const int result = run([&] {
        spin("STimeTick")->setText(QStringLiteral("150"));
        list("SMusicPatch")->setCurrentIndex(40);
        // Default resets the controls at once, so the time tick shows 20, but nothing reaches the
        // record until OK.
        click("Button3");
        EXPECT_EQ(spin("STimeTick")->value(), 20);
        click("Button2");
    });
    EXPECT_EQ(result, ui::mrCancel);
    EXPECT_TRUE(sameRecord(settings_, before));
    // Nothing was written to the store either.
    EXPECT_TRUE(storedSettings().empty());
    const int escaped = run([&] {
        spin("STimeTick")->setText(QStringLiteral("150"));
        // Escape ends the dialog with mrCancel, just as Cancel does.
        QTest::keyClick(dialog_.get(), Qt::Key_Escape);
    });
    EXPECT_EQ(escaped, ui::mrCancel);
    EXPECT_TRUE(sameRecord(settings_, before));
    EXPECT_TRUE(log.shown.empty());
}

TEST_F(SettingsDialogTest, DefaultThenOkStoresTheDefaultParametersAndKeepsTheCurve) {
    settings_ = unusualSettings();
    const AlgorithmData before = settings_;
    EXPECT_EQ(run([&] {
                  click("Button3");
                  click("Button1");
              }),
              ui::mrOk);
    AlgorithmData expected = before;
    // The expected record is the unusual one passed through set_defaults, so Default then OK must
    // match exactly what set_defaults does to it.
    expected.set_defaults();
    EXPECT_TRUE(sameRecord(settings_, expected));
}

TEST_F(SettingsDialogTest, EveryShowingTakesTheRecordAsItIsThen) {
    // A first showing, cancelled; the record is then changed while the dialog is closed.
    run([] {});
    settings_.eq[45] = 123;  // the equalizer changed the curve meanwhile
    settings_.params[apMidiTempo].set(200);
    int32_t tempo = 0;
    run([&] {
        tempo = spin("SMidiTempo")->value();
        click("Button1");
    });
    // The second showing reads the tempo set after the first, and its OK does not overwrite the
    // change to the curve.
    EXPECT_EQ(tempo, 200);
    EXPECT_EQ(settings_.eq[45], 123);
}

TEST_F(SettingsDialogTest, TheChosenMethodsShowTheirPanelsAndEnableTheirPolyphony) {
    run([&] {
        group("SPitchMethod")->item(2)->click();
        // Pitch method item 2 shows only panel 3, which holds the FFT bass slider; items 1 and 0
        // show panels 2 and 1 in turn.
        EXPECT_TRUE(control<QWidget>("PDPanel3")->isVisible());
        EXPECT_TRUE(bar("SFFTBass")->isVisible());
        EXPECT_FALSE(control<QWidget>("PDPanel1")->isVisible());
        EXPECT_FALSE(control<QWidget>("PDPanel2")->isVisible());
        group("SPitchMethod")->item(1)->click();
        EXPECT_TRUE(control<QWidget>("PDPanel2")->isVisible());
        EXPECT_FALSE(control<QWidget>("PDPanel3")->isVisible());
        group("SPitchMethod")->item(0)->click();
        EXPECT_TRUE(control<QWidget>("PDPanel1")->isVisible());
        EXPECT_TRUE(box("SAdvSensATune")->isVisible());
        EXPECT_FALSE(control<QWidget>("PDPanel2")->isVisible());

        control<QTabWidget>("TabSettings")->setCurrentIndex(1);
        // Note method item 1 enables the local polyphony box and label and disables the peak ones;
        // item 0 does the reverse.
        group("SNoteMethod")->item(1)->click();
        EXPECT_TRUE(control<QGroupBox>("BoxLocal")->isEnabled());
        EXPECT_TRUE(control<QLabel>("LabelLocal")->isEnabled());
        EXPECT_FALSE(control<QGroupBox>("BoxPeak")->isEnabled());
        EXPECT_FALSE(control<QLabel>("LabelPeak")->isEnabled());
        group("SNoteMethod")->item(0)->click();
        EXPECT_TRUE(control<QGroupBox>("BoxPeak")->isEnabled());
        EXPECT_FALSE(control<QGroupBox>("BoxLocal")->isEnabled());
    });
}

TEST_F(SettingsDialogTest, MonophonicModeDisablesTheHarmonicFilterWhichKeepsAndStoresItsValue) {
    settings_.params[apAdvSensorsHarmFilter].set(1);
    settings_.params[apAdvSensorsMonophonic].set(1);
    EXPECT_EQ(run([&] {
                  // With monophonic on, the harmonic filter box is disabled but stays checked.
                  // Turning monophonic off and on again enables and then disables the box without
                  // changing its check.
                  EXPECT_FALSE(box("SAdvSensHarm")->isEnabled());
                  EXPECT_TRUE(box("SAdvSensHarm")->isChecked());
                  box("SAdvSensMono")->click();
                  EXPECT_TRUE(box("SAdvSensHarm")->isEnabled());
                  box("SAdvSensMono")->click();
                  EXPECT_FALSE(box("SAdvSensHarm")->isEnabled());
                  EXPECT_TRUE(box("SAdvSensHarm")->isChecked());
                  click("Button1");
              }),
              ui::mrOk);
    // OK stores the disabled box's value, 1.
    EXPECT_EQ(settings_.get(apAdvSensorsHarmFilter), 1);
    EXPECT_EQ(settings_.get(apAdvSensorsMonophonic), 1);
}

TEST_F(SettingsDialogTest, KeysAndMetresStoreTheirSignatureAndPower) {
    struct Case {
        const char* key;
        int32_t signature;
        const char* metre;
        int32_t power;
    };
    // Each round picks a key by its text and types a denominator. The key stores its signature,
    // and the metre stores its power of two: 8 is 2^3, 1 is 2^0, and 16 is 2^4.
    for (const Case& c : {Case{"C/Am", 0, "8", 3}, Case{"7 flats (Cb/Abm)", -7, "1", 0}, Case{"7 sharps  (C#/A#m)", 7, "16", 4}}) {
        run([&] {
            list("SMidiKey")->setCurrentIndex(list("SMidiKey")->findText(QString::fromLatin1(c.key)));
            list("SMidiMeterD")->setEditText(QString::fromLatin1(c.metre));
            click("Button1");
        });
        EXPECT_EQ(settings_.get(apMidiKey), c.signature) << c.key;
        EXPECT_EQ(settings_.get(apMidiMetreDen), c.power) << c.metre;
    }
}

TEST_F(SettingsDialogTest, WithAutoSavingOnOkWritesTheWholeRecordThatAReloadGivesBack) {
    options_.Block.AutoSaveSettings = 1;
    settings_ = unusualSettings();
    EXPECT_EQ(run([&] {
                  spin("SMidiTempo")->setText(QStringLiteral("77"));
                  click("Button1");
              }),
              ui::mrOk);
    const std::vector<uint8_t> stored = storedSettings();
    // The stored value is 312 bytes long and equals settings_.to_blob() exactly.
    EXPECT_EQ(stored.size(), 312u);
    const auto blob = settings_.to_blob();
    EXPECT_EQ(stored, std::vector<uint8_t>(blob.begin(), blob.end()));

    // A fresh TKuvoReg on the same file, with its product key set, must load the record back
    // whole; LoadAlgorithmSettings returns 1 here.
    TKuvoReg reloaded(reg_.StorePath());
    reloaded.SetProductKey();
    AlgorithmData read;
    EXPECT_EQ(LoadAlgorithmSettings(reloaded, read), 1);
    EXPECT_EQ(read.get(apMidiTempo), 77);
    EXPECT_TRUE(sameRecord(read, settings_));
}

TEST_F(SettingsDialogTest, WithAutoSavingOffOkWritesNothing) {
    options_.Block.AutoSaveSettings = 0;
    EXPECT_EQ(run([&] {
                  spin("SMidiTempo")->setText(QStringLiteral("77"));
                  click("Button1");
              }),
              ui::mrOk);
    EXPECT_EQ(settings_.get(apMidiTempo), 77);
    // OK still changes the record in memory, but the store gets no Settings value.
    EXPECT_TRUE(storedSettings().empty());
}

TEST_F(SettingsDialogTest, AStoreThatCannotBeWrittenIsToldAndTheSettingsAreStillTaken) {
    // A plain file stands where the store's folder should be, so writing the store fails.
    QFile blocker(folder_.path() + QStringLiteral("/not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TKuvoReg broken((folder_.path() + QStringLiteral("/not-a-folder/kuvo.reg")).toStdString());
    broken.SetProductKey();
    options_.Block.AutoSaveSettings = 1;
    // This dialog is made separately because the fixture's dialog is bound to the working store.
    TSettings dialog(SettingsDialogServices{settings_, options_, broken, {}});
    MessageLog log;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.findChild<ui::SpinEdit*>(QStringLiteral("SMidiTempo"))->setText(QStringLiteral("77"));
        // Button1Click is OK's handler, called directly. The dialog still ends with mrOk after the
        // write error is shown.
        dialog.Button1Click();
        if (dialog.isVisible()) dialog.reject();
    });
    EXPECT_EQ(dialog.showModal(), ui::mrOk);
    EXPECT_EQ(settings_.get(apMidiTempo), 77);
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].first, "Kuvo");
    // The failed write is reported under the caption Kuvo, yet the new tempo was still taken into
    // the record.
    EXPECT_EQ(log.shown[0].second, "Error writing to Program Registry");
}

TEST_F(SettingsDialogTest, HelpOpensTheDialogsContext) {
    run([&] { click("Help"); });
    // Help passes the dialog's own help context, 10640, to the callback.
    EXPECT_EQ(helpShown_, std::vector<int>{10640});
}
