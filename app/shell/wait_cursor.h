// The hourglass for the scope of a long call: made, it shows the wait
// cursor over the whole program; destroyed, also when an exception leaves
// the scope, it gives back the cursor shown before. Scopes nest. GUI thread.
#pragma once

class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};
