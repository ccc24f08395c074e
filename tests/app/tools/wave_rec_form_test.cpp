// The recorder window over the virtual wave input: buffers of 100 ms are
// delivered by the test, so a recording's length is exact.
#include "app/tools/wave_rec_form.h"
#include "app/ui/dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "app/tools/level_bars.h"
#include "app/tools/wave_rec_plugin.h"
#include "audio/wave_reader.h"
#include "engine/hfile.h"
#include "platform/virtual/virtual_wave_in.h"
#include "support/doubles/failing_wave_devices.h"
#include "support/temp_dir.h"
#include "tests/app/ui/message_log.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Texts in failure messages as text.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// A ramp repeating every 100 frames, from -10000 up to 9800 in steps of 200, the same on every
// channel, so a recording is never silent.
int16_t Tone(uint64_t frame, uint16_t) { return static_cast<int16_t>(frame % 100 * 200 - 10000); }

class WaveRecFormTest : public ::testing::Test {
protected:
    // Temporary recordings go into the test's own folder. The US English locale fixes the counters
    // to forms such as 55,125. Combo index 1 with mono and 16 bits gives 22050 Hz frames of 2
    // bytes, so one 100 ms buffer is 2205 frames or 4410 bytes.
    WaveRecFormTest() : in_({"Mic"}) {
        set_temp_dir(hstring(dir_.path().string()));
        in_.SetSignal(Tone);
        form_ = std::make_unique<TWaveRecForm>(Services());
        form_->SetReadoutLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        form_->RateCombo->setCurrentIndex(1);
        form_->MonoRB->setChecked(true);
        form_->RB16->setChecked(true);
    }
    // The destructor body runs before the members are destroyed, so the form goes while the
    // temporary folder is still set, and only then is the setting cleared.
    ~WaveRecFormTest() override {
        form_.reset();
        set_temp_dir(hstring(""));
    }

    // Services wire the form to the virtual input. chosen_ is the file the chooser returns, and an
    // empty text means none was chosen. The opener returns false while none is set. The help
    // callback stores the context it receives.
    TWaveRecServices Services() { return Services(in_); }
    TWaveRecServices Services(IWaveInSystem& in) {
        return TWaveRecServices{in, [this] { return chosen_; },
                                [this](std::unique_ptr<hfile>& file) { return opener_ ? opener_(file) : false; },
                                [this](int context) { helpShown_ = context; }};
    }

    // Delivers `buffers` of 100 ms and waits until the recorder has taken
    // each one in (it hands every buffer back once it has written it).
    void Deliver(uint32_t buffers) {
        // No more buffers can be delivered than the recorder has queued. Each round therefore
        // waits until all kBufferCount buffers are queued, then delivers at most that many.
        while (buffers > 0) {
            const uint32_t now = std::min(buffers, TWaveRecorder::kBufferCount);
            ASSERT_TRUE(in_.WaitAdded(TWaveRecorder::kBufferCount, 5s));
            ASSERT_EQ(in_.Deliver(now), now);
            buffers -= now;
        }
        // Waits for every delivered buffer to come back, so the file and the counters include them
        // all before the test reads them. A failed ASSERT only returns from Deliver.
        ASSERT_TRUE(in_.WaitAdded(TWaveRecorder::kBufferCount, 5s));
    }
    // Shows the dialog and records `buffers` into a temporary file.
    std::string Record(uint32_t buffers) {
        // Showing starts the meter. Clicking Record while idle prepares a temporary file and
        // starts recording at once.
        form_->show();
        form_->RecordBtn->click();
        EXPECT_EQ(form_->Recorder().GetState(), TWaveFileRecorder::Recording);
        Deliver(buffers);
        // An empty path is returned when no file was prepared.
        return form_->RecordedFile() ? form_->RecordedFile()->path().to_ansi() : std::string();
    }
    bool Recording() { return form_->Recorder().GetState() == TWaveFileRecorder::Recording; }

