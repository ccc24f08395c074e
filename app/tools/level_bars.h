// The recorder's two-channel level meter: two vertical bars over 0..240
// (-40 dB at the bottom, 0 dB at the top, 6 steps per dB) with the dB scale
// beside them. A level outside the scale shows at the bar's end.
//
// GUI thread only; the levels come from the recorder's meter.
#pragma once

#include <QWidget>

namespace ui {
class ProgressBar;
}

// The bar position of a level in dB: (dB + 40) x 6, truncated toward zero.
int LevelBarPosition(float db);

class TLevelBars final : public QWidget {
public:
    static constexpr int kTop = 240;

    explicit TLevelBars(QWidget* parent = nullptr);

    // Positions of the left and right bars, pinned to 0..240.
    void ShowPositions(int left, int right);
    int LeftPosition() const;
    int RightPosition() const;

    ui::ProgressBar* LeftPBar;
    ui::ProgressBar* RightPBar;
};
