#include "run/request_address.h"

#include "run/service_location.h"

#include <algorithm>
#include <array>

namespace gc {

namespace {
// The part after the first space keeps at most this many characters.
constexpr int kTailLimit = 999;
// Each cell gives the address at most this many of its characters, so that a
// huge cell can neither freeze the window nor swamp the page.
constexpr int kFieldLimit = 1000;
constexpr int kDefaultDelay = 2000;

// A cell's text, its first kFieldLimit characters, as the address holds
// it: a space becomes "%20", and a comma or a percent sign is escaped too,
// so that the page splits the fields at the commas between them only and
// reads each field back whole. `firstSpace` is where the first "%20" went,
// -1 for none.
QString escapedField(const QString &text, qsizetype &firstSpace)
{
    QString field;
    field.reserve(3 * qMin(text.size(), qsizetype(kFieldLimit)));
    firstSpace = -1;
    for (const QChar c : QStringView(text).left(kFieldLimit)) {
        switch (c.unicode()) {
        case u' ':
            if (firstSpace < 0)
                firstSpace = field.size();
            field += QLatin1String("%20");
            break;
        case u',':
            field += QLatin1String("%2C");
            break;
        case u'%':
            field += QLatin1String("%25");
            break;
        default:
            field += c;
        }
    }
    return field;
}

// `length` characters or a little fewer, never half an escape: every "%"
// in a field starts one.
qsizetype wholeEscapes(QStringView text, qsizetype length)
{
    if (length >= text.size())
        return text.size();
    if (length >= 1 && text.at(length - 1) == QLatin1Char('%'))
        return length - 1;
    if (length >= 2 && text.at(length - 2) == QLatin1Char('%'))
        return length - 2;
    return length;
}

// The largest share each of `lengths` may keep so that together they hold
// at most `room` characters: the short ones whole, the long ones cut to the
// same length.
qsizetype fairShare(const std::array<qsizetype, 3> &lengths, int count, qsizetype room)
{
    std::array<bool, 3> whole{};
    int sharing = count;
    for (bool more = true; more && sharing > 0;) {
        // A field no longer than an equal share keeps all of it; the
        // others then share what it leaves, no less than before.
        more = false;
        const qsizetype share = room / sharing;
        for (int i = 0; i < count; ++i) {
            if (!whole[i] && lengths[i] <= share) {
                whole[i] = true;
                room -= lengths[i];
                --sharing;
                more = true;
            }
        }
    }
    return sharing > 0 ? room / sharing : room;
}

} // namespace

QString requestAddress(const QString &base, const QString &street, const QString &city,
                       const QString &postcode)
{
    static const QString tag =
        QLatin1String("maps/") + QLatin1String(kRequestTag) + QLatin1String("FR|");
    std::array<qsizetype, 3> spaces{};
    std::array<QString, 3> fields{escapedField(street, spaces[0]), escapedField(city, spaces[1]),
                                  escapedField(postcode, spaces[2])};
    // The text after the first space keeps at most kTailLimit characters,
    // every escape in it counted as written. When it would hold more, each
    // field in it gives up its end, the longest first, so that a long
    // street never pushes the city and the postcode out.
    const auto first =
        std::find_if(spaces.cbegin(), spaces.cend(), [](qsizetype s) { return s >= 0; });
    if (first != spaces.cend()) {
        const qsizetype k = first - spaces.cbegin();
        // Where each field's counted part starts, and how long it is.
        std::array<qsizetype, 3> starts{};
        std::array<qsizetype, 3> lengths{};
        qsizetype tail = 2 - k; // the commas after the first space
        for (qsizetype i = k; i < 3; ++i) {
            starts[i] = i == k ? spaces[k] + 3 : 0;
            lengths[i - k] = fields[i].size() - starts[i];
            tail += lengths[i - k];
        }
        if (tail > kTailLimit) {
            const qsizetype share = fairShare(lengths, int(3 - k), kTailLimit - (2 - k));
            for (qsizetype i = k; i < 3; ++i) {
                const QStringView counted = QStringView(fields[i]).sliced(starts[i]);
                fields[i].truncate(starts[i] + wholeEscapes(counted, share));
            }
        }
    }
    QString address;
    address.reserve(base.size() + tag.size() + fields[0].size() + fields[1].size() +
                    fields[2].size() + 2);
    address += base;
    address += tag;
    address += fields[0];
    address += QLatin1Char(',');
    address += fields[1];
    address += QLatin1Char(',');
    address += fields[2];
    return address;
}

int delayFromText(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value > 0 ? value : kDefaultDelay;
}

} // namespace gc
