/*
 * Runs a task under the program's kept progress window or, when none is set, under a window of its
 * own. That window is parented to the active window and destroyed on return.
 */
#include "app/tasks/run_long_task.h"

#include <QApplication>
#include <QPointer>
#include <memory>
#include <stdexcept>

#include "app/tasks/long_operation_form.h"

namespace {

// A QPointer, so a kept window that has been deleted reads as null and the next run makes its own.
QPointer<TiLongOperationForm>& programForm() {
    static QPointer<TiLongOperationForm> form;
    return form;
}

}  // namespace

void setLongOperationForm(TiLongOperationForm* form) { programForm() = form; }

void RunLongTask(TLongTask& task, QString caption, QString description) {
    std::unique_ptr<TiLongOperationForm> ownForm;
    TiLongOperationForm* form = programForm();
    if (!form) {
        ownForm = std::make_unique<TiLongOperationForm>(QApplication::activeWindow());
        form = ownForm.get();
    }
    form->run(task, caption, description);
    task.Finish();
    // Finish has already run here, so cleanup happens on failure and cancel too.
    if (task.failed.load()) throw std::runtime_error(task.message);
}
