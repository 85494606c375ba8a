#pragma once

#include <QString>

namespace gc {

// Appends `value` to `out` as XML character data, fit for an attribute or
// an element: & < > " as entity references; a character XML 1.0 forbids (a
// control other than tab, LF and CR, a lone surrogate, U+FFFE, U+FFFF) as
// U+FFFD.
void appendXmlText(QString &out, const QString &value);

} // namespace gc
