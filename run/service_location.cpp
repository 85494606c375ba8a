/*
 * Holds both ends of the exchange that passes through page addresses. queryOfRequest() takes a
 * request address apart into street, city and postcode, and answerLocation() writes the result
 * followed by the token it is handed, in the form requestToken() gives. readServiceAnswer() takes
 * such a location apart again, and freshnessOf() compares its token with the expected one. Writer
 * and reader must agree on the field order and on kNotFound, so a change to one needs the same
 * change in the other.
 */
#include "run/service_location.h"

#include "geocoding/search_answer.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace gc {

namespace {

constexpr int kTokenLength = 8;
constexpr int kCoordinateWidth = 8;
const QLatin1String kNotFound("introuvable");

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isToken(const QString &field)
{
    if (field.size() != kTokenLength)
        return false;
    for (const QChar c : field) {
        if (!isHex(c))
            return false;
    }
    return true;
}

bool isAsciiLetterOrDigit(uint c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The text after the request tag, escaped as the browser escapes it: the
// address the run sends and the one the page shows once the engine has
// re-escaped it read the same (a "%" that starts no escape makes every "%"
// of the address literal). None for an address that is no request.
std::optional<QString> requestText(const QString &requestAddress)
{
    const QLatin1String tag(kRequestTag + 1); // without the "#"
    // FullyEncoded leaves the escapes in place, so a "%2C" inside a field can still be told from a
    // separating comma by the callers.
    const QString fragment = QUrl(requestAddress, QUrl::TolerantMode).fragment(QUrl::FullyEncoded);
    if (!fragment.startsWith(tag))
        return std::nullopt;
    return fragment.mid(tag.size());
}

// Decodes each run of %XX escapes on its own, so that a stray "%" or bytes
// that are no UTF-8 leave the rest readable: such bytes read as Latin-1.
QString decodeLeniently(QStringView text)
{
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] != u'%' || i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) {
            decoded += text[i++];
            continue;
        }
        QByteArray bytes;
        while (i + 2 < text.size() && text[i] == u'%' && isHex(text[i + 1]) && isHex(text[i + 2])) {
            bytes += char(text.mid(i + 1, 2).toUInt(nullptr, 16));
            i += 3;
        }
        // Stateless makes a sequence cut short at the end of the run an error instead of being
        // held back for more input. "%E9" alone therefore falls back to Latin-1 and reads "é", the
        // same letter "%C3%A9" gives as UTF-8.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The conversion happens when the result becomes a QString, so hasError() has to be asked
        // after this line.
        const QString run = utf8(bytes);
        decoded += utf8.hasError() ? QString::fromLatin1(bytes) : run;
    }
    return decoded;
}

// As many decimals as fit in `width` characters.
QString coordinateText(double value, int width)
{
    // Each try formats afresh, so sign, point and rounding all count towards the width: 48.8566
    // fits with five decimals as "48.85660", while 9.9999999 rounds to "10.000000" with six, one
    // too long, and ends as "10.00000".
    for (int decimals = width; decimals >= 0; --decimals) {
        const QString text = QString::number(value, 'f', decimals);
        if (text.size() <= width)
            return text;
    }
    return QString::number(value, 'f', 0);
}

int zoomFor(Precision precision)
{
    switch (precision) {
    case Precision::HouseNumber:
        return 18;
    case Precision::Street:
        return 16;
    case Precision::Locality:
        return 15;
    case Precision::Municipality:
        return 13;
    case Precision::Postcode:
        return 12;
    default:
        break;
    }
    return 14;
}

} // namespace