    // Members are destroyed in reverse order, so form_ goes first, then the input systems, and the
    // temporary folder last.
    testsig::TempDir dir_;
    VirtualWaveInSystem in_;
    // The same input, whose devices a test can make fail for good.
    FailingWaveInSystem failing_{in_};
    // Collects each message box the form shows as a title and text pair, so tests can count and
    // read reports.
    MessageLog log_;
    QString chosen_;
    std::function<bool(std::unique_ptr<hfile>&)> opener_;
    int helpShown_ = 0;
    std::unique_ptr<TWaveRecForm> form_;
};

// Uses the failing wrapper so the devices can be made to stop working mid-recording. The rate is
// set again because a new form starts from its own defaults.
TEST_F(WaveRecFormTest, ADeviceLostDuringARecordingEndsItKeepsTheFileAndSaysWhatFailedOnce) {
    form_ = std::make_unique<TWaveRecForm>(Services(failing_));
    form_->SetReadoutLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    form_->RateCombo->setCurrentIndex(1);
    const std::string path = Record(5);
    form_->Timer1Timer();
    failing_.FailOpenDevices("Connection terminated");
    // The failure is seen by the recorder's device handling, not at once on this thread, so the
    // test polls for up to 5 s.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!form_->Recorder().DeviceFailure() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    // The report comes from the tick. The recorder is then idle, the meter is off and unchecked,
    // the bars are at 0 and no device is open. The time still reads 500 ms.
    form_->Timer1Timer();
    ASSERT_EQ(log_.shown.size(), 1u);
    EXPECT_EQ(log_.shown[0].first, QStringLiteral("Wave Recorder"));
    EXPECT_EQ(log_.shown[0].second, QStringLiteral("Connection terminated"));
    EXPECT_EQ(form_->Recorder().GetState(), TWaveFileRecorder::Idle);
    EXPECT_TRUE(form_->RecordBtn->isEnabled());
    EXPECT_TRUE(form_->PrepareBtn->isEnabled());
    EXPECT_FALSE(form_->StopBtn->isEnabled());
    EXPECT_FALSE(form_->MeterOn());
    EXPECT_FALSE(form_->MeterCBox->isChecked());
    EXPECT_EQ(form_->Levels->LeftPosition(), 0);
    EXPECT_EQ(form_->TimeL->text(), QStringLiteral("00:00:00.500"));
    EXPECT_EQ(in_.OpenDevices(), 0);
    TWaveReader reader;
    ASSERT_TRUE(reader.Identify(path.c_str())) << reader.ErrorText();
    // The file was finished properly: 5 buffers of 2205 frames.
    EXPECT_EQ(reader.Frames(), 5u * 2205);
    reader.Close();
    // A further tick must not report the same failure again.
    form_->Timer1Timer();
    EXPECT_EQ(log_.shown.size(), 1u);

    // The device back: Record works again.
    form_->RecordBtn->click();
    EXPECT_TRUE(Recording());
    Deliver(2);
    form_->StopBtn->click();
    EXPECT_EQ(form_->TimeL->text(), QStringLiteral("00:00:00.200"));
    EXPECT_EQ(log_.shown.size(), 1u);
}

// The flags equal the dialog border constant exactly, so no minimise or maximise box is added.
TEST_F(WaveRecFormTest, HasADialogBorderWithoutMinimiseOrMaximiseBox) {
    EXPECT_EQ(form_->windowFlags(), ui::kDialogBorder);
}

// 25 buffers are 2.5 s. At 22050 Hz mono that is 55125 samples and 110250 bytes, and the time
// stays the same after Stop.
TEST_F(WaveRecFormTest, TwoAndAHalfSecondsAt22050HzMonoReadAsTimeSamplesAndBytes) {
    Record(25);
    form_->Timer1Timer();
    EXPECT_EQ(form_->TimeL->text(), QStringLiteral("00:00:02.500"));
    form_->StopBtn->click();
    EXPECT_EQ(form_->TimeL->text(), QStringLiteral("00:00:02.500"));
    EXPECT_EQ(form_->SamplesL->text(), QStringLiteral("55,125"));
    EXPECT_EQ(form_->BytesL->text(), QStringLiteral("110,250"));
    EXPECT_TRUE(log_.shown.empty());
}

