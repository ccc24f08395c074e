// The document window of a MIDI image: an opened standard MIDI file or the
// MIDI result of a recognition run. It plays the image through the shared
// MIDI player, shows the play position in seconds and on a track bar the
// user can move it with, and saves the image as a MIDI file.
//
// The window owns its document from the start, so a refused opening leaves
// nothing behind. It learns the length of the music once, with a private
// sequencer. Only while it owns the shared player does it move, stop, pause
// or resume it; notices that arrive after the player went elsewhere, or
// after a new playback began, change nothing. A play that ended because
// its device failed is told once, in the device's words, with the window
// already stopped. Positions are milliseconds.
// Saving is staged: a failed write leaves any earlier file whole. GUI
// thread only.
#pragma once

#include <QLabel>
#include <QString>
#include <cstdint>
#include <memory>

#include "app/player/midi_player.h"
#include "app/player/play_together.h"
#include "app/windows/shell_flags.h"
#include "app/ui/controls.h"
#include "app/ui/notices.h"
#include "app/windows/gen_mdi_child.h"
#include "devices/win_midi.h"
#include "engine/hmid.h"

// What a MIDI window works with, handed in by the main window.
struct MidiChildServices {
    IMidiPlayer& midiOut;         // the player every MIDI window shares
    ui::WindowRegistry& windows;  // where the window takes its notices
    MidiServices sequencer;       // for the private sequencer that measures the length
    ShellFlags& flags;            // counts the open MIDI windows
};

class TMIDIChild final : public TGenMDIChild {
public:
    static constexpr uint32_t kShortestMs = 100;
    static constexpr uint32_t kStepMs = 50;  // one track-bar step

    // Opens a MIDI file; throws "Error reading MIDI file" or "MIDI file too
    // short".
    TMIDIChild(TChildHost& host, const MidiChildServices& services, const QString& fileName,
               QWidget* parent = nullptr);
    // A recognition result from the source named `sourceName` (bare name);
    // throws "MIDI file too short".
    TMIDIChild(TChildHost& host, const MidiChildServices& services, const QString& sourceName,
               std::unique_ptr<hmid> data, QWidget* parent = nullptr);
    ~TMIDIChild() override;

    // The buttons' commands, also used by the main window's synchronous play.
    void Play();
    void Pause();
    void Stop();
    // Leaves the window paused at 0 with the device open, ready to resume,
    // without sounding anything; false when it could not (its failure has
    // been shown).
    bool PrepareSyncPlay();
    // Its play is one side of a Synchronous Playback until the window plays
    // again: a lost device is told only when it is the first.
    void PlaysTogether(std::shared_ptr<PlayTogether> together) { together_ = std::move(together); }
    // How long after it is sent an event is heard on the player's device.
    uint32_t OutputLatencyMs() const { return midiOut_.OutputLatencyMs(); }

    hmid& Data() { return *data_; }
    NotifyWindow WindowId() const { return id_.id; }
    bool Playing() const { return playing_; }
    bool PausedNow() const { return paused_; }
    bool OwnsPlayer() const;
    uint32_t LengthMs() const { return length_; }
    uint32_t PositionMs() const { return position_; }
    QLabel* PosLabel() const { return posLabel_; }
    ui::TrackBar* TrackBar1() const { return trackBar_; }
    ui::SpeedButton* PlayButton() const { return playButton_; }
    ui::SpeedButton* PauseButton() const { return pauseButton_; }
    ui::SpeedButton* StopButton() const { return stopButton_; }

protected:
    bool WriteDocument(const char* path) override;
    void DocumentWritten(const QByteArray& fileName) override;
    void onNotice(const PostedMessage& notice) override;
    void onClosing() override;
    bool onKeyPreview(QKeyEvent* key) override;

private:
    void buildControls();
    void InitView();
    void SetPosition(uint32_t ms);
    void ShowPosition(uint32_t ms);
    void UpdateButtons();
    void TrackBar1Change();
    void PlayEnded();
    void PlayTakenAway();
    // Paused at the window's position with the device open, nothing sent.
    void Cue();
    void Uncount();

    IMidiPlayer& midiOut_;
    ShellFlags& flags_;
    std::unique_ptr<hmid> data_;
    TWinMidi sequencer_;
    ui::WindowRegistration id_;  // left when the window goes, also when its constructor throws
    uint32_t length_ = 0;
    uint32_t position_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    std::shared_ptr<PlayTogether> together_;
    bool counted_ = false;
    int tag_ = 0;  // 0 while the program itself moves the track bar

    QLabel* posLabel_ = nullptr;
    ui::TrackBar* trackBar_ = nullptr;
    ui::SpeedButton* playButton_ = nullptr;
    ui::SpeedButton* pauseButton_ = nullptr;
    ui::SpeedButton* stopButton_ = nullptr;
};
