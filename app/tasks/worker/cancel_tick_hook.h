// Lets the engine's tick hook, called once per second of analysed audio on
// the thread that runs the conversion, reach LongTaskCheckCancel for as long
// as the object lives, so that Pause and Cancel act inside a recognition.
// The hook is removed again at the end: the program installs no other tick
// hook. The only place the long tasks touch the engine's hooks. GUI thread
// (around a run).
#pragma once

#include "engine/hooks.h"

class CancelTickHook {
public:
    CancelTickHook();
    ~CancelTickHook();
    CancelTickHook(const CancelTickHook&) = delete;
    CancelTickHook& operator=(const CancelTickHook&) = delete;
};
