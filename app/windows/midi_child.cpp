#include "app/windows/midi_child.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/ui/file_name_bytes.h"
#include "app/ui/guard.h"

namespace {

constexpr int kMidiHelpContext = 10660;
constexpr int kClientWidth = 450;
constexpr int kClientHeight = 104;
constexpr int kButtonSize = 35;          // the height of the player bar
constexpr uint32_t kLongSongMs = 40000;  // from here on a tick mark every 200 steps

const char* const kPlayCaption = "Error Playing MIDI";
const char* const kPlayUnknown = "Unknown Error Playng MIDI";

const TDocumentSaving kMidiSaving{".mid", "Error writing MIDI file", "MIDI write failed.", &wGenDataBlock::AskSaveMidi};

}  // namespace

TMIDIChild::TMIDIChild(TChildHost& host, const MidiChildServices& services, const QString& fileName,
                       QWidget* parent)
    : TGenMDIChild(host, ckMIDI, &kMidiSaving, parent),
      midiOut_(services.midiOut),
      flags_(services.flags),
      data_(std::make_unique<hmid>()),
      sequencer_(services.sequencer),
      id_(services.windows, this) {
    NameOpenedFile(fileName);
    if (data_->read(FileNameBytes(fileName).constData()) != 0) throw "Error reading MIDI file";
    buildControls();
    InitView();
    Saved = 1;
}

TMIDIChild::TMIDIChild(TChildHost& host, const MidiChildServices& services, const QString& sourceName,
                       std::unique_ptr<hmid> data, QWidget* parent)
    : TGenMDIChild(host, ckMIDI, &kMidiSaving, parent),
      midiOut_(services.midiOut),
      flags_(services.flags),
      data_(std::move(data)),
      sequencer_(services.sequencer),
      id_(services.windows, this) {
    NameResult(sourceName);
    buildControls();
    InitView();
}

TMIDIChild::~TMIDIChild() {
    // A window that goes without closing (its parent went) lets the player go too.
    midiOut_.Release(id_.id, false);
    Uncount();
}

void TMIDIChild::buildControls() {
    setDefaultCloseAction(ui::CloseAction::Free);
    setHelpContext(kMidiHelpContext);
    setKeyPreview(true);
    setFixedSize(kClientWidth, kClientHeight);

    auto* toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    playButton_ = PlayerButton(toolBar, "PlayButton", "Play", PlayerGlyph::Play, [this] { Play(); });
    pauseButton_ = PlayerButton(toolBar, "PauseButton", "Pause", PlayerGlyph::Pause, [this] { Pause(); });
    stopButton_ = PlayerButton(toolBar, "StopButton", "Stop", PlayerGlyph::Stop, [this] { Stop(); });
    auto* spacer = new ui::SpeedButton(toolBar);
    spacer->setObjectName(QStringLiteral("SpeedButton1"));
    spacer->setEnabled(false);
    spacer->setFixedSize(25, kButtonSize);
    posLabel_ = new QLabel(toolBar);
    posLabel_->setObjectName(QStringLiteral("PosLabel"));
    posLabel_->setFixedSize(92, kButtonSize);
    posLabel_->setAlignment(Qt::AlignCenter);
    posLabel_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    LineUp(toolBar, {playButton_, pauseButton_, stopButton_, spacer, posLabel_});

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    trackBar_ = new ui::TrackBar(Qt::Horizontal, panel);
    trackBar_->setObjectName(QStringLiteral("TrackBar1"));
    trackBar_->setFixedSize(kClientWidth - 2, 53);
    trackBar_->setSingleStep(20);
    trackBar_->setPageStep(200);
    trackBar_->setTickPosition(QSlider::TicksBelow);
    trackBar_->onChange = [this] { TrackBar1Change(); };
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(1, 0, 1, 0);
    panelLayout->addWidget(trackBar_);

    StackRows({toolBar, panel}, panel);
}

void TMIDIChild::InitView() {
    ShowDisplayName();
    playing_ = false;
    paused_ = false;
    try {
        hmb& image = data_->image();
        // A sequencer that refuses the image reports the length 0.
        sequencer_.Open(image.buf(), static_cast<uint32_t>(image.size()));
        length_ = sequencer_.GetLengthMs();
        sequencer_.Close();
    } catch (...) {
        ui::showMessage(QStringLiteral("Warning"), QStringLiteral("Can not determine MIDI file length"));
        trackBar_->setEnabled(false);
        length_ = kShortestMs;
    }
    if (length_ < kShortestMs) throw "MIDI file too short";
    tag_ = 1;
    trackBar_->setMaximum(static_cast<int>(length_ / kStepMs));
    trackBar_->setTickInterval(length_ >= kLongSongMs ? 200 : 20);
    SetPosition(0);
    UpdateButtons();
    position_ = 0;
    ++flags_.MidiWindowCount;
    counted_ = true;
}

bool TMIDIChild::OwnsPlayer() const { return midiOut_.Owner() == id_.id; }

void TMIDIChild::ShowPosition(uint32_t ms) {
    tag_ = 0;
    trackBar_->setValue(static_cast<int>(ms / kStepMs));
    tag_ = 1;
    posLabel_->setText(QString::asprintf("%0.2lf", ms * 0.001));
}

