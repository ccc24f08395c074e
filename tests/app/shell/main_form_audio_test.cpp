// The main window with recordings: a melody recognised by Go ! against what
// tarnel writes for it, compressed audio and CD tracks opened through
// temporary WAV files, and temporary recordings asked about before any step
// deletes them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>

#include "../ui/message_log.h"
#include "app/shell/file_system_questions.h"
#include "app/shell/program_folders.h"
#include "app/tasks/expansion/wave_expansion_task.h"
#include "app/tasks/long_operation_form.h"
#include "app/ui/file_name_bytes.h"
#include "app/ui/fit_path.h"
#include "app/ui/mdi_area.h"
#include "app/windows/gs_child.h"
#include "app/windows/midi_child.h"
#include "held_reader.h"
#include "main_form_fixture.h"
#include "question_answerer.h"
#include "support/cd_image.h"
#include "support/encoder_tools.h"
#include "support/melody.h"
#include "support/midi_notes.h"

namespace {

// Writes the bytes to the file under its locally encoded name. A failure to open or write is not
// reported, so callers learn of it only through later reads.
void writeBytes(const QString& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads the whole file. A missing or unreadable file yields an empty vector, which the tests take
// as there being no such file.
std::vector<uint8_t> readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

// The "w_" files of the temporary folder.
QStringList temporaryWaves() {
    // Only files matching w_*.wav are counted. These are the copies that expansions and recordings
    // leave in the program's temporary folder.
    QDir folder(QFile::decodeName(TempDirFor(QString()).toLocal8Bit()));
    return folder.entryList({QStringLiteral("w_*.wav")}, QDir::Files);
}

// An MP3 of a tone, mono at 16000 Hz, made with lame.
QString mp3File(const QTemporaryDir& files, const QString& name, double seconds) {
    // The raw PCM goes beside the MP3 and stays in the test's folder.
    const QString raw = files.filePath(name + ".raw");
    const QString mp3 = files.filePath(name);
    writeBytes(raw, testsig::le16_bytes(testsig::stereo_tone(seconds, 16000, 1)));
    // -r makes lame read headerless PCM, so the rate, width, sign and byte order must all be given
    // to match what le16_bytes wrote.
    EXPECT_TRUE(testsig::run_quietly("lame --quiet -f -r -s 16 --bitwidth 16 --signed --little-endian -m m '" +
                                     raw.toStdString() + "' '" + mp3.toStdString() + "'"));
    return mp3;
}

class MainFormAudioTest : public MainFormTest {
protected:
    // The MDI subwindow holding the wave child is closed. Deferred deletes are then delivered so
    // the child is really destroyed before the test looks at the temporary folder.
    void closeWaveWindow() {
        ASSERT_NE(GetShellFlags().WaveWindow, nullptr);
        GetShellFlags().WaveWindow->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A finished recording in a temporary file, as the recorder hands it
    // over after Done, opened in the wave window; its path.
    QString openTemporaryRecording() {
        // The unique_ptr is handed to OpenRecording by reference. When the form accepts it, the
        // form takes ownership and the pointer is left null.
        std::unique_ptr<hfile> file = make_temp_file(hstring("w_Rec"), hstring("wav"));
        const QString path = FileNameFromBytes(file->path().c_str());
        EXPECT_TRUE(testsig::write_wave_file(file->path().c_str(), testsig::sine(440.0, 0.5), 22050, 1));
        EXPECT_TRUE(form->OpenRecording(file));
        return path;
    }
    // The question before a temporary recording's window closes.
    static QString recordingQuestion(const QString& path) {
        // Built with the same path fitting the form uses. A long temporary path is therefore cut
        // from its start to kShownNameWidth and still compares equal.
        return QStringLiteral("Save ") + FitPathKeepingItsEnd(path, kShownNameWidth) +
               QStringLiteral(" ?\n\nThe recording is a temporary file: No deletes it.");
    }
    // Per-test folder for sources, tool output and saved files. It is removed together with the
    // fixture.
    QTemporaryDir files;
};

TEST_F(MainFormAudioTest, GoOnAMelodyOpensGSThenMIDIAndBothSaveAsTheFilesTarnelWrites) {
    const QString wav = files.filePath("song.wav");
    ASSERT_TRUE(testsig::write_wave_file(QFile::encodeName(wav).toStdString(),
                                         testsig::render_notes(testsig::sample_tune(), 4.5, 22050), 22050, 1));
    // tarnel with its own default settings, as kuvo starts without a store.
    QProcess tarnel;
    tarnel.setWorkingDirectory(files.path());
    // tarnel is run in the files folder with the w command, so song.mid and song.gs land beside
    // song.wav. The two-minute wait bounds a tool that hangs.
    tarnel.start(QStringLiteral(TARNEL_PROGRAM), {QStringLiteral("w"), QStringLiteral("song.wav")});
    ASSERT_TRUE(tarnel.waitForFinished(120000));
    ASSERT_EQ(tarnel.exitCode(), 0) << tarnel.readAllStandardOutput().toStdString();
    const QString tarnelMidi = files.filePath("song.mid");
    // Renaming tarnel's outputs keeps kuvo's saves from overwriting them and leaves both sets to
    // compare.
    ASSERT_TRUE(QFile::rename(tarnelMidi, files.filePath("tarnel.mid")));
    ASSERT_TRUE(QFile::rename(files.filePath("song.gs"), files.filePath("tarnel.gs")));

    MessageLog messages;
    form->OpenFileByName(wav);
    ASSERT_NE(GetShellFlags().WaveWindow, nullptr);
    form->UpdateMenuItems();
    // Menu states are refreshed first, so the Go item reflects the wave window that has just
    // opened.
    form->Item("Go1")->trigger();
    // Any message box shown during recognition fails the test, reporting its caption and text.
    for (const auto& shown : messages.shown)
        ADD_FAILURE() << shown.first.toStdString() << ": " << shown.second.toStdString();

    // The results open GS first, then MIDI, after the wave window.
    const QList<QMdiSubWindow*> windows = form->Workspace()->subWindowList(QMdiArea::CreationOrder);
    // In creation order, index 0 is the wave window, followed by GS and then MIDI.
    ASSERT_EQ(windows.size(), 3);
    auto* gs = dynamic_cast<TGSChild*>(windows[1]->widget());
    ASSERT_NE(gs, nullptr);
    auto* midi = dynamic_cast<TMIDIChild*>(windows[2]->widget());
    ASSERT_NE(midi, nullptr);
    EXPECT_TRUE(midi->windowTitle().startsWith("Unsaved \"")) << midi->windowTitle().toStdString();

    const QString saved = files.filePath("kuvo.mid");
    // The fixture's dialog callback pops the front of chosenNames, so Save As returns this path.
    // An empty queue would mean a cancelled dialog.
    chosenNames.push_back(saved);
    ASSERT_TRUE(form->SaveChildAs(*midi));
    const std::vector<testsig::MidiNote> notes = testsig::midi_notes(saved.toStdString());
    const std::vector<testsig::MidiNote> expected = testsig::midi_notes(files.filePath("tarnel.mid").toStdString());
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(notes.size(), expected.size());
    // Notes are compared one by one before the bytes, so a mismatch reports which note differs.
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].key, expected[i].key) << i;
        EXPECT_DOUBLE_EQ(notes[i].seconds, expected[i].seconds) << i;
    }
    EXPECT_EQ(readBytes(saved), readBytes(files.filePath("tarnel.mid")));

