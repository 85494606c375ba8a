#include "run/request_address.h"

#include "run/service_location.h"

namespace gc {

namespace {
// The part after the first space keeps at most this many characters.
constexpr int kTailLimit = 999;
// Each cell gives the address at most this many of its characters, so that a
// huge cell can neither freeze the window nor swamp the page.
constexpr int kFieldLimit = 1000;
constexpr int kDefaultDelay = 2000;

// Appends a cell's text, its first kFieldLimit characters, to `address`: a
// space becomes "%20", and a comma or a percent sign is escaped too, so that
// the page splits the fields at the commas between them only and reads each
// field back whole. `firstSpace` takes the place of the first "%20" written.
void appendField(QString &address, const QString &text, qsizetype &firstSpace)
{
    for (const QChar c : QStringView(text).left(kFieldLimit)) {
        switch (c.unicode()) {
        case u' ':
            if (firstSpace < 0)
                firstSpace = address.size();
            address += QLatin1String("%20");
            break;
        case u',':
            address += QLatin1String("%2C");
            break;
        case u'%':
            address += QLatin1String("%25");
            break;
        default:
            address += c;
        }
    }
}
} // namespace

QString requestAddress(const QString &base, const QString &street, const QString &city,
                       const QString &postcode)
{
    static const QString tag =
        QLatin1String("maps/") + QLatin1String(kRequestTag) + QLatin1String("FR|");
    QString address;
    address.reserve(base.size() + tag.size() + 3 * (street.size() + city.size() + postcode.size()) +
                    2);
    address += base;
    address += tag;
    qsizetype firstSpace = -1;
    appendField(address, street, firstSpace);
    address += QLatin1Char(',');
    appendField(address, city, firstSpace);
    address += QLatin1Char(',');
    appendField(address, postcode, firstSpace);
    // The text after the first space keeps at most kTailLimit characters,
    // every escape in it counted as written.
    if (firstSpace >= 0 && address.size() > firstSpace + 3 + kTailLimit) {
        qsizetype end = firstSpace + 3 + kTailLimit;
        // Never half an escape: every "%" in the fields starts one.
        if (address.at(end - 1) == QLatin1Char('%'))
            end -= 1;
        else if (address.at(end - 2) == QLatin1Char('%'))
            end -= 2;
        address.truncate(end);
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
