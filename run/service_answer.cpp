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
    if (fields.size() >= 2 && isToken(fields.last()))
        answer.token = fields.takeLast().toLower();
    answer.found = fields.first() != QLatin1String("introuvable");
    if (answer.found && fields.size() >= 3)
        answer.precision = fields.at(2);
    return answer;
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
    return QStringLiteral("%1").arg(hash, kTokenLength, 16, QLatin1Char('0'));
}

Freshness freshnessOf(const ServiceAnswer &answer, const QString &expectedToken)
{
    if (!answer.isAnswer || answer.token.isEmpty())
        return Freshness::Unknown;
    return answer.token == expectedToken ? Freshness::Fresh : Freshness::Stale;
}

} // namespace gc
