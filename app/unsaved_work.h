#pragma once

#include <QString>

namespace gc {

// What would drop the work still in the table.
enum class WorkDropper { Close, Load };

// The question asked before work that is not saved is dropped, naming what
// is unsaved and ending with "Quitter quand même ?" or "Charger quand
// même ?"; empty when nothing is unsaved.
QString unsavedWorkQuestion(bool poiListDirty, bool coordinatesUnsaved, WorkDropper dropper);

} // namespace gc
