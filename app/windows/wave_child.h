// The document window of an audio file: the audio as the engine's source
// (22050 samples per second, mono, 16 bits), a 5000-point picture of the
// whole waveform built once at opening under the progress window, a
// selection set by left and right clicks, a time ruler, and playback of the
// selection or of the whole file through the window's own wave player with a
// moving play line.
//
// Positions are samples at 22050 per second; the player is given
// milliseconds. The waveform is drawn from the points only, coalesced by the
// 20 ms timer; the selection and play lines are XOR lines over it. The open
// wave flags are set only once nothing in the opening can fail any more. An
// end notice acts only while the player stands stopped, so one still queued
// when a new playback starts leaves that playback alone; when the player's
// device failed for good it also shows what failed, once. The processing
// command borrows Audio and reads SelStart and SelEnd. GUI thread only,
// except the display build, which runs on the long operation's worker.
#pragma once

#include <QLabel>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/player/play_together.h"
#include "app/windows/shell_flags.h"
#include "app/ui/controls.h"
#include "app/ui/notices.h"
#include "app/windows/gen_mdi_child.h"
#include "app/windows/wave_box.h"
#include "app/windows/wave_drawing.h"
#include "devices/wave_player.h"
#include "engine/hfile.h"
#include "engine/hwav.h"

// Where a wave window's file comes from. A finished recording in a
// temporary file is the user's only copy of it: the window saves it (a copy
// under a name the host asks for) and asks before it closes, since the file
// goes with the window. Any other file, and a copy of a compressed file or
// a CD track, whose source stays on disk, closes without a question.
enum class WaveSource { File, Recording };

// What a wave window works with, handed in by the main window.
struct WaveChildServices {
    IWaveOutSystem& waveOut;      // where the window's player plays
    INotifyPost& notify;          // where the player posts its end of play
    ui::WindowRegistry& windows;  // where the window takes its notices
    ShellFlags& flags;            // WaveOpen and WaveWindow
};

class TWaveChild final : public TGenMDIChild {
public:
    static constexpr int32_t kPointCount = wave_drawing::kPointCount;
    static constexpr int32_t kRate = wave_drawing::kRate;
    static constexpr int32_t kShortestSamples = 200;
    // A click never brings the two ends of the selection closer than this.
    static constexpr int32_t kSelectionGuard = 500;
    static constexpr int kTimerMs = 20;
    // Timer ticks without a paint request before the waveform is redrawn.
    static constexpr int32_t kRedrawTicks = 6;

    // Opens the file. The window takes the file object only when the opening
    // succeeds; otherwise `file` is left with the caller and the failure
    // leaves as a text: "Error opening file", "This file type is not
    // supported", "Audio file is too short" (const char*), or the progress
    // run's or the player's device text (std::runtime_error).
    TWaveChild(TChildHost& host, const WaveChildServices& services, std::unique_ptr<hfile>& file,
               WaveSource source = WaveSource::File, QWidget* parent = nullptr);
    ~TWaveChild() override;

    // The buttons' commands; the main window's synchronous play uses
    // PlaySelection and PrepareSyncPlay too.
    void PlaySelection();
    void PlayAll();
    void PausePlaying();
    void StopPlaying();
    // Loads the selection and leaves it paused at its start with the device
    // open, without playing anything; false when it could not (its failure
    // has been shown).
    bool PrepareSyncPlay();
    // Its play is one side of a Synchronous Playback until the window plays
    // again: a lost device is told only when it is the first.
    void PlaysTogether(std::shared_ptr<PlayTogether> together) { together_ = std::move(together); }
    // 0: "Wave Mapper", i: device i - 1. Throws the player's text when the
    // device cannot be selected; nothing when it is already in use.
    void SetOutputDevice(int32_t index);

    // The timer's event: the deferred redraw and the play line.
    void Timer1Timer();
    void PaintBox1MouseDown(Qt::MouseButton button, int x);
    void Label1Click();
    void Label2Click();

    hwav Audio;
    int32_t SelStart = 0;
    int32_t SelEnd = 0;

    int32_t Length() const { return length_; }
    const int32_t (&Points() const)[kPointCount] { return points_; }
    int32_t PlayMark() const { return playMark_; }
    bool Playing() const { return playing_; }
    bool PausedNow() const { return paused_; }
    bool PlayAllMode() const { return playAll_; }
    NotifyWindow WindowId() const { return id_.id; }
    TWavePlayer& Player() { return player_; }
    const hfile* SourceFile() const { return sourceFile_.get(); }

    ui::SpeedButton* PlayAllButton() const { return playAllButton_; }
    ui::SpeedButton* PlayButton() const { return playButton_; }
    ui::SpeedButton* PauseButton() const { return pauseButton_; }
    ui::SpeedButton* StopButton() const { return stopButton_; }
    ui::SpeedButton* Label1() const { return label1_; }
    ui::SpeedButton* Label2() const { return label2_; }
    QLabel* Label3() const { return label3_; }
    WaveBox* PaintBox1() const { return paintBox_; }
    ui::PaintBox* TimeLine() const { return timeLine_; }
    const QTimer& Timer1() const { return timer1_; }

protected:
    // A temporary recording's bytes, copied whole.
    bool WriteDocument(const char* path) override;
    void onNotice(const PostedMessage& notice) override;
    void onClosing() override;
    bool onKeyPreview(QKeyEvent* key) override;

private:
    class OpeningTask;

    void buildControls();
    void OpenAudio();
    void BuildDisplay();
    void ShowSelection();
    void ShowPlayPos();
    void UpdateButtons();
    void PaintBox1Paint(ui::Canvas& canvas);
    void DrawWAV(ui::Canvas& canvas);
    void SyncLines(ui::Canvas& canvas);
    void StartPlayback(bool all);
    // The player opened on the file and set to the selection (or the whole
    // file), a paused playback of the same kind kept; false when the file
    // cannot be played (the player's error says why).
    bool LoadRange(bool all);
    // The player's last failure under "File Playback Error".
    void ShowPlaybackFailure();
    void ClearOpenFlags();

    ShellFlags& flags_;
    TWavePlayer player_;
    ui::WindowRegistration id_;  // left when the window goes, also when its constructor throws
    std::unique_ptr<hfile> sourceFile_;
    int32_t points_[kPointCount] = {};
    int32_t length_ = 0;
    std::atomic<int32_t> percent_{0};
    int32_t deviceIndex_ = -1;  // none selected yet

    bool playing_ = false;
    bool playAll_ = false;
    bool paused_ = false;
    bool playerOpen_ = false;
    std::shared_ptr<PlayTogether> together_;

    // The deferred redraw.
    bool paintPending_ = false;
    bool drawn_ = true;
    bool drawRequested_ = false;
    int32_t tickCount_ = 0;
    int32_t lastPaintTick_ = -11;
    QSize paintedSize_;
    qreal paintedRatio_ = 0;

    // What the lines should show, and what is on screen now (-1: none).
    int32_t playMark_ = -1;
    int32_t shownPlayMark_ = -1;
    int32_t drawnSelStart_ = 0;
    int32_t drawnSelEnd_ = -1;

    ui::SpeedButton* playAllButton_ = nullptr;
    ui::SpeedButton* playButton_ = nullptr;
    ui::SpeedButton* pauseButton_ = nullptr;
    ui::SpeedButton* stopButton_ = nullptr;
    ui::SpeedButton* label1_ = nullptr;
    ui::SpeedButton* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    WaveBox* paintBox_ = nullptr;
    ui::PaintBox* timeLine_ = nullptr;
    QTimer timer1_;
};
