/*
 * Serialises the candidates of a row to JSON and keeps one such list, filed under the key of the
 * page it belongs to. Setting a page replaces the stored pair, and the script handed out carries
 * the list only when the key asked for is the stored one. The way back, reading a choice from a
 * page's fragment, shares no state with this: its caller supplies the key and the count.
 */
#include "preview/map_candidates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace gc::preview {

namespace {

struct PageCandidates {
    QString key;
    QByteArray json = "[]";
};

PageCandidates &shownPage()
{
    static PageCandidates page;
    return page;
}

} // namespace

QByteArray candidatesJson(const QList<MapCandidate> &candidates)
{
    QJsonArray list;
    for (const MapCandidate &c : candidates) {
        list.append(QJsonObject{{QStringLiteral("numero"), c.number},
                                {QStringLiteral("lat"), c.latitude},
                                {QStringLiteral("lon"), c.longitude},
                                {QStringLiteral("libelle"), c.label},
                                {QStringLiteral("score"), c.score},
                                {QStringLiteral("classe"), c.type},
                                {QStringLiteral("distance"), c.distance},
                                {QStringLiteral("retenu"), c.taken}});
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

std::optional<int> candidateChoiceFromFragment(const QString &fragment, const QString &pageKey,
                                               int count)
{
    // The page's key is captured and compared afterwards, so one compiled expression serves every
    // page. The single digit bounds a choice to 1 to 9, whatever the count.
    static const QRegularExpression form(
        QStringLiteral("^%1([0-9a-zA-Z]+),([1-9])$")
            .arg(QRegularExpression::escape(QLatin1String(kCandidateChoiceKey))));
    const QRegularExpressionMatch match = form.match(fragment);
    if (pageKey.isEmpty() || !match.hasMatch() || match.capturedView(1) != pageKey)
        return std::nullopt;
    const int number = match.capturedView(2).toInt();
    // With a count of 3, a choice of 4 has the right form but yields nothing; a count of 0 refuses
    // every choice.
    if (number > count)
        return std::nullopt;
    return number;
}

void setPageCandidates(const QString &pageKey, const QList<MapCandidate> &candidates)
{
    shownPage() = PageCandidates{pageKey, candidatesJson(candidates)};
}

QByteArray pageCandidatesScript(const QString &pageKey)
{
    const PageCandidates &page = shownPage();
    // The stored key is empty until a page is set, so equality alone would let an empty key match.
    const QByteArray json = !pageKey.isEmpty() && pageKey == page.key ? page.json : "[]";
    return "var gcPageCandidates = " + json + ";\n";
}

} // namespace gc::preview