    const QString savedGs = files.filePath("kuvo.gs");
    chosenNames.push_back(savedGs);
    ASSERT_TRUE(form->SaveChildAs(*gs));
    EXPECT_EQ(readBytes(savedGs), readBytes(files.filePath("tarnel.gs")));
}

TEST_F(MainFormAudioTest, InTheWaveWindowSpaceReachesItAndItsHintsReachTheStatusLine) {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The pointer beyond the screen, on no window.
    QCursor::setPos(3000, 3000);
    form->OpenFileByName(toneFile(files, "tone.wav"));
    TWaveChild* wave = GetShellFlags().WaveWindow;
    ASSERT_NE(wave, nullptr);
    // The display is ready: the status line is the hint line again.
    EXPECT_EQ(form->StatusText().toStdString(), "");

    // The enter event on the drawing area is what brings the selection hint; the point lies inside
    // the widget's top-left corner.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(wave->PaintBox1(), &enter);
    EXPECT_EQ(form->StatusText(), "LeftMouseButton - Start of selection , RightMouseButton - End of selection");

    // The progress window has come and gone: the main window is the
    // active one again, as the window manager makes it.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The key goes where the user's key goes: to the widget with the focus.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // The first Space starts playback and the second pauses it. The second press looks up the
    // focus widget again in case focus moved.
    QTest::keyClick(focused, Qt::Key_Space);
    EXPECT_TRUE(wave->Playing());
    EXPECT_FALSE(wave->PausedNow());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(wave->PausedNow());
    // Playback is stopped before the fixture tears the form down.
    wave->StopButton()->click();
}

