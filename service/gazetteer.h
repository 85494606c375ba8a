#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace gc::service {

// A place of the offline gazetteer, for drawing a map without the network.
struct Place {
    QString name;
    double latitude;
    double longitude;
    int population;
};

// The communes (and arrondissements of Paris, Lyon and Marseille) whose own
// position lies within `radiusKm` of the point, most populous first, at most
// `limit` of them. Needs no web engine.
QList<Place> placesNear(double latitude, double longitude, double radiusKm, int limit);

// How a place's position was found.
enum class Placement {
    Own,              // a place lying in the commune (or its parent's, for a former commune)
    Postcode,         // the centre of the placed communes sharing its postcode
    Intercommunality, // the centre of the placed communes of its intercommunality (EPCI)
    Arrondissement,   // the centre of the placed communes of its arrondissement
    Department,       // the centre of the placed communes of its département
};

// True when the placement stands for the place only roughly (the centre of
// its intercommunality, arrondissement or département): for the user to
// check.
bool isRoughPlacement(Placement placement);
// What the placement says to the user, in French; empty for Own.
QString placementNote(Placement placement);

struct PlaceMatch {
    QString name;
    QString code; // INSEE code of the commune or arrondissement
    double latitude = 0;
    double longitude = 0;
    Placement placement = Placement::Own;
    // The position may stand for another place than the one meant: a rough
    // placement, a name several communes bear, a postcode of none.
    bool toCheck = false;
    QString note;       // how the position was found, when not plainly the commune's own
    QString postcode;   // the first postcode serving it, five digits; empty when none
    QString department; // its département's code ("29", "2A", "974")
    // When the name written is one several communes bear and nothing
    // written says which: the others, most likely first (see
    // kMostNamesakes); the match itself is the most likely of all.
    QList<PlaceMatch> namesakes;
};

// The most namesakes a match names besides itself.
inline constexpr int kMostNamesakes = 4;

// A position found for a place from its neighbours.
struct Fallback {
    Placement placement = Placement::Department;
    double latitude = 0;
    double longitude = 0;
};

// The communes of France (overseas included) with their postcodes,
// population and position, compiled at build time from open data.
class Gazetteer {
public:
    enum class Kind { Commune, Arrondissement, FormerCommune };

    struct Entry {
        QString name;
        QByteArray code;
        QByteArray department;
        QByteArray key;         // nameKey(name)
        quint32 characters = 0; // characterSet(key)
        QList<int> postcodes;
        int population = 0;
        Kind kind = Kind::Commune;
        int parent = -1; // index of the commune an arrondissement or former commune belongs to
        int arrondissement = 0;      // its number, for an arrondissement
        QByteArray district;         // code of the département's arrondissement it lies in
        QByteArray intercommunality; // SIREN code of its EPCI
        bool placed = false;
        double latitude = 0;
        double longitude = 0;
        Placement placement = Placement::Own;
    };

    // Reads the compiled text form; lines that do not parse are skipped
    // (and counted in `rejected` when given).
    static Gazetteer fromText(const QByteArray &text, int *rejected = nullptr);

    // The gazetteer built into the program, read on first use.
    static const Gazetteer &builtIn();

    // The place an address's city and postcode cells name, if any.
    std::optional<PlaceMatch> find(QStringView city, QStringView postcode) const;

    QList<Place> near(double latitude, double longitude, double radiusKm, int limit) const;

    // The entries a written city name names, read as find() reads the city
    // cell (CEDEX, an arrondissement number, a département in brackets
    // aside): those of that name, articles aside, else those it names
    // misspelt. `exact` says which it was.
    QList<int> placesNamed(QStringView city, bool *exact = nullptr) const;

    // Where the entry would stand without a position of its own: the centre
    // of the communes at their own position sharing its postcode, else of
    // its intercommunality, its arrondissement, its département, leaving the
    // entry itself out. Empty when none of them holds such a commune.
    std::optional<Fallback> fallback(int entry) const;

    const QList<Entry> &entries() const { return m_entries; }

private:
    // Sums of the positions of the communes at their own position, by
    // postcode, intercommunality, arrondissement and département.
    struct Centre {
        double latitude = 0;
        double longitude = 0;
        int count = 0;
    };

    void index();
    QList<int> withKey(const QByteArray &key) const;
    QList<int> withPostcode(int postcode) const;
    QList<int> inDepartment(const QByteArray &department) const;
    int communeWithCode(QByteArrayView code) const;

    void placeByNeighbours();
    PlaceMatch matchOf(int entry) const;
    PlaceMatch matchAtCentre(int entry, const Centre &centre, Placement placement) const;
    std::optional<PlaceMatch> placeOfPostcode(int postcode) const;
    std::optional<PlaceMatch> placeOfDepartment(const QList<QByteArray> &departments) const;
    std::optional<int> pickBest(const QList<int> &candidates) const;
    // `candidates` most likely first, as pickBest() ranks them.
    QList<int> ranked(QList<int> candidates) const;
    QList<int> fuzzyMatches(const QByteArray &key, const QList<int> &scope) const;
    QList<int> fuzzyMatchesEverywhere(const QByteArray &key) const;
    QList<int> namesHoldingWords(const QList<QByteArray> &words, const QList<int> &scope) const;
    int arrondissementOf(int commune, int number) const;

    QList<Entry> m_entries;
    // Entry indices sorted by what they are looked up by; sorted lists cost
    // far less to build than hash tables and answer about as fast here.
    QList<int> m_byKey;
    QList<std::pair<QByteArray, int>> m_byKeyWithoutArticle; // "Havre" for Le Havre
    QList<std::pair<int, int>> m_byPostcode;                 // postcode, entry
    QList<int> m_byDepartment;
    QList<int> m_communesByCode;
    QList<QList<int>> m_byKeyLength;

    QHash<int, Centre> m_postcodeCentres;
    QHash<QByteArray, Centre> m_intercommunalityCentres;
    QHash<QByteArray, Centre> m_districtCentres;
    QHash<QByteArray, Centre> m_departmentCentres;
};

} // namespace gc::service
