// Runs a long task modally under the program's progress window: the work on a
// worker thread, then the task's Finish, then its failure thrown again as
// the text it failed with (a std::runtime_error, since the text is the
// task's own copy). GUI thread only.
#pragma once

#include <QString>

#include "app/tasks/worker/long_task.h"

class TiLongOperationForm;

// The progress window made at start-up and kept by the program; while none
// is set, each run makes a window of its own.
void setLongOperationForm(TiLongOperationForm* form);

void RunLongTask(TLongTask& task, QString caption, QString description);
