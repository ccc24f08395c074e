// The equalizer window: the 84 coefficients (0 .. 1000) of the recognition's
// semitone bands, drawn as a curve the user edits by dragging with the left
// button, the piano keyboard that picks a band (a double click toggles it
// between 0 and 1000), the read-out of the picked band, the buttons that set
// every band at once and the on-top switch.
//
// A fast drag fills the bands between two moves: moves closer than about
// 300 ms (two ticks of the window's 100 ms timer) are joined by a straight
// line. Every change is copied into the status line's small picture, which
// the plugin hands in with SetSmallPicture. Closing the window (its close
// box, Esc, "Hide EQ") commits the curve through the plugin's commit; the
// window only hides. Made once, lives for the whole run. GUI thread only.
#pragma once

#include <QImage>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>

#include "app/ui/dialog.h"
#include "app/ui/help_context.h"
#include "engine/algorithm_data.h"

class QCheckBox;
class QLabel;
class QTimer;
class MousePicture;

constexpr int equalizer_help_context = 10670;

class TEquaForm : public ui::Dialog {
public:
    // `help` opens a help context (the Help button asks for the window's).
    explicit TEquaForm(QWidget* parent = nullptr, ui::HelpOpener help = {});

    std::array<int32_t, eq_band_count> Values{};

    // The on-top style and the check mark together.
    void SetOnTop(bool on);
    bool OnTop() const;

    // The status line's picture that shows a copy of the curve (not owned;
    // none: no copy) and what closing the window commits.
    void SetSmallPicture(QLabel* picture);
    void SetCommit(std::function<void()> commit);

    // Every band drawn from Values, then the selected band shown again.
    void RedrawAll();
    // The band picked last, -1 for none.
    int SelectedBand() const { return selectedBand_; }
    // The curve as drawn (84 x 101) and its small copy (84 x 51).
    const QImage& CurvePicture() const { return area_; }
    const QImage& SmallCopy() const { return small_; }

    // The timer's tick, every 100 ms.
    void Timer1Timer();

protected:
    void onClose(ui::CloseAction& action) override;

private:
    void EQAreaMouseDown(Qt::MouseButtons buttons, int x, int y);
    void EQAreaMouseMove(Qt::MouseButtons buttons, int x, int y);
    void Image2MouseDown(Qt::MouseButtons buttons, int x, int y);
    void Image2DblClick();
    void SetAll(int32_t value);
    void OntopClick();

    void DrawBand(int band);
    void ShowBand(int band);
    void MoveMark(int band);
    // Shows what the drawing changed: the curve, the keyboard, the copy.
    void Publish();

    ui::HelpOpener help_;
    std::function<void()> commit_;
    QPointer<QLabel> smallPicture_;

    QLabel* Label1;
    QCheckBox* Ontop;
    MousePicture* EQArea;
    MousePicture* Image2;
    QTimer* Timer1;

    int32_t tickCount_ = 0;
    int32_t lastMoveTick_ = -100;
    int32_t lastX_ = 0;
    int32_t lastY_ = 0;
    int32_t selectedBand_ = -1;

    QImage area_;
    QImage small_;
    QImage keyboard_;
};
