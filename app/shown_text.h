#pragma once

#include <QString>

namespace gc {

// Texts that come from a file or a service (cells, column names, what the
// service found) are shown, and what the service said is kept, up to this
// many characters, then "…": laying out a huge text at every paint or hover
// would freeze the window.
inline constexpr qsizetype kLongestShown = 1000;

// `text` when it is no longer than kLongestShown, else its first characters
// (never half a character) and "…".
QString shownText(const QString &text);

} // namespace gc
