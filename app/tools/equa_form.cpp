/*
 * Builds the equalizer window: a read-out bar, the stretched curve picture the user draws on, a
 * piano strip that selects a band, a scale, and buttons that set every band at once. Values holds
 * one coefficient per band. Each change redraws that band's column into the curve and small
 * pictures, and then Publish repaints the curve and copies the small picture to the label given by
 * SetSmallPicture. A 100 ms timer only counts ticks, which the mouse handlers use to tell a fast
 * drag from separate moves.
 */
#include "app/tools/equa_form.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "app/tools/equa_curve.h"
#include "app/tools/equa_scale.h"
#include "app/tools/mouse_picture.h"
#include "app/tools/piano_keys.h"

namespace {

constexpr int kClientWidth = 672;
constexpr int kClientHeight = 455;
// With the 100 ms timer, moves at most about 200 ms apart are joined by a line.
constexpr int kTicksOfAJoinedMove = 2;
constexpr int kPressTicks = 100;  // a press is never joined to the move before it

QFrame* Panel(QWidget* parent, const QRect& place) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(place);
    return panel;
}

QFont ReadoutFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

// The value of a row of the curve shown `height` pixels high: 1000 at the
// top, 0 at the bottom, in steps of 10.
int32_t ValueAtRow(int y, int height) { return (100 - y * 101 / height) * 10; }

}  // namespace