TEST_F(MainFormAudioTest, AnMp3OpensThroughOneTemporaryWavThatGoesWithItsWindow) {
    if (!testsig::have_tool("lame")) GTEST_SKIP() << "lame is not installed";
    const QString mp3 = mp3File(files, "tone.mp3", 2.0);
    MessageLog messages;
    form->OpenFileByName(mp3);
    EXPECT_TRUE(messages.shown.empty());
    const TWaveChild* wave = GetShellFlags().WaveWindow;
    ASSERT_NE(wave, nullptr);
    // The window reads, plays and is captioned with the copy; the source
    // is the file remembered.
    ASSERT_EQ(temporaryWaves().size(), 1);
    EXPECT_TRUE(temporaryWaves()[0].startsWith("w_tone")) << temporaryWaves()[0].toStdString();
    EXPECT_EQ(QFileInfo(wave->windowTitle()).fileName(), temporaryWaves()[0]);
    // Two seconds at the window's rate, with a tenth of a second of tolerance either way.
    EXPECT_NEAR(wave->Length(), 2 * TWaveChild::kRate, TWaveChild::kRate / 10);
    // A positive peak shows that the copy holds the tone rather than silence.
    EXPECT_GT(*std::max_element(std::begin(wave->Points()), std::end(wave->Points())), 0);
    // The recent list remembers the MP3, not its temporary copy.
    EXPECT_EQ(form->RecentFiles().value(0).toStdString(), mp3.toStdString());
    closeWaveWindow();
    EXPECT_TRUE(temporaryWaves().isEmpty());
}

TEST_F(MainFormAudioTest, ACancelledExpansionOpensTheShorterFile) {
    if (!testsig::have_tool("lame")) GTEST_SKIP() << "lame is not installed";
    // Several of the expansion's chunks; the cancel comes while the first
    // is read, so the copy stops after it.
    const double seconds = 60.0;
    const QString mp3 = mp3File(files, "long.mp3", seconds);
    ReadGate gate;
    // The form's reader factory takes nextReader for this one expansion; later expansions get the
    // plain reader again.
    nextReader = std::make_unique<HeldReader>(gate);
    QString caption;
    // Queued on the event loop, so it runs inside OpenFileByName while the progress dialog is the
    // modal widget.
    QTimer::singleShot(0, form.get(), [&] {
        // The destructor releases the gate even when the ASSERT below returns early. The worker
        // therefore never stays blocked in pass and hangs the test.
        struct Release {
            ReadGate& gate;
            ~Release() { gate.release(); }
        } release{gate};
        auto* progress = dynamic_cast<TiLongOperationForm*>(QApplication::activeModalWidget());
        ASSERT_NE(progress, nullptr);
        caption = progress->windowTitle();
        // Cancel is clicked only once the worker is inside its first read, so the outcome does not
        // depend on timing.
        gate.waitUntilReading();
        QTest::mouseClick(progress->CancelBtn, Qt::LeftButton);
    });
    form->OpenFileByName(mp3);
    EXPECT_EQ(caption.toStdString(), "Expanding Source Data...");
    const TWaveChild* wave = GetShellFlags().WaveWindow;
    ASSERT_NE(wave, nullptr);
    // One chunk of the 16000 Hz source, at the window's rate.
    const double copied = double{TWaveExpansionTask::kChunkFrames} / 16000 * TWaveChild::kRate;
    EXPECT_NEAR(wave->Length(), copied, TWaveChild::kRate / 10);
    // A cancelled expansion still leaves its single temporary copy, which goes with the window.
    EXPECT_EQ(temporaryWaves().size(), 1);
    closeWaveWindow();
    EXPECT_TRUE(temporaryWaves().isEmpty());
}

