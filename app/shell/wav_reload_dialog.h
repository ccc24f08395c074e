// The question asked before a second audio file replaces the open one:
// "Yes" (Enter) answers mrOk, "No" (Esc) mrCancel. GUI thread.
#pragma once

#include "app/ui/dialog.h"

class TWavReloadDialog final : public ui::Dialog {
public:
    explicit TWavReloadDialog(QWidget* parent = nullptr);
};