TEquaForm::TEquaForm(QWidget* parent, ui::HelpOpener help)
    : ui::Dialog(parent),
      help_(std::move(help)),
      area_(MakeEqAreaPicture()),
      small_(MakeEqSmallPicture()),
      keyboard_(MakePianoPicture()) {
    setObjectName(QStringLiteral("EquaForm"));
    setWindowTitle(QStringLiteral("Equalizer"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The window cannot be resized.
    setFixedSize(kClientWidth, kClientHeight);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(silver);
    setAutoFillBackground(true);
    setHelpContext(equalizer_help_context);
    // Every band starts at eq_max; RedrawAll at the end of the constructor draws them.
    Values.fill(eq_max);

    QFrame* panel3 = Panel(this, QRect(0, 0, kClientWidth, 34));
    auto* label2 = new QLabel(QStringLiteral("Note :"), panel3);
    label2->setGeometry(25, 5, 93, 24);
    label2->setAlignment(Qt::AlignCenter);
    label2->setFont(ReadoutFont());
    Label1 = new QLabel(panel3);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(128, 5, 267, 24);
    Label1->setFont(ReadoutFont());
    Ontop = new QCheckBox(QStringLiteral("On Top"), panel3);
    Ontop->setObjectName(QStringLiteral("Ontop"));
    Ontop->setGeometry(425, 5, 103, 21);
    connect(Ontop, &QCheckBox::clicked, this, [this] { ui::guarded([this] { OntopClick(); }); });

    EQArea = new MousePicture(this);
    EQArea->setObjectName(QStringLiteral("EQArea"));
    EQArea->setGeometry(0, 34, kClientWidth, 246);
    EQArea->onPaint = [this](ui::Canvas& canvas) {
        canvas.stretchDraw(QRect(0, 0, canvas.width(), canvas.height()), area_);
    };
    EQArea->onMouseDown = [this](Qt::MouseButtons buttons, int x, int y) { EQAreaMouseDown(buttons, x, y); };
    EQArea->onMouseMove = [this](Qt::MouseButtons buttons, int x, int y) { EQAreaMouseMove(buttons, x, y); };

    Image2 = new MousePicture(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(0, 280, kClientWidth, 45);
    Image2->onPaint = [this](ui::Canvas& canvas) {
        canvas.stretchDraw(QRect(0, 0, canvas.width(), canvas.height()), keyboard_);
    };
    Image2->onMouseDown = [this](Qt::MouseButtons buttons, int x, int y) { Image2MouseDown(buttons, x, y); };
    // Dragging over the keyboard selects bands just as pressing does.
    Image2->onMouseMove = [this](Qt::MouseButtons buttons, int x, int y) { Image2MouseDown(buttons, x, y); };
    Image2->onDoubleClick = [this] { Image2DblClick(); };

    QFrame* panel2 = Panel(this, QRect(0, 325, kClientWidth, 55));
    auto* image1 = new QLabel(panel2);
    image1->setGeometry(1, 1, 670, 52);
    image1->setPixmap(QPixmap::fromImage(MakeOctaveScalePicture()));

    QFrame* panel1 = Panel(this, QRect(0, 380, kClientWidth, 75));
    const auto addButton = [panel1](const char* name, const char* caption, int x) {
        auto* button = new QPushButton(QString::fromLatin1(caption), panel1);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(x, 25, 110, 24);
        button->setAutoDefault(false);
        return button;
    };
    // SetAll redraws and publishes but does not call the commit callback, which only onClose
    // calls.
    connect(addButton("AllToMax", "All to Max", 25), &QPushButton::clicked, this, [this] { SetAll(eq_max); });
    connect(addButton("AllToZero", "All to Zero", 155), &QPushButton::clicked, this, [this] { SetAll(0); });
    connect(addButton("AllToHalf", "All to Half", 285), &QPushButton::clicked, this, [this] { SetAll(eq_max / 2); });
    connect(addButton("Help", "Help", 415), &QPushButton::clicked, this, [this] {
        if (help_) ui::guarded([this] { help_(equalizer_help_context); });
    });
    QPushButton* hide = addButton("Button4", "Hide EQ", 545);
    hide->setDefault(true);
    connect(hide, &QPushButton::clicked, this, [this] { close(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();

    // Stays on top as designed until the state says otherwise.
    Ontop->setChecked(true);
    // The flags set above leave stay-on-top off, so this turns it on; the window is not shown yet,
    // so nothing is re-shown.
    OntopClick();
    RedrawAll();
}

void TEquaForm::SetOnTop(bool on) {
    Ontop->setChecked(on);
    OntopClick();
}

// Read from the window's actual flags, not from the check box, so OntopClick can compare the two.
bool TEquaForm::OnTop() const { return (windowFlags() & Qt::WindowStaysOnTopHint) != 0; }

void TEquaForm::OntopClick() {
    const bool on = Ontop->isChecked();
    // Returns early when the flags already match, so the window is not hidden and re-shown
    // needlessly.
    if (OnTop() == on) return;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing a window's flags hides it.
    if (shown) show();
}

void TEquaForm::SetSmallPicture(QLabel* picture) {
    smallPicture_ = picture;
    Publish();
}

void TEquaForm::SetCommit(std::function<void()> commit) { commit_ = std::move(commit); }

void TEquaForm::onClose(ui::CloseAction&) {
    if (commit_) commit_();
}

// Only differences between tick counts are used.
void TEquaForm::Timer1Timer() { ++tickCount_; }

void TEquaForm::DrawBand(int band) {
    // The area above the value in the small picture takes the palette's button colour.
    DrawEqBand(area_, small_, band, Values[static_cast<size_t>(band)],
               ui::fromQRgb(palette().color(QPalette::Button).rgb()));
}

void TEquaForm::RedrawAll() {
    for (int band = 0; band < eq_band_count; ++band) DrawBand(band);
    ShowBand(selectedBand_);
    Publish();
}

// -1 means no band is selected: the read-out text is left unchanged and only the mark is removed.
void TEquaForm::ShowBand(int band) {
    if (band != -1) Label1->setText(EqBandReadout(band, Values[static_cast<size_t>(band)]));
    MoveMark(band);
    selectedBand_ = band;
}

void TEquaForm::MoveMark(int band) {
    // The old mark is erased before selectedBand_ changes, which is why ShowBand calls this before
    // storing the band.
    if (selectedBand_ != -1) DrawPianoMark(keyboard_, selectedBand_, false);
    if (band != -1) DrawPianoMark(keyboard_, band, true);
    Image2->update();
}

void TEquaForm::Publish() {
    EQArea->update();
    // Rendered at the label's device pixel ratio so the small picture stays sharp on high-density
    // screens.
    if (smallPicture_) smallPicture_->setPixmap(ui::SharpPixmap(small_, smallPicture_->devicePixelRatio()));
}

void TEquaForm::EQAreaMouseDown(Qt::MouseButtons buttons, int x, int y) {
    // Setting the last tick 100 ticks back makes the press never count as a joined move, so no
    // line is drawn from where the previous drag ended.
    lastMoveTick_ = tickCount_ - kPressTicks;
    EQAreaMouseMove(buttons, x, y);
}

void TEquaForm::EQAreaMouseMove(Qt::MouseButtons buttons, int x, int y) {
    const int width = EQArea->width();
    const int height = EQArea->height();
    if (!(buttons & Qt::LeftButton) || width <= 0 || height <= 0) return;
    // A point beyond the left or right edge sets no band of its own; above or
    // below the area it is the top or bottom row.
    const bool clamped = x < 0 || x >= width;
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    // The points must also be at least one band's width apart: with 8 pixels per band, x 7 to x 8
    // is not joined but x 7 to x 15 is.
    if (tickCount_ - lastMoveTick_ <= kTicksOfAJoinedMove && (lastX_ - x) * eq_band_count / width != 0) {
        // A fast drag: the bands between the two points on the line joining them.
        const int first = lastX_ * eq_band_count / width;
        const int last = x * eq_band_count / width;
        // Keeps the division below defined when both ends fall in one band.
        const int span = last != first ? last - first : 1;
        for (int band = std::min(first, last); band <= std::max(first, last); ++band) {
            // Linear interpolation: from band 10 at row 20 to band 14 at row 60, band 12 gets row
            // 40; a negative span handles right-to-left drags.
            const int row = lastY_ + (y - lastY_) * (band - first) / span;
            Values[static_cast<size_t>(band)] = ValueAtRow(row, height);
            DrawBand(band);
        }
    } else if (!clamped) {
        // Width 672 and 84 bands give 8 pixels per band, so x 360 is band 45.
        const int band = x * eq_band_count / width;
        // Example: height 246, row 123 gives (100 − 50) × 10 = 500; row 0 gives 1000.
        Values[static_cast<size_t>(band)] = ValueAtRow(y, height);
        DrawBand(band);
    }
    // Even a clamped move that set nothing becomes the start of the next joined line.
    lastMoveTick_ = tickCount_;
    // The read-out follows the pointer; x is already clamped, so the band stays in range.
    ShowBand(x * eq_band_count / width);
    lastX_ = x;
    lastY_ = y;
    Publish();
}

void TEquaForm::Image2MouseDown(Qt::MouseButtons buttons, int x, int y) {
    if (!(buttons & Qt::LeftButton)) return;
    // ShowBand handles a band of -1 by only clearing the mark.
    ShowBand(PianoKeyAt(x, y, Image2->width(), Image2->height()));
}

void TEquaForm::Image2DblClick() {
    if (selectedBand_ == -1) return;
    int32_t& value = Values[static_cast<size_t>(selectedBand_)];
    // Any value other than eq_max goes to eq_max, so 500 becomes 1000 and 1000 becomes 0.
    value = value == eq_max ? 0 : eq_max;
    DrawBand(selectedBand_);
    Publish();
}

void TEquaForm::SetAll(int32_t value) {
    Values.fill(value);
    RedrawAll();
}
