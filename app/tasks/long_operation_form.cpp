#include "app/tasks/long_operation_form.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kPollMs = 50;
constexpr int kHelpContext = 10680;
// The gauge's fore colour: red 240, green 202, blue 166.
const QColor kGaugeColour(240, 202, 166);

}  // namespace

TiLongOperationForm::TiLongOperationForm(QWidget* parent)
    : ui::Dialog(parent),
      LDescription(new QLabel(this)),
      ProgressBar(new ui::Gauge(this)),
      PauseB(new QPushButton(QStringLiteral("Pause"), this)),
      CancelBtn(new QPushButton(QStringLiteral("Cancel"), this)) {
    // A dialog border without border icons: the window has no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Processing ...."));
    setFixedSize(612, 88);
    setCursor(Qt::WaitCursor);
    setHelpContext(kHelpContext);
    // The whole program waits for the work, not only the window below.
    setWindowModality(Qt::ApplicationModal);

    LDescription->setGeometry(10, 7, 495, 30);
    LDescription->setAlignment(Qt::AlignCenter);
    ProgressBar->setGeometry(20, 47, 480, 30);
    QPalette gaugePalette = ProgressBar->palette();
    gaugePalette.setColor(QPalette::Highlight, kGaugeColour);
    ProgressBar->setPalette(gaugePalette);
    PauseB->setGeometry(514, 10, 90, 24);
    CancelBtn->setGeometry(514, 50, 90, 24);
    PauseB->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);
    // The hourglass is the window's; its buttons keep the arrow.
    PauseB->setCursor(Qt::ArrowCursor);
    CancelBtn->setCursor(Qt::ArrowCursor);

    Timer1.setInterval(kPollMs);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, [this] { ui::guarded([this] { Timer1Timer(); }); });
    connect(PauseB, &QPushButton::clicked, this, [this] { ui::guarded([this] { PauseBClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { CancelBtnClick(); }); });
}

void TiLongOperationForm::run(TLongTask& task, const QString& caption, const QString& description) {
    setWindowTitle(caption);
    LDescription->setText(description);
    task_ = &task;
    // Only the progress starts afresh: the gauge keeps the maximum it has.
    ProgressBar->setProgress(0);
    paused_ = false;
    PauseB->setText(QStringLiteral("Pause"));
    CancelBtn->setEnabled(true);

    worker_.start(task);
    // A worker that could not start has already ended the task.
    if (!task.finished.load()) {
        Timer1.start();
        showModal();
    }
    Timer1.stop();
    worker_.join();
    task_ = nullptr;
}

void TiLongOperationForm::onClose(ui::CloseAction& action) {
    if (task_ && !task_->finished.load()) {
        action = ui::CloseAction::None;
        return;
    }
    action = ui::CloseAction::Hide;
    Timer1.stop();
}

void TiLongOperationForm::PauseBClick() {
    paused_ = !paused_;
    worker_.setPaused(paused_);
    PauseB->setText(paused_ ? QStringLiteral("Resume") : QStringLiteral("Pause"));
}

void TiLongOperationForm::CancelBtnClick() {
    worker_.cancel();
    CancelBtn->setEnabled(false);
}

void TiLongOperationForm::Timer1Timer() {
    if (!task_) return;
    if (task_->HasProgress()) {
        ProgressBar->setProgress(task_->GetPosition());
        ProgressBar->setRange(0, task_->GetMax());
    }
    if (task_->finished.load()) {
        setModalResult(ui::mrCancel);
        return;
    }
    Timer1.start();
}
