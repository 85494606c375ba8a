/*
 * Tracks two independent flags: each event passes set() the new pair, handing back the current
 * value of a flag it leaves alone.
 */
#include "app/save_state.h"

namespace gc {

void SaveState::windowShown()
{
    set(false, false);
}

void SaveState::edited()
{
    set(true, m_coordinatesUnsaved);
}

void SaveState::loaded()
{
    set(false, false);
}

void SaveState::textSaved()
{
    set(false, m_coordinatesUnsaved);
}

void SaveState::gpxSaved()
{
    set(m_poiListDirty, false);
}

void SaveState::coordinatesFound()
{
    set(m_poiListDirty, true);
}

void SaveState::set(bool poiListDirty, bool coordinatesUnsaved)
{
    // A second edited() in a row changes nothing and emits nothing.
    if (poiListDirty == m_poiListDirty && coordinatesUnsaved == m_coordinatesUnsaved)
        return;
    m_poiListDirty = poiListDirty;
    m_coordinatesUnsaved = coordinatesUnsaved;
    emit changed();
}

} // namespace gc
