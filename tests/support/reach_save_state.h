#pragma once

#include "app/save_state.h"

// Brings a window's save state to the flags given through the events that
// set and clear them, as the user's work would.
inline void reachSaveState(gc::SaveState &state, bool poiListDirty, bool coordinatesUnsaved)
{
    if (poiListDirty)
        state.edited();
    else
        state.textSaved();
    if (coordinatesUnsaved)
        state.coordinatesFound();
    else
        state.gpxSaved();
}