// The file lies in the temporary folder, is named w_Rec followed by digits and .wav, and is marked
// temporary.
TEST_F(WaveRecFormTest, RecordWhileIdlePreparesATemporaryFileAndStartsAtOnce) {
    const std::string path = Record(1);
    EXPECT_EQ(fs::path(path).parent_path(), dir_.path());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^w_Rec\\d+\\.wav$"))
                    .match(QString::fromStdString(fs::path(path).filename().string()))
                    .hasMatch())
        << path;
    EXPECT_TRUE(form_->RecordedFile()->is_temporary());
}

// The opener takes the file's ownership and returns true, so Done closes the dialog with mrIgnore.
// The file holds 55125 frames at 22050 Hz, one channel, 16 bits.
TEST_F(WaveRecFormTest, DoneGivesTheOpenerAWaveFileOfTheRecordedLength) {
    std::unique_ptr<hfile> taken;
    opener_ = [&](std::unique_ptr<hfile>& file) {
        taken = std::move(file);
        return true;
    };
    const std::string path = Record(25);
    form_->DoneBtn->click();
    EXPECT_EQ(form_->result(), ui::mrIgnore);
    EXPECT_FALSE(form_->isVisible());
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->path().to_ansi(), path);
    EXPECT_TRUE(taken->is_temporary());
    TWaveReader reader;
    ASSERT_TRUE(reader.Identify(path.c_str())) << reader.ErrorText();
    EXPECT_EQ(reader.Frames(), 55125u);
    EXPECT_EQ(reader.FileRate(), 22050u);
    EXPECT_EQ(reader.FileChannels(), 1u);
    EXPECT_EQ(reader.FileBits(), 16u);
    reader.Close();
    EXPECT_TRUE(log_.shown.empty());
    // The recording is the opener's now: showing the dialog again keeps it.
    form_->show();
    EXPECT_TRUE(fs::exists(path));
    // Once handed over, the form no longer holds the recording. The file exists until the opener's
    // hfile is destroyed, and destroying a temporary hfile deletes the file.
    EXPECT_EQ(form_->RecordedFile(), nullptr);
    taken.reset();
    EXPECT_FALSE(fs::exists(path));
}

// Cancel, Esc and the close box all end with mrCancel, hide the dialog, delete the temporary file
// and close the device, and the opener is never called.
TEST_F(WaveRecFormTest, EveryOtherEndDeletesTheTemporaryRecording) {
    const struct {
        const char* way;
        std::function<void(TWaveRecForm&)> end;
    } ways[] = {
        {"Cancel", [](TWaveRecForm& form) { form.CancelBtn->click(); }},
        {"Esc", [](TWaveRecForm& form) { QTest::keyClick(form.DoneBtn, Qt::Key_Escape); }},
        {"the close box", [](TWaveRecForm& form) { form.close(); }},
    };
    bool opened = false;
    opener_ = [&](std::unique_ptr<hfile>&) { return opened = true; };
    for (const auto& way : ways) {
        // Record shows the dialog again on each round.
        const std::string path = Record(3);
        ASSERT_TRUE(fs::exists(path));
        way.end(*form_);
        EXPECT_EQ(form_->result(), ui::mrCancel) << way.way;
        EXPECT_FALSE(form_->isVisible()) << way.way;
        EXPECT_FALSE(fs::exists(path)) << way.way;
        EXPECT_EQ(in_.OpenDevices(), 0) << way.way;
    }
    EXPECT_FALSE(opened);
    EXPECT_TRUE(log_.shown.empty());
}

