// Controls whose events follow the class library where Qt's differ:
// - CheckBox: OnClick also when code sets Checked (Qt reports only toggled).
// - ComboBox: OnChange when the user picks an item (Qt's activated), never
//   when code sets the index.
// - TrackBar: OnChange also when code sets the position (the windows use a
//   Tag guard against it).
// - ProgressBar: a position outside the range is pinned to its end (Qt
//   would ignore it).
// - SpinEdit: a typed number pinned to MinValue..MaxValue (both 0: no
//   limit), its up and down buttons and the arrow keys step by its
//   increment (1 unless set). The user can put in only digits after an
//   optional sign, typed or pasted; a text that is no number (empty, a
//   lone sign, or one set by code) reads as MinValue.
// - Gauge: a bar with the class library's percentage (truncated) and its
//   progress pinned to the range.
// - SpeedButton: a flat tool button that never takes the focus.
// Each event runs guarded. GUI thread.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QToolButton>
#include <functional>

namespace ui {

using Handler = std::function<void()>;

class CheckBox final : public QCheckBox {
public:
    explicit CheckBox(const QString& text, QWidget* parent = nullptr);
    Handler onClick;
};

class ComboBox final : public QComboBox {
public:
    explicit ComboBox(QWidget* parent = nullptr);
    Handler onChange;
};

class TrackBar final : public QSlider {
public:
    explicit TrackBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    Handler onChange;
};

class ProgressBar final : public QProgressBar {
public:
    explicit ProgressBar(QWidget* parent = nullptr);
    void setPosition(int position);
};

class SpinEdit final : public QLineEdit {
public:
    explicit SpinEdit(QWidget* parent = nullptr);
    void setLimits(int minValue, int maxValue);
    void setIncrement(int increment) { increment_ = increment; }
    // One increment up (1) or down (-1), as the buttons and arrow keys do.
    void step(int direction);
    // The number shown, pinned to the limits; a text that is no number
    // gives MinValue.
    int value() const;
    void setValue(int value);
    Handler onChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int pinned(long long value) const;

    int minValue_ = 0;
    int maxValue_ = 0;
    int increment_ = 1;
};

class Gauge final : public QWidget {
public:
    explicit Gauge(QWidget* parent = nullptr);
    void setRange(int minValue, int maxValue);
    void setProgress(int progress);
    int progress() const { return progress_; }
    int maximum() const { return maxValue_; }
    int percentDone() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int minValue_ = 0;
    int maxValue_ = 100;
    int progress_ = 0;
};

class SpeedButton final : public QToolButton {
public:
    explicit SpeedButton(QWidget* parent = nullptr);
    Handler onClick;
};

}  // namespace ui
