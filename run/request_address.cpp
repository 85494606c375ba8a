#include "run/request_address.h"

namespace gc {

namespace {
// The part after each replaced space keeps at most this many characters.
constexpr int kTailLimit = 999;
constexpr int kDefaultDelay = 2000;
} // namespace

QString requestAddress(const QString &base, const QString &street, const QString &city,
                       const QString &postcode)
{
    QString address = base + QLatin1String("maps/#hloc=FR|") + street + QLatin1Char(',') + city +
                      QLatin1Char(',') + postcode;
    // Scanning from the end never meets an inserted "%20" again.
    for (qsizetype i = address.size() - 1; i >= 0; --i) {
        if (address.at(i) != QLatin1Char(' '))
            continue;
        address = address.left(i) + QLatin1String("%20") + address.mid(i + 1, kTailLimit);
    }
    return address;
}

int delayFromText(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value > 0 ? value : kDefaultDelay;
}

} // namespace gc