GeocodeQuery queryOfRequest(const QString &requestAddress)
{
    GeocodeQuery query;
    std::optional<QString> text = requestText(requestAddress);
    if (!text)
        return query;
    // The country and its bar, which the engine may show as "%7C".
    static const QRegularExpression country(QStringLiteral("^[^,]{0,3}?(?:\\||%7[Cc])"));
    // At most three characters may stand before the bar, none of them a comma, so a bar further
    // into the street is left alone.
    const QRegularExpressionMatch match = country.match(*text);
    if (match.hasMatch())
        text->remove(0, match.capturedLength());
    QStringList fields = text->split(u',');
    // Fields come off the end: "12,rue X,Lyon,69001" gives postcode 69001, city Lyon and street
    // "12,rue X". A lone field is taken as the city.
    const QString postcode = fields.size() >= 2 ? fields.takeLast() : QString();
    const QString city = fields.isEmpty() ? QString() : fields.takeLast();
    const auto clip = [](const QString &field) {
        return decodeLeniently(field).trimmed().left(kLongestField);
    };
    query.street = clip(fields.join(u','));
    query.city = clip(city);
    query.postcode = clip(postcode);
    return query;
}

QString requestToken(const QString &requestAddress)
{
    const std::optional<QString> text = requestText(requestAddress);
    if (!text)
        return QString();
    quint32 hash = 0x811c9dc5u;
    const auto add = [&hash](uint c) {
        if (!isAsciiLetterOrDigit(c))
            return;
        hash ^= c;
        hash *= 0x01000193u;
    };
    for (qsizetype i = 0; i < text->size(); ++i) {
        if (text->at(i) == u'%' && i + 2 < text->size() && isHex(text->at(i + 1)) &&
            isHex(text->at(i + 2))) {
            add(text->mid(i + 1, 2).toUInt(nullptr, 16));
            i += 2;
            continue;
        }
        add(text->at(i).unicode());
    }
    return QStringLiteral("%1").arg(hash, kTokenLength, 16, QLatin1Char('0'));
}

QString locationCoordinateText(double value)
{
    return coordinateText(value, kCoordinateWidth);
}

QString answerLocation(const QUrl &page, const QString &token, const GeocodeAnswer &answer)
{
    const QString head =
        page.scheme() + QLatin1String("://") + page.authority() + QLatin1String("/maps/#p");
    const QLatin1String tail("=FR|");
    // With a head of 30 characters, fill is 39 - 1 - 30 - 4 = 4, so 38 characters precede the
    // latitude. A fill of 0 still reads back, since the reader's pattern allows no "t" at all.
    const qsizetype fill = kCoordinatesAt - 1 - head.size() - tail.size();
    if (fill < 0)
        return QString();
    QString location = head + QString(fill, u't') + tail;
    const Candidate *best = answer.isFound() ? answer.best() : nullptr;
    if (best && best->position.isValid()) {
        // An answer without a precision of its own takes the type of its best candidate, which
        // sets both the zoom and the word.
        const Precision precision =
            answer.precision == Precision::None ? best->type : answer.precision;
        location += coordinateText(best->position.latitude(), kCoordinateWidth) + u',' +
                    coordinateText(best->position.longitude(), kCoordinateWidth) + u'|' +
                    QString::number(zoomFor(precision)) + u'|' + serviceWord(precision);
    } else {
        location += kNotFound;
    }
    return location + u'|' + token;
}

ServiceAnswer readServiceAnswer(const QString &location)
{
    static const QRegularExpression form(QStringLiteral("#pt*=FR\\|(.*)$"));
    ServiceAnswer answer;
    const QRegularExpressionMatch match = form.match(location);
    if (!match.hasMatch())
        return answer;
    QStringList fields = match.captured(1).split(u'|');
    answer.isAnswer = true;
    answer.found = fields.first() != kNotFound;
    // The token stands after the coordinates, zoom and precision, or right
    // after "introuvable".
    const int tokenAt = answer.found ? 3 : 1;
    // The token is read only at its own place, so a shorter location keeps an empty token and
    // freshnessOf() returns Unknown.
    if (fields.size() > tokenAt && isToken(fields.at(tokenAt)))
        answer.token = fields.at(tokenAt).toLower();
    if (answer.found && fields.size() >= 3)
        answer.precision = fields.at(2);
    return answer;
}

Freshness freshnessOf(const ServiceAnswer &answer, const QString &expectedToken)
{
    if (!answer.isAnswer || answer.token.isEmpty())
        return Freshness::Unknown;
    return answer.token == expectedToken ? Freshness::Fresh : Freshness::Stale;
}

} // namespace gc
