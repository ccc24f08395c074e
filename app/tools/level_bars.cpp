/*
 * Builds the level meter. It places two vertical ui::ProgressBar bars with range 0..kTop to the
 * right of a 30-pixel scale column. It sets labels for 0, -5, -10, -20 and -40 dB at the rows
 * LevelBarPosition gives, with a "dB" label under the bars. ShowPositions hands the raw positions
 * to the bars' setPosition.
 */
#include "app/tools/level_bars.h"

#include <QLabel>

#include "app/ui/controls.h"
#include "app/ui/hints.h"

namespace {

constexpr int kBarWidth = 16;
constexpr int kMargin = 8;  // above and below the bars, for the end labels
constexpr int kScaleWidth = 30;

struct ScaleMark {
    const char* text;
    int db;
    const char* colour;
};
// When a mark has a colour, it goes into its label's style sheet. A nullptr colour keeps the
// default label colour.
constexpr ScaleMark kMarks[] = {
    {" 0", 0, "red"}, {"-5", -5, "#c0a000"}, {"-10", -10, "blue"}, {"-20", -20, nullptr}, {"-40", -40, nullptr}};

ui::ProgressBar* makeBar(QWidget* parent, const QString& hint) {
    auto* bar = new ui::ProgressBar(parent);
    bar->setOrientation(Qt::Vertical);
    bar->setRange(0, TLevelBars::kTop);
    bar->setValue(0);
    bar->setTextVisible(false);
    ui::setHint(bar, hint);
    return bar;
}

}  // namespace

// Worked values: 0 dB gives 240, -10 dB gives 30 × 6 = 180, and -40 dB gives 0. -40.1 dB gives
// -0.6, which truncates to 0.
int LevelBarPosition(float db) { return static_cast<int>((db + 40.0f) * 6.0f); }

TLevelBars::TLevelBars(QWidget* parent)
    : QWidget(parent),
      LeftPBar(makeBar(this, QStringLiteral("Left Level Meter"))),
      RightPBar(makeBar(this, QStringLiteral("Right Level Meter"))) {
    // The width is 30 + 2 × 16 + 12 = 74. The height is 240 + 2 × 8 + 16 = 272, which leaves a
    // 16-pixel row under the bottom margin for the "dB" label.
    setFixedSize(kScaleWidth + 2 * kBarWidth + 12, kTop + 2 * kMargin + 16);
    LeftPBar->setGeometry(kScaleWidth, kMargin, kBarWidth, kTop);
    RightPBar->setGeometry(kScaleWidth + kBarWidth + 4, kMargin, kBarWidth, kTop);
    for (const ScaleMark& mark : kMarks) {
        auto* label = new QLabel(QString::fromLatin1(mark.text), this);
        if (mark.colour) label->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(mark.colour)));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A mark's centre row counts up from the bars' bottom at kMargin + kTop. For -10 dB that
        // is 8 + 240 - 180 = 68, so its 16-pixel label spans rows 60..76. The 0 dB label spans
        // 0..16, which is why the margin is 8.
        const int y = kMargin + kTop - LevelBarPosition(static_cast<float>(mark.db));
        label->setGeometry(0, y - 8, kScaleWidth - 4, 16);
    }
    auto* unit = new QLabel(QStringLiteral("dB"), this);
    unit->setAlignment(Qt::AlignCenter);
    unit->setGeometry(kScaleWidth, kMargin + kTop + 2, 2 * kBarWidth + 4, 16);
}

void TLevelBars::ShowPositions(int left, int right) {
    LeftPBar->setPosition(left);
    RightPBar->setPosition(right);
}

int TLevelBars::LeftPosition() const { return LeftPBar->value(); }
int TLevelBars::RightPosition() const { return RightPBar->value(); }
