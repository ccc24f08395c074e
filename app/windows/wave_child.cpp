#include "app/windows/wave_child.h"

#include <QKeyEvent>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "app/ui/file_name_bytes.h"
#include "app/ui/fit_path.h"
#include "app/player/midi_player.h"
#include "app/store/gen_data.h"
#include "app/tasks/run_long_task.h"
#include "app/ui/guard.h"
#include "app/ui/hints.h"
#include "app/windows/read_out_row.h"

namespace {

constexpr int kWaveHelpContext = 10650;
// The whole window, frame and caption included: so it fits the main
// window's workspace at its first size, the time ruler's numbers too.
constexpr int kWidth = 640;
constexpr int kHeight = 408;
constexpr int kTimeLineHeight = 32;
// However the windows are arranged, the waveform stays large enough to
// see and to click a selection into.
constexpr QSize kLeastWaveform(160, 64);

// A temporary recording asks before it goes, whatever the options say.
const TDocumentSaving kRecordingSaving{".wav", "Error writing WAV file", "WAV write failed.", nullptr,
                                       "\n\nThe recording is a temporary file: No deletes it."};

const TDocumentSaving* savingOf(WaveSource source, const std::unique_ptr<hfile>& file) {
    return source == WaveSource::Recording && file && file->is_temporary() ? &kRecordingSaving : nullptr;
}

// The bytes of the file `from` into the new file `to`; false on any failed
// read or write.
bool copyFile(const char* from, const char* to) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(from, "rb"), &std::fclose);
    if (!in) return false;
    std::FILE* out = std::fopen(to, "wb");
    if (!out) return false;
    char buffer[1 << 16];
    bool copied = true;
    for (size_t read = 0; copied && (read = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;)
        copied = std::fwrite(buffer, 1, read, out) == read;
    copied = copied && std::ferror(in.get()) == 0;
    return std::fclose(out) == 0 && copied;
}

const char* const kPlaybackCaption = "File Playback Error";
const char* const kPlaybackUnknown = "Unknown Error";

// Milliseconds for the player, from samples.
uint32_t SamplesToMs(int64_t samples) {
    return static_cast<uint32_t>(samples * 1000 / TWaveChild::kRate);
}

ui::SpeedButton* readOut(ReadOutRow* row, const char* name, const char* hint, QRect place) {
    auto* button = new ui::SpeedButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromLatin1(hint));
    button->setStatusTip(QString::fromLatin1(hint));
    button->setAutoRaise(true);
    row->add(button, place);
    return button;
}

}  // namespace

// The display build as a long operation: the window's points, its percent as
// the gauge.
class TWaveChild::OpeningTask final : public TLongTask {
public:
    explicit OpeningTask(TWaveChild& window) : window_(window) {}
    void Execute() override { window_.BuildDisplay(); }
    int32_t GetPosition() override { return window_.percent_.load(); }
    bool HasProgress() override { return true; }

private:
    TWaveChild& window_;
};

TWaveChild::TWaveChild(TChildHost& host, const WaveChildServices& services, std::unique_ptr<hfile>& file,
                       WaveSource source, QWidget* parent)
    : TGenMDIChild(host, ckWave, savingOf(source, file), parent),
      flags_(services.flags),
      player_(services.waveOut, services.notify),
      id_(services.windows, this) {
    // Nothing enters the recent files until the file has opened.
    Saved = 0;
    if (!file) throw "Error opening file";
    NameOpenedFile(FileNameFromBytes(file->path().c_str()));
    buildControls();
    OpenAudio();
    Saved = file->is_temporary() ? 0 : 1;
    sourceFile_ = std::move(file);
}

TWaveChild::~TWaveChild() {
    timer1_.stop();
    // The player goes before the file it reads, which may be a temporary
    // file deleted with its object.
    player_.Close();
    Audio.close();
    sourceFile_.reset();
    ClearOpenFlags();
}