void TMIDIChild::SetPosition(uint32_t ms) {
    position_ = ms;
    ShowPosition(ms);
    // Only the owner moves the shared player.
    midiOut_.Seek(id_.id, ms);
}

void TMIDIChild::UpdateButtons() {
    playButton_->setEnabled(!playing_);
    stopButton_->setEnabled(playing_ || paused_);
    pauseButton_->setEnabled(playing_);
}

void TMIDIChild::Play() {
    if (!playButton_->isEnabled()) return;
    together_.reset();
    // Playback starts at the window's position (chosen on the track bar while
    // stopped or paused, also before the first playback): the player is put
    // there before it starts, so nothing sounds from anywhere else.
    ui::guarded(
        QString::fromLatin1(kPlayCaption),
        [this] {
            if (OwnsPlayer()) {
                midiOut_.Seek(id_.id, position_);
                if (!midiOut_.Resume(id_.id)) throw midiOut_.GetErrorText();
            } else {
                midiOut_.Play(id_.id, data_->image(), position_);
            }
            playing_ = true;
            ShowPosition(position_);
            paused_ = false;
            UpdateButtons();
        },
        kPlayUnknown);
}

void TMIDIChild::Pause() {
    if (!pauseButton_->isEnabled()) return;
    midiOut_.Pause(id_.id);
    playing_ = false;
    paused_ = true;
    UpdateButtons();
}

void TMIDIChild::Stop() {
    if (!stopButton_->isEnabled()) return;
    playing_ = false;
    paused_ = false;
    SetPosition(0);
    midiOut_.Stop(id_.id);
    UpdateButtons();
}

bool TMIDIChild::PrepareSyncPlay() {
    if (playing_) Pause();
    if (!paused_) Cue();
    if (paused_) SetPosition(0);
    return paused_;
}

void TMIDIChild::Cue() {
    together_.reset();
    ui::guarded(
        QString::fromLatin1(kPlayCaption),
        [this] {
            if (OwnsPlayer()) {
                midiOut_.Seek(id_.id, position_);
                if (!midiOut_.Pause(id_.id)) throw midiOut_.GetErrorText();
            } else {
                midiOut_.Cue(id_.id, data_->image(), position_);
            }
            playing_ = false;
            paused_ = true;
            UpdateButtons();
        },
        kPlayUnknown);
}

void TMIDIChild::TrackBar1Change() {
    if (tag_ == 0) return;
    // The product first, in 64 bits: a share of the maximum taken first
    // can fall a millisecond short of a whole position.
    SetPosition(static_cast<uint32_t>(int64_t{length_} * trackBar_->value() / trackBar_->maximum()));
}

bool TMIDIChild::onKeyPreview(QKeyEvent* key) {
    if (key->text() != QStringLiteral(" ")) return false;
    if (paused_ || !playing_) {
        playButton_->click();
    } else {
        pauseButton_->click();
    }
    return true;
}

void TMIDIChild::onNotice(const PostedMessage& notice) {
    switch (notice.message) {
        case WM_PLAYTICK:
            // A tick still on its way after the player went elsewhere shows
            // another window's position: only the owner reads it.
            if (!OwnsPlayer()) return;
            position_ = midiOut_.GetPosition();
            ShowPosition(position_);
            return;
        case WM_PLAYEND:
            PlayEnded();
            return;
        case WM_PLAYSTOPPED:
            PlayTakenAway();
            return;
        default:
            return;
    }
}

void TMIDIChild::PlayEnded() {
    // An end posted before this window started to play again belongs to the
    // playback that went before.
    if (OwnsPlayer() && midiOut_.GetState() == TWinMidi::Playing) return;
    const std::string failure = midiOut_.TakeEndFailure(id_.id);
    playing_ = false;
    SetPosition(0);
    paused_ = false;
    midiOut_.Unregister(id_.id);
    UpdateButtons();
    // A device that failed during play: said once, with the window already
    // stopped, so the next Play starts afresh; in a Synchronous Playback only
    // when the wave has not said it already.
    const std::shared_ptr<PlayTogether> together = std::move(together_);
    if (failure.empty() || (together && !together->MidiLost())) return;
    ui::showMessage(QString::fromLatin1(kPlayCaption), QString::fromLocal8Bit(failure.c_str()));
}

void TMIDIChild::PlayTakenAway() {
    // Taken away and taken back before the notice came: the window plays on.
    if (OwnsPlayer()) return;
    playing_ = false;
    paused_ = false;
    midiOut_.Unregister(id_.id);
    UpdateButtons();
}

bool TMIDIChild::WriteDocument(const char* path) { return data_->save(path) == 0; }

void TMIDIChild::DocumentWritten(const QByteArray& fileName) {
    // The document names the file it went to, not the staging copy.
    data_->set_file_name(fileName.constData());
}

void TMIDIChild::onClosing() {
    // Playing, paused or stopped: a window that goes lets the player go.
    midiOut_.Release(id_.id, false);
    Uncount();
}

void TMIDIChild::Uncount() {
    if (!counted_) return;
    counted_ = false;
    --flags_.MidiWindowCount;
}
