// The modal progress window of a long task: a caption, a one-line
// description, a gauge, Pause (which becomes Resume) and Cancel. It polls the
// task every 50 ms, follows its progress, and closes itself once the work has
// ended; the user cannot close it before. One window serves every run.
//
// Every run starts afresh: the gauge's progress at 0 (its maximum stays what
// the last run with progress left), the button reading "Pause" and the gate
// open, Cancel enabled. The worker is joined before run() returns.
// GUI thread.
#pragma once

#include <QString>
#include <QTimer>

#include "app/tasks/worker/long_task_worker.h"
#include "app/ui/controls.h"
#include "app/ui/dialog.h"

class QLabel;
class QPushButton;

class TiLongOperationForm final : public ui::Dialog {
public:
    explicit TiLongOperationForm(QWidget* parent = nullptr);

    // Runs the task's work on a worker thread under the modal window and
    // returns once the worker is joined; Finish and the failure are left to
    // the caller.
    void run(TLongTask& task, const QString& caption, const QString& description);

    QLabel* LDescription;
    ui::Gauge* ProgressBar;
    QPushButton* PauseB;
    QPushButton* CancelBtn;
    QTimer Timer1;

    // The run's worker, for what the window shows of it.
    const LongTaskWorker& worker() const { return worker_; }

protected:
    void onClose(ui::CloseAction& action) override;

private:
    void PauseBClick();
    void CancelBtnClick();
    void Timer1Timer();

    LongTaskWorker worker_;
    bool paused_ = false;
    TLongTask* task_ = nullptr;
};