TEST_F(MainFormAudioTest, ACdTrackOpensThroughATemporaryWavFromTheImageDrive) {
    // Two tracks of 3 and 2 seconds (75 frames a second); the second is opened.
    const testsig::Samples stereo = testsig::stereo_tone(5.0, 44100, 2);
    // Tracks start at CD frames 0 and 225 and the disc ends at 375. Track 2 therefore spans 150
    // frames, which is 2 seconds at 75 a second.
    testsig::ScopedImageDrive drive(testsig::cd_image({0, 225}, 375), testsig::cd_frames(stereo));
    const QString track = files.filePath("Track02.cda");
    writeBytes(track, testsig::cda_track_file(2));
    MessageLog messages;
    form->OpenFileByName(track);
    for (const auto& shown : messages.shown)
        ADD_FAILURE() << shown.first.toStdString() << ": " << shown.second.toStdString();
    const TWaveChild* wave = GetShellFlags().WaveWindow;
    ASSERT_NE(wave, nullptr);
    // Exact equality: the two seconds of track 2 must become exactly 2 × kRate window frames.
    EXPECT_EQ(wave->Length(), 2 * TWaveChild::kRate);
    ASSERT_EQ(temporaryWaves().size(), 1);
    EXPECT_EQ(QFileInfo(wave->windowTitle()).fileName(), temporaryWaves()[0]);
    // The recent list keeps the .cda file, not the temporary WAV.
    EXPECT_EQ(form->RecentFiles().value(0).toStdString(), track.toStdString());
    closeWaveWindow();
    EXPECT_TRUE(temporaryWaves().isEmpty());
}

TEST_F(MainFormAudioTest, ARecordingOpensUnlessTheReloadQuestionOrTheFileRefusesItAndARefusedOneStaysTheCallers) {
    form->show();
    form->OpenFileByName(toneFile(files, "first.wav"));
    const QString recorded = toneFile(files, "w_Rec1.wav");
    auto recording = std::make_unique<hfile>(hstring(QFile::encodeName(recorded).constData()));
    // The fixture's reload callback counts the question and returns this answer.
    reloadAnswer = ui::mrCancel;  // "No"
    EXPECT_FALSE(form->OpenRecording(recording));
    // A refused recording is left with the caller: the pointer is still set.
    EXPECT_NE(recording, nullptr);
    reloadAnswer = ui::mrOk;
    EXPECT_TRUE(form->OpenRecording(recording));
    // Accepted: ownership has moved into the form and the caller's pointer is null.
    EXPECT_EQ(recording, nullptr);
    EXPECT_EQ(waveCaption().toStdString(), recorded.toStdString());
    // The window opens at its own size, frame included, not shrunk to its
    // controls.
    QCoreApplication::processEvents();
    const QSize size = GetShellFlags().WaveWindow->parentWidget()->size();
    EXPECT_EQ(size, QSize(640, 408)) << size.width() << "x" << size.height();

    closeWaveWindow();
    const QString tooShort = files.filePath("w_Rec2.wav");
    // 199 frames of silence, which the form rejects with the too-short message.
    ASSERT_TRUE(
        testsig::write_wave_file(QFile::encodeName(tooShort).toStdString(), testsig::Samples(199, 0), 22050, 1));
    auto shortRecording = std::make_unique<hfile>(hstring(QFile::encodeName(tooShort).constData()));
    MessageLog messages;
    EXPECT_FALSE(form->OpenRecording(shortRecording));
    EXPECT_NE(shortRecording, nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].second.toStdString(), "Audio file is too short");
}