// After Prepare, delivered buffers only feed the meter. Done with nothing recorded therefore
// counts as a cancel and deletes the prepared file.
TEST_F(WaveRecFormTest, DoneWithNothingRecordedClosesWithCancelAndDeletesTheFile) {
    form_->show();
    form_->PrepareBtn->click();
    ASSERT_EQ(form_->Recorder().GetState(), TWaveFileRecorder::Prepared);
    const std::string path = form_->RecordedFile()->path().to_ansi();
    Deliver(2);  // metered, not written
    form_->DoneBtn->click();
    EXPECT_EQ(form_->result(), ui::mrCancel);
    EXPECT_FALSE(fs::exists(path));
}

// Whether the opener returns false, throws a text or is missing, Done still closes with mrIgnore,
// keeps the file and shows where it is.
TEST_F(WaveRecFormTest, ARecordingTheOpenerDoesNotTakeIsKeptAndItsPathShown) {
    const struct {
        const char* why;
        std::function<bool(std::unique_ptr<hfile>&)> opener;
    } refusals[] = {
        {"refused", [](std::unique_ptr<hfile>&) { return false; }},
        {"failed", [](std::unique_ptr<hfile>&) -> bool { throw "File is too short"; }},
        {"no opener", nullptr},
    };
    for (const auto& refusal : refusals) {
        // The log is cleared on each round, so the last message belongs to this refusal.
        log_.shown.clear();
        opener_ = refusal.opener;
        const std::string path = Record(4);
        form_->DoneBtn->click();
        EXPECT_EQ(form_->result(), ui::mrIgnore) << refusal.why;
        ASSERT_TRUE(fs::exists(path)) << refusal.why;
        // A 46-byte header and 4 buffers of 4410 bytes.
        EXPECT_EQ(fs::file_size(path), 46u + 4 * 4410) << refusal.why;
        ASSERT_FALSE(log_.shown.empty()) << refusal.why;
        EXPECT_EQ(log_.shown.back().first, QStringLiteral("Wave Recorder"));
        // It lies where Remove All deletes every recording: the box says so,
        // and how to keep it.
        EXPECT_EQ(log_.shown.back().second,
                  QStringLiteral("The recording was not opened. It is kept in the temporary-files folder:\n") +
                      QString::fromStdString(path) +
                      QStringLiteral("\n\nRemove All in the General Options deletes it with the other temporary "
                                     "files. To keep it, copy it to a folder of your own, or clear \"Record to "
                                     "Temporary Files\" in the General Options: the recorder then asks for a file "
                                     "to record into."))
            << refusal.why;
        // The kept file must no longer be among the live temporary files.
        for (const hstring& live : live_temp_files()) EXPECT_NE(live.to_ansi(), path);
        // Neither the next showing nor the next recording takes it away.
        Record(1);
        // A later recording cancelled in the same dialog deletes only its own file.
        form_->CancelBtn->click();
        EXPECT_TRUE(fs::exists(path)) << refusal.why;
    }
}

// R sent to the focused Done button starts recording, and Shift+R pauses it back to Prepared. Two
// buffers give 8,820 bytes. The buffer delivered while paused is not written, so after one more
// recorded buffer the count is 3 * 4410 = 13,230.
TEST_F(WaveRecFormTest, TheRKeyTogglesRecordingAndPauseWhilePausedDoesNothing) {
    form_->show();
    QTest::keyClick(form_->DoneBtn, Qt::Key_R);
    EXPECT_TRUE(Recording());
    Deliver(2);
    QTest::keyClick(form_->DoneBtn, Qt::Key_R, Qt::ShiftModifier);
    EXPECT_EQ(form_->Recorder().GetState(), TWaveFileRecorder::Prepared);
    EXPECT_EQ(form_->BytesL->text(), QStringLiteral("8,820"));
    Deliver(1);
    // Pause while already paused leaves the recorder in Prepared.
    form_->PauseBtnClick();
    EXPECT_EQ(form_->Recorder().GetState(), TWaveFileRecorder::Prepared);
    QTest::keyClick(form_->DoneBtn, Qt::Key_R);
    EXPECT_TRUE(Recording());
    Deliver(1);
    form_->StopBtn->click();
    EXPECT_EQ(form_->BytesL->text(), QStringLiteral("13,230"));
}

