/*
 * Draws plausible French street and place names from fixed lists. StreetNames::draw() picks a
 * street type by weight, then a body from one of five families, and joins the two; an empty type
 * gives a bare place name instead. The object holds only the commune names used in bodies, and all
 * randomness comes from the engine the caller passes in. The number of draws differs from name to
 * name, so editing a list or a share also changes the names that follow under the same seed. Names
 * may repeat: keeping them distinct is up to the caller.
 */
#include "synthetic_names.h"

#include <cmath>
#include <iterator>

namespace ban {

namespace {

// A weight counts only relative to the sum of its table, which type() adds up itself, so entries
// can be added or changed without adjusting the others.
struct Weighted {
    const char *text;
    int weight;
};

// The weights add up to 1037, so "Rue" comes up about 39% of the time. The last entry's empty
// text, about 4%, makes draw() return a place name without a type.
constexpr Weighted kTypes[] = {
    {"Rue", 400},    {"Chemin", 160}, {"Impasse", 120},    {"Route", 80},     {"Allée", 70},
    {"Avenue", 40},  {"Place", 30},   {"Lotissement", 20}, {"Boulevard", 12}, {"Résidence", 10},
    {"Square", 5},   {"Quai", 5},     {"Passage", 5},      {"Sentier", 5},    {"Cours", 3},
    {"Faubourg", 2}, {"Ruelle", 5},   {"Hameau", 5},       {"Rond-Point", 2}, {"Montée", 3},
    {"Venelle", 2},  {"Clos", 6},     {"Cité", 4},         {"Voie", 3},       {"", 40},
};

// The most common names, most common first.
const char *const kCommon[] = {
    "de la Gare",
    "de l'Église",
    "du Moulin",
    "de la Mairie",
    "des Écoles",
    "du Stade",
    "Victor Hugo",
    "Jean Jaurès",
    "Pasteur",
    "du Château",
    "de la Paix",
    "Charles de Gaulle",
    "du Général de Gaulle",
    "de la République",
    "Jean Moulin",
    "des Lilas",
    "des Acacias",
    "du Lavoir",
    "de la Fontaine",
    "du Cimetière",
    "des Jardins",
    "du Puits",
    "de la Forge",
    "du Pont",
    "de la Croix",
    "des Vignes",
    "du Bois",
    "des Prés",
    "des Champs",
    "de la Poste",
    "Principale",
    "du Four",
    "de la Chapelle",
    "des Tilleuls",
    "du 8 Mai 1945",
    "du 11 Novembre 1918",
    "du 19 Mars 1962",
    "du 14 Juillet",
    "de la Libération",
    "de la Liberté",
    "des Peupliers",
    "des Chênes",
    "du Parc",
    "de la Source",
    "Nationale",
    "Gambetta",
    "Jules Ferry",
    "Émile Zola",
    "Anatole France",
    "Paul Bert",
    "Voltaire",
    "Jean Jacques Rousseau",
    "Louis Pasteur",
    "Aristide Briand",
    "Georges Clemenceau",
    "du Maréchal Foch",
    "du Maréchal Leclerc",
    "Jeanne d'Arc",
    "Saint-Martin",
    "Saint-Pierre",
    "Notre-Dame",
    "du Presbytère",
    "du Calvaire",
    "des Sports",
    "de la Résistance",
    "des Fleurs",
    "des Rosiers",
    "des Mimosas",
    "du Centre",
    "de Verdun",
    "de Paris",
    "du Bourg",
    "des Vergers",
    "du Vieux Moulin",
    "de la Vallée",
    "du Coteau",
    "Pierre Curie",
    "Marie Curie",
    "Albert Camus",
    "Antoine de Saint-Exupéry",
    "Jean de la Fontaine",
    "Molière",
    "Alphonse Daudet",
    "Frédéric Mistral",
};

// Joined with a surname in body(), after a title in one case out of ten.
const char *const kFirstNames[] = {
    "Jean",      "Pierre",   "Louis",    "Paul",     "Jacques",    "Henri",   "Georges", "André",
    "Marcel",    "Joseph",   "François", "Charles",  "Émile",      "Albert",  "Robert",  "René",
    "Michel",    "Marie",    "Jeanne",   "Louise",   "Marguerite", "Anne",    "Lucie",   "Suzanne",
    "Simone",    "Germaine", "Édouard",  "Gustave",  "Eugène",     "Auguste", "Camille", "Claude",
    "Daniel",    "Étienne",  "Félix",    "Gabriel",  "Hector",     "Jules",   "Léon",    "Lucien",
    "Maurice",   "Nicolas",  "Olivier",  "Philippe", "Raymond",    "Roger",   "Victor",  "Yves",
    "Alexandre", "Antoine",  "Bernard",  "Denis",    "Fernand",    "Gaston",  "Guy",     "Hubert",
};

// Also used by placeName(), where a surname may follow the noun.
const char *const kSurnames[] = {
    "Martin",      "Bernard",   "Dubois",   "Thomas",    "Robert",    "Richard",  "Petit",
    "Durand",      "Leroy",     "Moreau",   "Simon",     "Laurent",   "Lefebvre", "Michel",
    "Garcia",      "David",     "Bertrand", "Roux",      "Vincent",   "Fournier", "Morel",
    "Girard",      "André",     "Lefèvre",  "Mercier",   "Dupont",    "Lambert",  "Bonnet",
    "François",    "Martinez",  "Legrand",  "Garnier",   "Faure",     "Rousseau", "Blanc",
    "Guérin",      "Muller",    "Henry",    "Roussel",   "Nicolas",   "Perrin",   "Morin",
    "Mathieu",     "Clément",   "Gauthier", "Dumont",    "Lopez",     "Fontaine", "Chevalier",
    "Robin",       "Masson",    "Sanchez",  "Gérard",    "Nguyen",    "Boyer",    "Denis",
    "Lemaire",     "Duval",     "Joly",     "Gautier",   "Roger",     "Roche",    "Roy",
    "Noël",        "Meyer",     "Lucas",    "Meunier",   "Jean",      "Perez",    "Marchand",
    "Dufour",      "Blanchard", "Marie",    "Barbier",   "Brun",      "Dumas",    "Brunet",
    "Schmitt",     "Leroux",    "Colin",    "Fernandez", "Pierre",    "Renard",   "Arnaud",
    "Rolland",     "Caron",     "Aubert",   "Giraud",    "Leclerc",   "Vidal",    "Bourgeois",
    "Renaud",      "Lemoine",   "Picard",   "Gaillard",  "Philippe",  "Leclercq", "Lacroix",
    "Fabre",       "Dupuis",    "Olivier",  "Rodriguez", "Da Silva",  "Hubert",   "Louis",
    "Charles",     "Guillot",   "Rivière",  "Le Gall",   "Guillaume", "Adam",     "Rey",
    "Moulin",      "Gonzalez",  "Berger",   "Lecomte",   "Menard",    "Fleury",   "Deschamps",
    "Carpentier",  "Julien",    "Benoit",   "Paris",     "Maillard",  "Marchal",  "Aubry",
    "Vasseur",     "Le Roux",   "Renault",  "Jacquet",   "Collet",    "Prevost",  "Poirier",
    "Charpentier", "Royer",     "Huet",     "Baron",     "Dupuy",     "Pons",     "Paul",
    "Laine",       "Carre",     "Breton",   "Remy",      "Schneider", "Perrot",   "Guyot",
    "Barre",       "Marty",     "Cousin",   "Bouvier",   "Lebrun",    "Tessier",  "Bailly",
};

// Written after "du " in body(), so an entry has to make sense behind that word.
const char *const kTitles[] = {"Général",    "Docteur",   "Abbé",       "Maréchal", "Président",
                               "Commandant", "Capitaine", "Professeur", "Colonel"};

// Each entry carries its own "du", "de la" or "de l'", because body() puts nothing before it.
const char *const kSingulars[] = {
    "du Moulin",      "du Château",    "du Lavoir",     "du Puits",       "du Four",
    "du Pont",        "du Bois",       "du Parc",       "du Stade",       "du Calvaire",
    "du Verger",      "du Coteau",     "du Vallon",     "du Ruisseau",    "du Marais",
    "de l'Étang",     "du Canal",      "du Port",       "du Mont",        "du Tertre",
    "du Clos",        "du Pré",        "du Champ",      "du Chêne",       "de l'Orme",
    "du Hameau",      "du Plateau",    "du Val",        "du Gué",         "du Prieuré",
    "de la Gare",     "de la Mairie",  "de la Poste",   "de la Fontaine", "de la Croix",
    "de la Chapelle", "de la Forge",   "de la Source",  "de la Butte",    "de la Côte",
    "de la Garenne",  "de la Prairie", "de la Rivière", "de la Forêt",    "de la Tour",
    "de la Halle",    "de la Ferme",   "de la Grange",  "de la Lande",    "de la Roche",
    "de la Mare",     "de la Motte",   "de la Vigne",   "de la Plaine",
};

// Without an article, unlike the singulars: body() writes "des " first and may put a qualifier
// between the two.
const char *const kPlurals[] = {
    "Lilas",       "Acacias",     "Tilleuls",    "Peupliers",  "Chênes",     "Érables",
    "Saules",      "Bouleaux",    "Marronniers", "Platanes",   "Pins",       "Sapins",
    "Cerisiers",   "Pommiers",    "Noyers",      "Vignes",     "Prés",       "Champs",
    "Jardins",     "Vergers",     "Sources",     "Fontaines",  "Rochers",    "Genêts",
    "Bruyères",    "Fougères",    "Roses",       "Violettes",  "Mimosas",    "Jonquilles",
    "Coquelicots", "Hirondelles", "Alouettes",   "Mésanges",   "Écoles",     "Artisans",
    "Tanneurs",    "Tisserands",  "Forges",      "Moulins",    "Granges",    "Fermes",
    "Charmes",     "Frênes",      "Aulnes",      "Noisetiers", "Églantiers", "Lavandes",
    "Glycines",
};

// These go before the noun, as in "des Grands Chênes", while those of kQualifiers go after it, as
// in "du Moulin Vieux".
const char *const kPluralQualifiers[] = {"Grands", "Petits", "Hauts", "Vieux", "Beaux"};
const char *const kQualifiers[] = {"Vieux", "Grand", "Petit", "Haut", "Bas",
                                   "Neuf",  "Blanc", "Rouge", "Vert", "Long"};

const char *const kPlaceArticles[] = {"Le", "La", "Les"};
const char *const kPlaceNouns[] = {
    "Champ", "Croix",    "Bois",  "Moulin", "Pré",   "Val",      "Mont",   "Bourg", "Clos",
    "Fosse", "Grange",   "Haie",  "Motte",  "Noue",  "Ormeau",   "Plain",  "Roche", "Rue",
    "Saule", "Tuilerie", "Vigne", "Lande",  "Borde", "Métairie", "Maison", "Ferme", "Cour",
};
const char *const kPlaceAdjectives[] = {"Rond",  "Blanc", "Haut", "Bas",  "Neuf",  "Vieux",
                                        "Grand", "Petit", "Long", "Vert", "Brûlé", "Rouge"};

// The array's size is deduced from the argument, so the index always fits the list however it is
// edited; the distribution includes both ends, hence N - 1. The reference returned points into the
// table itself.
template <typename T, std::size_t N> const T &pick(const T (&items)[N], std::mt19937_64 &random)
{
    return items[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// True with probability p: chance(0.25, random) holds about one time in four. Each call uses up a
// draw, whatever the answer.
bool chance(double p, std::mt19937_64 &random)
{
    return std::uniform_real_distribution<double>(0, 1)(random) < p;
}

} // namespace

// An empty list is accepted; body() then has a fixed name to fall back on.
StreetNames::StreetNames(QList<QByteArray> places)
    : m_places(std::move(places))
{
}

// Lays the weights end to end and finds where a random point falls. A draw of 450 passes "Rue"
// (400), leaving 50, which is below the 160 of "Chemin".
QByteArray StreetNames::type(std::mt19937_64 &random) const
{
    int total = 0;
    for (const Weighted &t : kTypes)
        total += t.weight;
    int at = std::uniform_int_distribution<int>(0, total - 1)(random);
    for (const Weighted &t : kTypes) {
        if (at < t.weight)
            return t.text;
        at -= t.weight;
    }
    // The point is below the total, so the loop has returned by then; the line only gives the
    // function a value on every path.
    return "Rue";
}

// One draw chooses the family by cumulative limits: 25% common names, 25% people, 20% singular
// nouns, 15% plural nouns and 15% communes. Moving one limit changes the shares on both sides of
// it.
QByteArray StreetNames::body(std::mt19937_64 &random) const
{
    const double kind = std::uniform_real_distribution<double>(0, 1)(random);
    if (kind < 0.25) {
        // Zipf-like: the first names of the list far more often.
        const std::size_t n = std::size(kCommon);
        // Raising n + 1 to a uniform power gives 1 up to n + 1, denser at the low end; cutting to
        // a whole number and taking off 1 makes it an index. With the 84 names here, u = 0.5 gives
        // 85^0.5 = 9.2, so index 8, "Pasteur": about half the draws fall on the first nine names,
        // and the first alone gets some 16%. The minimum guards against rounding up to n + 1.
        const double u = std::uniform_real_distribution<double>(0, 1)(random);
        return kCommon[std::min(n - 1, std::size_t(std::pow(double(n + 1), u)) - 1)];
    }
    if (kind < 0.50) {
        QByteArray name;
        // The title comes with its own "du ", giving "du Docteur Jean Martin"; without one the
        // name stands bare after the street type, as in "Rue Jean Martin".
        if (chance(0.1, random))
            name += QByteArray("du ") + pick(kTitles, random) + ' ';
        return name + pick(kFirstNames, random) + ' ' + pick(kSurnames, random);
    }
    if (kind < 0.70) {
        QByteArray name = pick(kSingulars, random);
        if (chance(0.25, random))
            name += QByteArray(" ") + pick(kQualifiers, random);
        return name;
    }
    if (kind < 0.85) {
        QByteArray name = "des ";
        if (chance(0.2, random))
            name += QByteArray(pick(kPluralQualifiers, random)) + ' ';
        return name + pick(kPlurals, random);
    }
    // Needed before the draw below: with no places its upper bound would be −1, under the lower
    // one, which the distribution doesn't allow.
    if (m_places.isEmpty())
        return "du Bourg";
    const QByteArray &place =
        m_places[std::uniform_int_distribution<qsizetype>(0, m_places.size() - 1)(random)];
    return "de " + place;
}

QByteArray StreetNames::draw(std::mt19937_64 &random) const
{
    const QByteArray t = type(random);
    // Returns before body() is called, so the name has no type and no trailing or leading space.
    if (t.isEmpty())
        return placeName(random);
    QByteArray b = body(random);
    // Half of the "Rue Principale" become "Grande Rue". The tests run left to right, so chance()
    // draws only when both type and body match.
    if (t == "Rue" && b == "Principale" && chance(0.5, random))
        return "Grande Rue";
    return t + ' ' + b;
}

// Used for lieux-dits and for streets without a type, so the two can give the same name within a
// commune.
QByteArray placeName(std::mt19937_64 &random)
{
    QByteArray article = pick(kPlaceArticles, random);
    QByteArray name = article + ' ' + pick(kPlaceNouns, random);
    // Half the names get an adjective. The second chance applies to the other half, so 15% of all
    // names end in a surname and 35% stay as article and noun, for which there are only 3 × 27 =
    // 81 combinations.
    if (chance(0.5, random))
        name += QByteArray(" ") + pick(kPlaceAdjectives, random);
    else if (chance(0.3, random))
        name += QByteArray(" ") + pick(kSurnames, random);
    return name;
}

} // namespace ban
