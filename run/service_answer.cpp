/*
 * Reads what the geocoding page leaves in its location and title, and computes the token that ties
 * an answer to its request. readServiceAnswer() and readUpstreamWait() turn the page's text into
 * plain structs, while requestToken() hashes the address the run asked for. freshnessOf() then
 * compares the token read with the token expected. Nothing is kept between calls, and text of
 * another form yields a default struct instead of an error.
 */
#include "run/service_answer.h"

#include <QRegularExpression>
#include <QUrl>

namespace gc {

namespace {

constexpr int kTokenLength = 8;

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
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

// A number written by the page; none for anything else.
std::optional<double> numberFrom(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && qIsFinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The details after the token: "key=value&…", each value URL-encoded with
// "+" for a space. The location may show some reserved characters decoded
// ("|", "<"), never "&", "=", "+" or "%".
void readDetails(const QString &details, ServiceAnswer &answer)
{
    const QStringList pairs = details.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        // A pair with no "=" or with an empty key is skipped; only the first "=" separates, so a
        // value keeps any later one.
        if (equals <= 0)
            continue;
        const QString key = pair.left(equals);
        QString raw = pair.mid(equals + 1);
        // The "+" must become a space before the escapes are decoded, or a real plus written "%2B"
        // would turn into a space too: "A%2BB+C" gives "A+B C".
        raw.replace(QLatin1Char('+'), QLatin1Char(' '));
        const QString value = QUrl::fromPercentEncoding(raw.toUtf8()).trimmed();
        if (key == QLatin1String("note"))
            answer.note = value;
        else if (key == QLatin1String("label"))
            answer.label = value;
        else if (key == QLatin1String("score"))
            answer.score = numberFrom(value);
        else if (key == QLatin1String("city"))
            answer.city = value;
        else if (key == QLatin1String("postcode"))
            answer.postcode = value;
        else if (key == QLatin1String("citycode"))
            answer.citycode = value;
        else if (key == QLatin1String("label2"))
            answer.runnerUpLabel = value;
        else if (key == QLatin1String("score2"))
            answer.runnerUpScore = numberFrom(value);
        else if (key == QLatin1String("offline"))
            answer.offlineReason = value;
    }
}

} // namespace

ServiceAnswer readServiceAnswer(const QString &location)
{
    static const QRegularExpression form(QStringLiteral("#pt*=FR\\|(.*)$"));
    ServiceAnswer answer;
    const QRegularExpressionMatch match = form.match(location);
    if (!match.hasMatch())
        return answer;
    QStringList fields = match.captured(1).split(QLatin1Char('|'));
    answer.isAnswer = true;
    answer.found = fields.first() != QLatin1String("introuvable");
    // The token stands after the coordinates, zoom and precision, or right
    // after "introuvable"; whatever follows it is details, which may hold
    // a "|" of their own.
    const int tokenAt = answer.found ? 3 : 1;
    if (fields.size() > tokenAt && isToken(fields.at(tokenAt))) {
        answer.token = fields.at(tokenAt).toLower();
        readDetails(fields.mid(tokenAt + 1).join(QLatin1Char('|')), answer);
        fields = fields.mid(0, tokenAt);
    } else if (fields.size() >= 2 && isToken(fields.last())) {
        // An answer short of a field still gives its token when it comes last:
        // "48.85,2.35|18|0a1b2c3d" has three fields, so the token is taken off the end and the
        // precision stays empty.
        answer.token = fields.takeLast().toLower();
    }
    if (answer.found && fields.size() >= 3)
        answer.precision = fields.at(2);
    return answer;
}

UpstreamWait readUpstreamWait(const QString &pageTitle)
{
    UpstreamWait wait;
    const QStringList fields = pageTitle.split(QLatin1Char('|'));
    if (fields.size() != 3 || fields.at(0) != QLatin1String("attente-en-ligne") ||
        !isToken(fields.at(2)))
        return wait;
    bool ok = false;
    // limitMs and token are filled even when the limit is no positive number; waiting alone tells
    // whether they count.
    wait.limitMs = fields.at(1).toInt(&ok);
    wait.waiting = ok && wait.limitMs > 0;
    wait.token = fields.at(2).toLower();
    return wait;
}

QString requestToken(const QString &requestAddress)
{
    // The text as the browser is handed it: read tolerantly, a "%" that
    // starts no escape makes every "%" of the address literal.
    static const QLatin1String tag("hloc=");
    const QString fragment = QUrl(requestAddress, QUrl::TolerantMode).fragment(QUrl::FullyEncoded);
    if (!fragment.startsWith(tag))
        return QString();
    const QString text = fragment.mid(tag.size());
    quint32 hash = 0x811c9dc5u;
    // Only ASCII letters and digits reach the hash, so each c fits in one byte as FNV-1a expects,
    // and "%C3%A9" or "%20" leaves it unchanged.
    const auto add = [&hash](uint c) {
        if (!isAsciiLetterOrDigit(c))
            return;
        hash ^= c;
        hash *= 0x01000193u;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('%') && i + 2 < text.size() && isHex(text.at(i + 1)) &&
            isHex(text.at(i + 2))) {
            add(text.mid(i + 1, 2).toUInt(nullptr, 16));
            i += 2;
            continue;
        }
        add(text.at(i).unicode());
    }
    // Zero padding keeps the eight digits isToken() demands: a hash of 0x1a2b is written
    // "00001a2b".
    return QStringLiteral("%1").arg(hash, kTokenLength, 16, QLatin1Char('0'));
}

Freshness freshnessOf(const ServiceAnswer &answer, const QString &expectedToken)
{
    if (!answer.isAnswer || answer.token.isEmpty())
        return Freshness::Unknown;
    // Both tokens must be lowercase for this comparison; the reader and requestToken() see to
    // that.
    return answer.token == expectedToken ? Freshness::Fresh : Freshness::Stale;
}

} // namespace gc