// Letters stand for enabled buttons: P for Prepare, R for Record, S for Stop and A for Pause.
// formats counts the enabled format controls, either all 5 or none.
TEST_F(WaveRecFormTest, TheControlsFollowTheRecordersState) {
    form_->show();
    const auto formats = [&] {
        return form_->RateCombo->isEnabled() + form_->RB16->isEnabled() + form_->RB8->isEnabled() +
               form_->StereoRB->isEnabled() + form_->MonoRB->isEnabled();
    };
    const auto buttons = [&] {
        return std::string{form_->PrepareBtn->isEnabled() ? 'P' : '-', form_->RecordBtn->isEnabled() ? 'R' : '-',
                           form_->StopBtn->isEnabled() ? 'S' : '-', form_->PauseBtn->isEnabled() ? 'A' : '-'};
    };
    // Idle: only Prepare and Record are enabled. Prepared: Record and Stop. Recording: Stop and
    // Pause.
    EXPECT_EQ(buttons(), "PR--");
    EXPECT_EQ(formats(), 5);
    form_->PrepareBtn->click();
    EXPECT_EQ(buttons(), "-RS-");
    EXPECT_EQ(formats(), 0);
    form_->RecordBtn->click();
    EXPECT_EQ(buttons(), "--SA");
    EXPECT_EQ(formats(), 0);
    EXPECT_TRUE(form_->MeterCBox->isChecked());
    form_->StopBtn->click();
    EXPECT_EQ(buttons(), "PR--");
    EXPECT_EQ(formats(), 5);
}

// Showing the dialog opens one device for the meter. Format changes reach the recorder without
// opening a second device.
TEST_F(WaveRecFormTest, TheMeterRunsWhileTheDialogShowsAndRestartsWithANewFormat) {
    EXPECT_EQ(in_.OpenDevices(), 0);
    form_->show();
    EXPECT_EQ(in_.OpenDevices(), 1);
    EXPECT_TRUE(form_->MeterOn());
    EXPECT_TRUE(form_->MeterCBox->isChecked());
    form_->StereoRB->setChecked(true);
    EXPECT_EQ(form_->Recorder().Recorder().Channels(), 2u);
    form_->RB8->setChecked(true);
    EXPECT_EQ(form_->Recorder().Recorder().Bits(), 8u);
    form_->RateCombo->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // test emits it to apply the new rate.
    emit form_->RateCombo->activated(0);
    EXPECT_EQ(form_->Recorder().Recorder().Rate(), 11025u);
    EXPECT_EQ(in_.OpenDevices(), 1);
    // The Meter box switches the device off and on again.
    form_->MeterCBox->setChecked(false);
    // Unchecking Meter closes the device, and checking it opens the device again.
    EXPECT_EQ(in_.OpenDevices(), 0);
    EXPECT_FALSE(form_->MeterOn());
    form_->MeterCBox->setChecked(true);
    EXPECT_EQ(in_.OpenDevices(), 1);
    EXPECT_TRUE(log_.shown.empty());
}

// When starting the device goes wrong, the meter stays off and the box unchecked. Showing the
// dialog reports nothing, but the user's own click on Meter reports it once under Starting device.
TEST_F(WaveRecFormTest, AMeterThatWillNotStartIsReportedOnlyWhenTheUserAskedForIt) {
    in_.FailStarts(MMSYSERR_NOMEM);
    form_->show();
    EXPECT_FALSE(form_->MeterOn());
    EXPECT_FALSE(form_->MeterCBox->isChecked());
    EXPECT_TRUE(log_.shown.empty());
    form_->MeterCBox->setChecked(true);
    EXPECT_FALSE(form_->MeterCBox->isChecked());
    ASSERT_EQ(log_.shown.size(), 1u);
    EXPECT_EQ(log_.shown[0].first, QStringLiteral("Starting device"));
    EXPECT_FALSE(log_.shown[0].second.isEmpty());
}

