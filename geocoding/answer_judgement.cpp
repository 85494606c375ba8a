/*
 * Compares what a street-level service found with what the row says, and leaves the verdict in the
 * answer as a precision and a note. judgeAnswer starts from the first candidate's type, gathers
 * reasons for doubt as notes, and turns the precision to Check when there is one. isCityWritten
 * supplies one of these reasons: it compares names first, then gazetteer entries and their
 * parents, and answers true when it has nothing to judge by.
 */
#include "geocoding/answer_judgement.h"

#include "geocoding/postcode.h"
#include "service/gazetteer.h"
#include "service/place_name.h"

#include <QStringList>

#include <algorithm>

namespace gc {

namespace {

using service::Gazetteer;

// True when `part` occurs in `whole` as a run of neighbouring words in the same order. An empty
// `part` is refused first, since std::search finds an empty sequence in anything.
bool holdsWords(const QList<QByteArray> &whole, const QList<QByteArray> &part)
{
    if (part.isEmpty() || part.size() > whole.size())
        return false;
    return std::search(whole.cbegin(), whole.cend(), part.cbegin(), part.cend()) != whole.cend();
}

// The codes that stand for the same commune as entry `i`: its own and, for
// an arrondissement or a former commune, that of the commune it belongs to.
QStringList codesOf(const Gazetteer &gazetteer, int i)
{
    const Gazetteer::Entry &e = gazetteer.entries().at(i);
    QStringList codes{QString::fromLatin1(e.code)};
    if (e.parent >= 0)
        codes << QString::fromLatin1(gazetteer.entries().at(e.parent).code);
    return codes;
}

// Arrondissements are left out, so that a city listed along with its own doesn't count as several
// communes.
int communesAmong(const Gazetteer &gazetteer, const QList<int> &entries)
{
    return int(std::count_if(entries.cbegin(), entries.cend(), [&](int i) {
        return gazetteer.entries().at(i).kind != Gazetteer::Kind::Arrondissement;
    }));
}

QString joined(const QStringList &notes)
{
    return notes.join(QStringLiteral(" ; "));
}

} // namespace

bool isCityWritten(const QString &written, const QString &foundCity, const QString &foundCode,
                   const Gazetteer &gazetteer)
{
    const service::CityQuery asked = service::parseCityQuery(written, QStringView());
    if (asked.key.isEmpty())
        return true;
    const QList<QByteArray> foundWords = service::nameWords(foundCity);
    if (!foundWords.isEmpty() &&
        (service::nameKey(foundCity) == asked.key || holdsWords(foundWords, asked.words)))
        return true;
    bool exact = true;
    const QList<int> named = gazetteer.placesNamed(written, &exact);
    // A name the gazetteer does not know says nothing of the commune meant.
    if (named.isEmpty())
        return true;
    const QString code = foundCode.trimmed();
    for (int i : named) {
        if (!code.isEmpty() && codesOf(gazetteer, i).contains(code, Qt::CaseInsensitive))
            return true;
        const Gazetteer::Entry &e = gazetteer.entries().at(i);
        // A misspelt name that is the found one's, within the edits allowed.
        if (!foundWords.isEmpty() && e.key == service::nameKey(foundCity))
            return true;
    }
    if (!code.isEmpty()) {
        // The found commune may be an arrondissement or a former commune of
        // the one written.
        for (int i = 0; i < gazetteer.entries().size(); ++i) {
            const Gazetteer::Entry &e = gazetteer.entries().at(i);
            if (QString::fromLatin1(e.code).compare(code, Qt::CaseInsensitive) != 0 || e.parent < 0)
                continue;
            // The opposite direction to codesOf: that climbs from the place written to its parent,
            // this from the place found. Both climb one level only.
            if (named.contains(e.parent))
                return true;
        }
    }
    return false;
}

void judgeAnswer(const GeocodeQuery &query, GeocodeAnswer &answer, const Gazetteer &gazetteer)
{
    if (answer.source == GeocodeAnswer::Source::Gazetteer)
        return;
    const Candidate *best = answer.best();
    // Only an answer of NotFound says the address is unknown; a failure, or a Found without
    // candidates, gives None.
    if (!answer.isFound() || !best) {
        answer.precision = answer.status == GeocodeAnswer::Status::NotFound ? Precision::NotFound
                                                                            : Precision::None;
        return;
    }
    answer.precision = best->type;
    QStringList notes;
    if (!best->note.isEmpty())
        notes << best->note;
    const QString where =
        QStringLiteral("trouvé à ") + QString(best->city + u' ' + best->postcode).simplified();
    const QString postcode = normalPostcode(query.postcode).trimmed();
    const QString wanted = departementOf(postcode);
    // The postcode decides, and the commune code steps in only when no département comes out of
    // it.
    QString found = departementOf(best->postcode);
    if (found.isEmpty())
        found = departementOf(best->citycode);
    // Both sides must be known: a missing postcode is no sign of a mismatch.
    const bool otherDepartement = !wanted.isEmpty() && !found.isEmpty() && wanted != found;
    const bool otherCommune = !query.city.trimmed().isEmpty() &&
                              (!best->city.isEmpty() || !best->citycode.isEmpty()) &&
                              !isCityWritten(query.city, best->city, best->citycode, gazetteer);
    if (otherDepartement || otherCommune)
        notes << where;
    if (postcode.isEmpty() && !query.city.trimmed().isEmpty()) {
        bool exact = false;
        const QList<int> named = gazetteer.placesNamed(query.city, &exact);
        // A name matched inexactly counts as 0, so a misspelling close to several communes isn't
        // reported as a shared name.
        const int communes = exact ? communesAmong(gazetteer, named) : 0;
        if (communes > 1)
            notes << QStringLiteral("%1 communes portent ce nom").arg(communes);
    }
    // The margin absorbs binary rounding: 0.90 - 0.85 comes out slightly above 0.05 in doubles,
    // yet must count as close. A candidate without a score is never compared.
    if (answer.candidates.size() > 1 && best->score && answer.candidates.at(1).score &&
        *best->score - *answer.candidates.at(1).score <= kCloseScore + 1e-9) {
        QString close = QStringLiteral("autre résultat proche");
        if (!answer.candidates.at(1).label.isEmpty())
            close += QStringLiteral(" : ") + answer.candidates.at(1).label;
        notes << close;
    }
    // The candidate's own note is passed on but is no doubt by itself: alone it gives 1 > 1,
    // false; with a "trouvé à" note added, 2 > 1 makes it Check.
    const bool doubtful = notes.size() > (best->note.isEmpty() ? 0 : 1);
    if (doubtful)
        answer.precision = Precision::Check;
    answer.note = joined(notes);
}

} // namespace gc
