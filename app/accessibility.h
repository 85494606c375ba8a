#pragma once

namespace gc {

class MainWindow;

// Gives every control of the main window a French accessible name, taken
// from its label or its hint, and its hint as accessible description (kept in
// step when the hint changes); ties the labels to the boxes they caption and
// sets the keyboard order to the controls' visual order: left to right along
// the top, then the work table. The first call also keeps the hidden windows
// that the web engine's views draw into out of the application's windows.
void describeForAssistiveTechnology(MainWindow &window);

} // namespace gc