// For each signal, shows the dialog in that format, meters three buffers and ticks once. Silence
// puts both bars at 0. A full-scale square puts them between 235 and 240. Mono shows the same
// level on both bars. Cancel closes the dialog before the next case.
TEST_F(WaveRecFormTest, SilenceShowsBothBarsAtTheBottomAndAFullScaleSquareAtTheTop) {
    const struct {
        const char* signal;
        VirtualWaveSignal samples;
        bool stereo;
        int lowest;
        int highest;
    } cases[] = {
        {"silence, mono", [](uint64_t, uint16_t) -> int16_t { return 0; }, false, 0, 0},
        {"silence, stereo", [](uint64_t, uint16_t) -> int16_t { return 0; }, true, 0, 0},
        {"full-scale square, mono", [](uint64_t f, uint16_t) -> int16_t { return f % 20 < 10 ? 32767 : -32767; },
         false, 235, 240},
    };
    for (const auto& c : cases) {
        in_.SetSignal(c.samples);
        (c.stereo ? form_->StereoRB : form_->MonoRB)->setChecked(true);
        form_->show();
        Deliver(3);
        form_->Timer1Timer();
        EXPECT_GE(form_->Levels->LeftPosition(), c.lowest) << c.signal;
        EXPECT_LE(form_->Levels->LeftPosition(), c.highest) << c.signal;
        EXPECT_EQ(form_->Levels->RightPosition(), form_->Levels->LeftPosition()) << c.signal;
        form_->CancelBtn->click();
    }
}

// Channel 0 carries a full-scale square and channel 1 is silent, so the left bar rises above 200
// and the right one stays at 0.
TEST_F(WaveRecFormTest, WithTheRightChannelSilentOnlyTheLeftBarRises) {
    in_.SetSignal([](uint64_t f, uint16_t channel) -> int16_t { return channel == 0 && f % 20 < 10 ? 32767 : 0; });
    form_->StereoRB->setChecked(true);
    form_->show();
    Deliver(3);
    form_->Timer1Timer();
    EXPECT_GT(form_->Levels->LeftPosition(), 200);
    EXPECT_EQ(form_->Levels->RightPosition(), 0);
}

TEST_F(WaveRecFormTest, AChosenFileRecordsThereAndStaysWithACompleteHeaderOnCancel) {
    form_->RecordToTemp = 0;
    form_->show();
    // With RecordToTemp at 0 and no file chosen, Record does nothing: no file and still idle.
    chosen_.clear();
    form_->RecordBtn->click();
    EXPECT_EQ(form_->Recorder().GetState(), TWaveFileRecorder::Idle);
    EXPECT_EQ(form_->RecordedFile(), nullptr);
    chosen_ = QString::fromStdString(dir_.file("take.wav"));
    form_->RecordBtn->click();
    ASSERT_TRUE(Recording());
    // A chosen file is not temporary. Cancel keeps it with 2 * 2205 frames readable.
    EXPECT_FALSE(form_->RecordedFile()->is_temporary());
    Deliver(2);
    form_->CancelBtn->click();
    TWaveReader reader;
    ASSERT_TRUE(reader.Identify(dir_.file("take.wav").c_str())) << reader.ErrorText();
    EXPECT_EQ(reader.Frames(), 2u * 2205);
}