TEST_F(MainFormAudioTest, AllToHalfThenGoRecognisesWithEveryCoefficientAtHalfAndTheStoreKeepsIt) {
    // Restores the default algorithm settings at scope exit, even after a failed assertion, so the
    // halved curve does not reach later tests.
    struct SettingsBack {
        ~SettingsBack() { GetAlgorithmData() = AlgorithmData(); }
    } settingsBack;
    const QString wav = files.filePath("song.wav");
    ASSERT_TRUE(testsig::write_wave_file(QFile::encodeName(wav).toStdString(),
                                         testsig::render_notes(testsig::sample_tune(), 4.5, 22050), 22050, 1));
    // With AutoSaveSettings set, closing the form writes the settings to the store, which the
    // second half reads back.
    GetGenData().Block.AutoSaveSettings = 1;
    form->show();
    form->Button("EquaBtn")->click();
    ASSERT_TRUE(equalizer->isVisible());
    QTest::mouseClick(equalizer->findChild<QPushButton*>(QStringLiteral("AllToHalf")), Qt::LeftButton);
    form->OpenFileByName(wav);
    form->UpdateMenuItems();
    MessageLog messages;
    form->Item("Go1")->trigger();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(form->Workspace()->subWindowList().size(), 3);
    std::vector<int32_t> curve(eq_band_count);
    GetAlgorithmData().get_eq(curve.data());
    // AllToHalf sets every band to 500.
    EXPECT_EQ(curve, std::vector<int32_t>(eq_band_count, 500));

    // The store keeps the curve for the next start.
    GetGenData().Block.AskSaveMidi = GetGenData().Block.AskSaveGs = 0;
    ASSERT_TRUE(form->close());
    form.reset();
    // Globals go back to their defaults before the new form, so the curve can only come back from
    // the store.
    GetAlgorithmData() = AlgorithmData();
    GetGenData() = wGenData();
    makeForm();
    GetAlgorithmData().get_eq(curve.data());
    EXPECT_EQ(curve, std::vector<int32_t>(eq_band_count, 500));
}

}  // namespace

// Every step that takes a temporary recording's window away asks first,
// whatever the options say of MIDI and GS windows: Cancel keeps the window
// and its file, and the step where it can; No lets the step delete it.
TEST_F(MainFormAudioTest, EveryStepThatWouldDeleteATemporaryRecordingAsksFirst) {
    const QString other = toneFile(files, "other.wav");
    std::unique_ptr<hfile> nextRecording;
    // Each entry is a named action that would take the recording's window away; SCOPED_TRACE uses
    // the name to label failures.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"File > Close", [&] { form->Item("FileCloseItem")->trigger(); }},
        {"the window's close box",
         [&] {
             if (TWaveChild* wave = GetShellFlags().WaveWindow) wave->parentWidget()->close();
         }},
        {"File > Exit", [&] { form->Item("FileExitItem")->trigger(); }},
        {"File > Open of another wave",
         [&] {
             // The open dialog will return other.wav.
             chosenNames.push_back(other);
             form->Item("FileOpenItem")->trigger();
         }},
        {"File > Reopen of another wave",
         [&] {
             // other.wav was put on the recent list for this form, so the first Reopen entry is
             // the other wave.
             ASSERT_FALSE(form->ReopenMenu()->actions().isEmpty());
             form->ReopenMenu()->actions().front()->trigger();
         }},
        {"another recording",
         [&] {
             // The new recording's owner lives outside the lambda, so one kept out by the Cancel
             // stays alive until the end of the round.
             nextRecording = make_temp_file(hstring("w_Rec"), hstring("wav"));
             ASSERT_TRUE(testsig::write_wave_file(nextRecording->path().c_str(), testsig::sine(440.0, 0.5), 22050, 1));
             form->OpenRecording(nextRecording);
         }},
    };
    reloadAnswer = ui::mrOk;
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        // Each step gets a fresh form, because Exit or a No answer may have closed or emptied the
        // previous one.
        makeForm();
        GetGenData().Block.AskSaveMidi = 0;
        GetGenData().Block.AskSaveGs = 0;
        form->show();
        form->AddToRecentFiles(other);
        const QString recording = openTemporaryRecording();
        // Cancel comes first, then No on the same window. Cancel must leave both the window and
        // the file, so the No round still has a recording to delete.
        for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::No}) {
            QuestionAnswerer answers({answer});
            step();
            // Deferred deletes are flushed so a closed window is really gone before the checks.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(answers.questions.size(), 1);
            // Without exactly one question, the No round would start from the wrong state, so this
            // step is abandoned.
            if (answers.questions.size() != 1) break;
            EXPECT_EQ(answers.captions[0], "Unsaved File");
            EXPECT_EQ(answers.questions[0], recordingQuestion(recording));
            EXPECT_EQ(NamesAnything(recording), answer == QMessageBox::Cancel);
            EXPECT_EQ(waveCaption() == recording, answer == QMessageBox::Cancel);
        }
        // A recording kept out by the Cancel stays its caller's.
        nextRecording.reset();
    }
}