void TWaveChild::buildControls() {
    setDefaultCloseAction(ui::CloseAction::Free);
    setHelpContext(kWaveHelpContext);
    setKeyPreview(true);
    // None of the window's controls takes the focus, so the window takes it
    // itself: the key preview sees only keys that reach the window.
    setFocusPolicy(Qt::StrongFocus);
    resize(kWidth, kHeight);
    setWindowTitle(QStringLiteral("Wave"));

    auto* toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    playAllButton_ = PlayerButton(toolBar, "PlayAllButton", "Play All", PlayerGlyph::PlayAll, [this] { PlayAll(); });
    playButton_ = PlayerButton(toolBar, "PlayButton", "Play Selected", PlayerGlyph::Play, [this] { PlaySelection(); });
    pauseButton_ = PlayerButton(toolBar, "PauseButton", "Pause", PlayerGlyph::Pause, [this] { PausePlaying(); });
    stopButton_ = PlayerButton(toolBar, "StopButton", "Stop", PlayerGlyph::Stop, [this] { StopPlaying(); });
    LineUp(toolBar, {playAllButton_, playButton_, pauseButton_, stopButton_});

    auto* panel1 = new ReadOutRow(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFixedHeight(33);
    label1_ = readOut(panel1, "Label1", "Select from Start", QRect(17, 2, 167, 30));
    label2_ = readOut(panel1, "Label2", "Select up to End", QRect(212, 2, 166, 30));
    label1_->onClick = [this] { Label1Click(); };
    label2_->onClick = [this] { Label2Click(); };
    label3_ = new QLabel;
    label3_->setObjectName(QStringLiteral("Label3"));
    panel1->add(label3_, QRect(393, 7, 217, 20));

    auto* panel2 = new QWidget(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setAutoFillBackground(true);
    QPalette white = panel2->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel2->setPalette(white);
    paintBox_ = new WaveBox(panel2);
    paintBox_->setObjectName(QStringLiteral("PaintBox1"));
    paintBox_->setPalette(white);
    paintBox_->setMinimumSize(kLeastWaveform);
    const QString boxHint = QStringLiteral("LeftMouseButton - Start of selection ,\nRightMouseButton - End of selection");
    paintBox_->setToolTip(boxHint);
    paintBox_->setStatusTip(boxHint);
    paintBox_->onPaint = [this](ui::Canvas& canvas) { PaintBox1Paint(canvas); };
    paintBox_->onMouseDown = [this](Qt::MouseButton button, int x) { PaintBox1MouseDown(button, x); };
    auto* panel2Layout = new QVBoxLayout(panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    panel2Layout->addWidget(paintBox_);

    timeLine_ = new ui::PaintBox(this);
    timeLine_->setObjectName(QStringLiteral("TimeLine"));
    timeLine_->setFixedHeight(kTimeLineHeight);
    timeLine_->onPaint = [this](ui::Canvas& canvas) {
        wave_drawing::DrawTimeLine(canvas, paintBox_->width(), paintBox_->height(), length_);
    };

    StackRows({toolBar, panel1, panel2, timeLine_}, panel2);

    timer1_.setInterval(kTimerMs);
    QObject::connect(&timer1_, &QTimer::timeout, this, [this] { ui::guarded([this] { Timer1Timer(); }); });
}

void TWaveChild::OpenAudio() {
    ShowDisplayName();
    // The window has no place in the workspace yet: the host shows the
    // texts of the opening. However the opening ends, the status line is
    // the hint line again.
    struct HintLineBack {
        TChildHost& host;
        ~HintLineBack() { host.ShowHint(ui::hintUnderPointer()); }
    } hintLineBack{Host()};
    Host().ShowHint(QStringLiteral("Opening File ..."));
    const int32_t opened = Audio.open(FileNameBytes(FileName).constData());
    if (opened == 1 || opened == 2) throw "Error opening file";
    if (opened >= 3) throw "This file type is not supported";
    length_ = Audio.total();
    SelStart = 0;
    SelEnd = length_ - 1;
    if (length_ < kShortestSamples) throw "Audio file is too short";

    Host().ShowHint(QStringLiteral("Preparing Display ..."));
    for (int32_t& point : points_) point = 0x8000;
    percent_ = 0;
    OpeningTask task(*this);
    try {
        RunLongTask(task, QStringLiteral("Preparing Display..."), FitPathToWidth(ShownFileName(FileName), 50));
    } catch (const std::runtime_error&) {
        // A cancelled build keeps what it drew; the rest stays on the centre line.
        if (!task.canceled.load()) throw;
    }

    paintPending_ = false;
    tickCount_ = 0;
    lastPaintTick_ = -11;
    drawn_ = true;
    drawnSelEnd_ = -1;
    shownPlayMark_ = -1;
    playing_ = playAll_ = paused_ = playerOpen_ = false;
    player_.SetNotify(id_.id, WM_PLAYEND);
    SetOutputDevice(GetGenData().Block.WaveDevice);
    UpdateButtons();
    ShowSelection();
    timer1_.start();
    // Only now can nothing fail: the main window never takes a window for
    // open that was not made.
    flags_.WaveOpen = 1;
    flags_.WaveWindow = this;
}

void TWaveChild::BuildDisplay() {
    for (int32_t i = 0; i < kPointCount; ++i) {
        const auto index = static_cast<int32_t>(std::trunc(static_cast<double>(i) * length_ * 0.0002));
        points_[i] = Audio.sample(index) + 0x8000;
        percent_ = i * 100 / kPointCount;
        LongTaskCheckCancel();
    }
}

void TWaveChild::SetOutputDevice(int32_t index) {
    if (index == deviceIndex_) return;
    if (index < 0 || !player_.SelectDevice(static_cast<uint32_t>(index))) {
        const char* text = index < 0 ? nullptr : player_.GetErrorText();
        throw std::runtime_error(text ? text : "Invalid device index.");
    }
    deviceIndex_ = index;
}

void TWaveChild::ShowSelection() {
    label1_->setText(QStringLiteral("Start: ") + wave_drawing::Seconds(SelStart) + QStringLiteral(" s."));
    label2_->setText(QStringLiteral("End: ") + wave_drawing::Seconds(SelEnd) + QStringLiteral(" s."));
    label3_->setText(QStringLiteral("Length: ") + wave_drawing::Seconds(int64_t{SelEnd} - SelStart) +
                     QStringLiteral(" s."));
    paintBox_->update();
}

void TWaveChild::ShowPlayPos() {
    if (shownPlayMark_ != playMark_) paintBox_->update();
}

void TWaveChild::PaintBox1Paint(ui::Canvas& canvas) {
    const QSize size(canvas.width(), canvas.height());
    if (size != paintedSize_ || canvas.devicePixelRatio() != paintedRatio_) {
        // A new picture is blank: nothing of the old lines is on it, and the
        // waveform comes back after the timer's pause. A move to a screen of
        // another scale makes a new picture too.
        paintedSize_ = size;
        paintedRatio_ = canvas.devicePixelRatio();
        paintPending_ = true;
        drawnSelEnd_ = -1;
        shownPlayMark_ = -1;
        return;
    }
    if (drawRequested_) {
        drawRequested_ = false;
        DrawWAV(canvas);
    }
    if (drawn_) SyncLines(canvas);
}

void TWaveChild::DrawWAV(ui::Canvas& canvas) {
    wave_drawing::DrawWaveform(canvas, points_);
    drawnSelEnd_ = -1;
    shownPlayMark_ = -1;
}

void TWaveChild::SyncLines(ui::Canvas& canvas) {
    if (drawnSelEnd_ != SelEnd || drawnSelStart_ != SelStart) {
        if (drawnSelEnd_ != -1) {
            wave_drawing::XorLine(canvas, wave_drawing::kSelectionColour, drawnSelStart_, length_);
            wave_drawing::XorLine(canvas, wave_drawing::kSelectionColour, drawnSelEnd_, length_);
        }
        wave_drawing::XorLine(canvas, wave_drawing::kSelectionColour, SelStart, length_);
        wave_drawing::XorLine(canvas, wave_drawing::kSelectionColour, SelEnd, length_);
        drawnSelStart_ = SelStart;
        drawnSelEnd_ = SelEnd;
    }
    if (shownPlayMark_ != playMark_) {
        if (shownPlayMark_ != -1) wave_drawing::XorLine(canvas, wave_drawing::kPlayLineColour, shownPlayMark_, length_);
        if (playMark_ != -1) wave_drawing::XorLine(canvas, wave_drawing::kPlayLineColour, playMark_, length_);
        shownPlayMark_ = playMark_;
    }
}

void TWaveChild::Timer1Timer() {
    ++tickCount_;
    if (paintPending_) {
        paintPending_ = false;
        drawn_ = false;
        lastPaintTick_ = tickCount_;
    }
    if (!drawn_ && tickCount_ - lastPaintTick_ > kRedrawTicks) {
        drawRequested_ = true;
        drawn_ = true;
        paintBox_->update();
    }
    if (playing_) {
        const double mark = std::trunc(player_.GetPosition() * 22.05);
        playMark_ = static_cast<int32_t>(std::min<double>(mark, length_));
        ShowPlayPos();
    } else if (shownPlayMark_ != -1 || playMark_ != -1) {
        playMark_ = -1;
        ShowPlayPos();
    }
}

void TWaveChild::PaintBox1MouseDown(Qt::MouseButton button, int x) {
    const double sample = wave_drawing::ColumnSample(x, paintBox_->width(), length_);
    if (button == Qt::LeftButton) {
        if (sample < static_cast<double>(SelEnd) - kSelectionGuard) SelStart = static_cast<int32_t>(std::trunc(sample));
    } else if (button == Qt::RightButton) {
        if (sample > static_cast<double>(SelStart) + kSelectionGuard) SelEnd = static_cast<int32_t>(std::trunc(sample));
    }
    ShowSelection();
}

void TWaveChild::Label1Click() {
    SelStart = 0;
    ShowSelection();
}

void TWaveChild::Label2Click() {
    SelEnd = length_ - 1;
    ShowSelection();
}

void TWaveChild::UpdateButtons() {
    playButton_->setEnabled(!(playing_ && !playAll_ && !paused_));
    playAllButton_->setEnabled(!(playing_ && playAll_ && !paused_));
    stopButton_->setEnabled(playing_ || paused_);
    pauseButton_->setEnabled(playing_ && !paused_);
}

bool TWaveChild::LoadRange(bool all) {
    if (!playerOpen_) {
        // The file read, also when a saved recording's window shows the
        // name it was saved under.
        if (!player_.Open(sourceFile_->path().c_str())) return false;
        playerOpen_ = true;
    }
    // A paused playback of the same kind resumes; anything else starts over.
    const bool sameKindPaused = paused_ && playAll_ == all;
    if (!sameKindPaused) {
        player_.Stop(true);
        // A player that has played its range out keeps where it ended
        // as its position through a stop, so a stop before its end
        // notice is read would leave the next playback starting there.
        player_.SetPosition(0);
    }
    const int64_t first = all ? 0 : SelStart;
    const int64_t last = all ? length_ : SelEnd;
    player_.SetRangeStart(SamplesToMs(first));
    player_.SetRangeEnd(SamplesToMs(last));
    return true;
}

void TWaveChild::ShowPlaybackFailure() {
    const char* failure = player_.GetErrorText();
    ui::showMessage(QString::fromLatin1(kPlaybackCaption),
                    failure ? QString::fromLocal8Bit(failure) : QString::fromLatin1(kPlaybackUnknown));
}

void TWaveChild::StartPlayback(bool all) {
    together_.reset();
    if (LoadRange(all) && player_.Play()) {
        playing_ = true;
        playAll_ = all;
        paused_ = false;
        UpdateButtons();
        return;
    }
    ShowPlaybackFailure();
}

void TWaveChild::PlaySelection() {
    if (!playButton_->isEnabled()) return;
    StartPlayback(false);
}

void TWaveChild::PlayAll() {
    if (!playAllButton_->isEnabled()) return;
    StartPlayback(true);
}

void TWaveChild::StopPlaying() {
    if (!stopButton_->isEnabled()) return;
    player_.Stop(true);
    playing_ = false;
    paused_ = false;
    UpdateButtons();
}

void TWaveChild::PausePlaying() {
    if (!pauseButton_->isEnabled()) return;
    player_.Pause();
    paused_ = true;
    UpdateButtons();
}

bool TWaveChild::PrepareSyncPlay() {
    StopPlaying();
    together_.reset();
    // A pause from stopped opens the device and plays nothing yet.
    if (LoadRange(false) && player_.Pause()) {
        playing_ = true;
        playAll_ = false;
        paused_ = true;
        UpdateButtons();
        return true;
    }
    ShowPlaybackFailure();
    return false;
}

bool TWaveChild::onKeyPreview(QKeyEvent* key) {
    if (key->text() != QStringLiteral(" ")) return false;
    // Through the buttons, so a disabled one does nothing.
    if (!playing_)
        playButton_->click();
    else if (!paused_)
        pauseButton_->click();
    else if (playAll_)
        playAllButton_->click();
    else
        playButton_->click();
    return true;
}

bool TWaveChild::WriteDocument(const char* path) { return copyFile(sourceFile_->path().c_str(), path); }

void TWaveChild::onNotice(const PostedMessage& notice) {
    if (notice.message != WM_PLAYEND) return;
    // An end posted before a new playback began belongs to the one before:
    // the player that runs or waits paused again is left alone.
    const TWavePlayer::State state = player_.GetState();
    if (state == TWavePlayer::Playing || state == TWavePlayer::Paused) return;
    playing_ = false;
    paused_ = false;
    player_.SetPosition(0);
    UpdateButtons();
    // A device lost for good ended it: said once, with the window stopped;
    // in a Synchronous Playback only when the MIDI has not said it already.
    const std::shared_ptr<PlayTogether> together = std::move(together_);
    if (!player_.EndedByFailure() || (together && !together->WaveLost())) return;
    ShowPlaybackFailure();
}

void TWaveChild::onClosing() {
    timer1_.stop();
    player_.Close();
    playing_ = paused_ = playerOpen_ = false;
    ClearOpenFlags();
}

void TWaveChild::ClearOpenFlags() {
    if (flags_.WaveWindow != this) return;
    flags_.WaveOpen = 0;
    flags_.WaveWindow = nullptr;
}