// A file the user chose is theirs: Remove All never touches it, and the box
// only says where it is.
TEST_F(WaveRecFormTest, ARecordingIntoAChosenFileTheOpenerDoesNotTakeIsToldWhereItIs) {
    // The opener refuses, so Done closes with mrIgnore. The message gives only the chosen path,
    // and the file stays.
    form_->RecordToTemp = 0;
    chosen_ = QString::fromStdString(dir_.file("take.wav"));
    opener_ = [](std::unique_ptr<hfile>&) { return false; };
    Record(2);
    form_->DoneBtn->click();
    EXPECT_EQ(form_->result(), ui::mrIgnore);
    ASSERT_EQ(log_.shown.size(), 1u);
    EXPECT_EQ(log_.shown[0].first, QStringLiteral("Wave Recorder"));
    EXPECT_EQ(log_.shown[0].second, QStringLiteral("The recording was not opened. It is kept in\n") + chosen_);
    EXPECT_TRUE(fs::exists(dir_.file("take.wav")));
}

TEST_F(WaveRecFormTest, APrepareThatFailsShowsItsTextAndLeavesTheRecorderIdle) {
    // A temporary folder that does not exist makes Record's prepare step report Can not create
    // temporary file under Prepare recording and leave the recorder idle.
    set_temp_dir(hstring(dir_.file("no/such/folder")));
    form_->show();
    form_->RecordBtn->click();
    EXPECT_EQ(form_->Recorder().GetState(), TWaveFileRecorder::Idle);
    ASSERT_EQ(log_.shown.size(), 1u);
    EXPECT_EQ(log_.shown[0].first, QStringLiteral("Prepare recording"));
    EXPECT_EQ(log_.shown[0].second, QStringLiteral("Can not create temporary file"));
}

// The Help button passes the dialog's context number to the help callback.
TEST_F(WaveRecFormTest, TheHelpButtonOpensTheRecordersContext) {
    form_->show();
    form_->HelpBtn->click();
    EXPECT_EQ(helpShown_, 10674);
}

// The list has the mapper first, then each input device by name.
TEST_F(WaveRecFormTest, TheDeviceListStartsWithTheMapper) {
    EXPECT_EQ(form_->RecordDeviceNames(), (QStringList{QStringLiteral("Wave Mapper"), QStringLiteral("Mic")}));
}

// With the mapper at 0 and Mic at 1, a stored index of 1 is used as it is. 2 and -1 fall back to
// 0, which is written back into the state and selected in the recorder. Cancel is clicked from
// within ShowModal's loop, and ShowModal returns mrCancel.
TEST_F(WaveRecFormTest, AStoredDeviceBeyondTheListSelectsTheMapperAndIsStoredSo) {
    auto& plugin = dynamic_cast<TWaveRecPlugin&>(GetWaveRecPlugin());
    plugin.AttachForm(form_.get());
    Data2& data = plugin.StateData();
    const Data2 saved = data;
    const struct {
        int32_t stored;
        int32_t used;
    } cases[] = {{1, 1}, {2, 0}, {-1, 0}, {0, 0}};
    for (const auto& c : cases) {
        data.DeviceIndex = c.stored;
        QTimer::singleShot(0, form_.get(), [&] { form_->CancelBtn->click(); });
        EXPECT_EQ(plugin.ShowModal(), ui::mrCancel);
        EXPECT_EQ(data.DeviceIndex, c.used) << c.stored;
        EXPECT_EQ(form_->Recorder().GetSelectedDevice(), uint32_t(c.used)) << c.stored;
    }
    data = saved;
    plugin.AttachForm(nullptr);
    EXPECT_TRUE(log_.shown.empty());
}

}  // namespace

// Its frame centred over the main window's frame, at every showing.
TEST_F(WaveRecFormTest, ShowsCentredOverItsMainWindowEveryTime) {
    // Each showing must put the dialog's frame centre within one pixel of the main window's frame
    // centre, including the second showing after reject.
    QWidget main;
    main.setGeometry(60, 40, 900, 700);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    TWaveRecForm form(Services(), &main);
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        const QPoint offset = form.frameGeometry().center() - main.frameGeometry().center();
        EXPECT_LE(std::abs(offset.x()), 1) << offset.x();
        EXPECT_LE(std::abs(offset.y()), 1) << offset.y();
        form.reject();
    }
}
