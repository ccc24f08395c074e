/*
 * Installs LongTaskCheckCancel as the engine's tick hook while the object lives.
 */
#include "app/tasks/worker/cancel_tick_hook.h"

#include "app/tasks/worker/long_task.h"

CancelTickHook::CancelTickHook() { process_tick_hook = LongTaskCheckCancel; }

CancelTickHook::~CancelTickHook() { process_tick_hook = nullptr; }