TEST_F(MainFormAudioTest, YesToTheQuestionSavesTheRecordingWithTheRecordersDialogThenTheStepGoesOn) {
    form->show();
    const QString recording = openTemporaryRecording();
    const std::vector<uint8_t> recorded = readBytes(recording);
    ASSERT_FALSE(recorded.empty());
    // The dialog returns take without an extension; the saved file is expected as take.wav.
    chosenNames.push_back(files.filePath("take"));
    QuestionAnswerer answers({QMessageBox::Yes});
    EXPECT_TRUE(form->close());
    ASSERT_EQ(answers.questions.size(), 1);
    // The fixture records each dialog request, so its caption, filter and suggested name can be
    // checked.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, "Save As");
    EXPECT_EQ(dialogs[0].filter, "PCM Wave Files (*.wav *.WAV)");
    EXPECT_EQ(dialogs[0].fileName, QFileInfo(recording).fileName());
    const QString kept = files.filePath("take.wav");
    EXPECT_EQ(readBytes(kept), recorded);
    // After saving, the temporary file is gone and the recent list starts with the kept name.
    EXPECT_FALSE(NamesAnything(recording));
    EXPECT_EQ(form->RecentFiles().value(0).toStdString(), kept.toStdString());
}

// Save as is there for a temporary recording too; once saved, the window is
// the saved file's and closes without a question.
TEST_F(MainFormAudioTest, SaveAsSavesATemporaryRecordingWhichThenClosesWithoutAQuestion) {
    form->show();
    form->OpenFileByName(toneFile(files, "plain.wav"));
    form->UpdateMenuItems();
    // Save is disabled for a plain wave file and enabled once a temporary recording is open.
    EXPECT_FALSE(form->Item("Save1")->isEnabled());
    // The recording replaces the open plain.wav, so the reload question is answered Ok.
    reloadAnswer = ui::mrOk;
    const QString recording = openTemporaryRecording();
    form->UpdateMenuItems();
    EXPECT_TRUE(form->Item("Save1")->isEnabled());
    const QString kept = files.filePath("take.wav");
    chosenNames.push_back(kept);
    form->Item("Save1")->trigger();
    EXPECT_EQ(waveCaption(), kept);
    EXPECT_EQ(GetShellFlags().WaveWindow->windowTitle(), kept);
    EXPECT_EQ(readBytes(kept), readBytes(recording));
    // Still the recording it read: it plays as before.
    GetShellFlags().WaveWindow->PlayButton()->click();
    EXPECT_TRUE(GetShellFlags().WaveWindow->Playing());
    GetShellFlags().WaveWindow->StopButton()->click();
    // No QuestionAnswerer is installed for this close. The checks below then find the window gone
    // and the temporary file deleted, while the saved copy remains.
    form->Item("FileCloseItem")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GetShellFlags().WaveWindow, nullptr);
    EXPECT_FALSE(NamesAnything(recording));
    EXPECT_FALSE(readBytes(kept).empty());
}
