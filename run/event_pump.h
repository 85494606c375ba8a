#pragma once

// Handling events from inside a handler that waits: the run's waits and the
// main window's. A wait loop uses waitForEvents(), which sleeps until events
// arrive, so that no wait ever spins a core.
namespace gc {

// Lets the application handle the events already waiting, without sleeping.
void handleEvents();

// Sleeps until events arrive, then handles them.
void waitForEvents();

} // namespace gc
