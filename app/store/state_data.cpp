/*
 * Copies this state into its plugin's current state, then shows it.
 */
#include "app/store/state_data.h"

#include "app/store/plugin.h"

void TStateData::Apply() {
    TStateData& current = Owner->GetState();
    if (&current != this) current.Assign(*this);
    Owner->StateToForm();
}
