#include "app/shown_text.h"

namespace gc {

QString shownText(const QString &text)
{
    if (text.size() <= kLongestShown)
        return text;
    qsizetype size = kLongestShown;
    if (text.at(size - 1).isHighSurrogate())
        --size; // never half a character
    return text.left(size) + QChar(0x2026);
}

} // namespace gc
