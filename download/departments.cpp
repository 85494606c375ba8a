/*
 * Turns what a user writes about départements into the codes used in the base's file names, and
 * codes into names. It all rests on one constant table, searched from top to bottom by find().
 * departmentCode() tidies a single word before looking it up, and readDepartmentList() applies it
 * to each word of a list. The table's order is also the order departmentCodes() returns, hence the
 * order of a download of "france".
 */
#include "download/departments.h"

#include <QRegularExpression>

#include <iterator>

namespace gc::download {

namespace {

// Codes are text, not numbers: "2A" and "2B" have a letter, and "01" must keep its zero.
struct Department {
    const char *code;
    const char *name;
};

// The Code officiel géographique's names.
constexpr Department kDepartments[] = {
    {"01", "Ain"},
    {"02", "Aisne"},
    {"03", "Allier"},
    {"04", "Alpes-de-Haute-Provence"},
    {"05", "Hautes-Alpes"},
    {"06", "Alpes-Maritimes"},
    {"07", "Ardèche"},
    {"08", "Ardennes"},
    {"09", "Ariège"},
    {"10", "Aube"},
    {"11", "Aude"},
    {"12", "Aveyron"},
    {"13", "Bouches-du-Rhône"},
    {"14", "Calvados"},
    {"15", "Cantal"},
    {"16", "Charente"},
    {"17", "Charente-Maritime"},
    {"18", "Cher"},
    {"19", "Corrèze"},
    {"2A", "Corse-du-Sud"},
    {"2B", "Haute-Corse"},
    {"21", "Côte-d'Or"},
    {"22", "Côtes-d'Armor"},
    {"23", "Creuse"},
    {"24", "Dordogne"},
    {"25", "Doubs"},
    {"26", "Drôme"},
    {"27", "Eure"},
    {"28", "Eure-et-Loir"},
    {"29", "Finistère"},
    {"30", "Gard"},
    {"31", "Haute-Garonne"},
    {"32", "Gers"},
    {"33", "Gironde"},
    {"34", "Hérault"},
    {"35", "Ille-et-Vilaine"},
    {"36", "Indre"},
    {"37", "Indre-et-Loire"},
    {"38", "Isère"},
    {"39", "Jura"},
    {"40", "Landes"},
    {"41", "Loir-et-Cher"},
    {"42", "Loire"},
    {"43", "Haute-Loire"},
    {"44", "Loire-Atlantique"},
    {"45", "Loiret"},
    {"46", "Lot"},
    {"47", "Lot-et-Garonne"},
    {"48", "Lozère"},
    {"49", "Maine-et-Loire"},
    {"50", "Manche"},
    {"51", "Marne"},
    {"52", "Haute-Marne"},
    {"53", "Mayenne"},
    {"54", "Meurthe-et-Moselle"},
    {"55", "Meuse"},
    {"56", "Morbihan"},
    {"57", "Moselle"},
    {"58", "Nièvre"},
    {"59", "Nord"},
    {"60", "Oise"},
    {"61", "Orne"},
    {"62", "Pas-de-Calais"},
    {"63", "Puy-de-Dôme"},
    {"64", "Pyrénées-Atlantiques"},
    {"65", "Hautes-Pyrénées"},
    {"66", "Pyrénées-Orientales"},
    {"67", "Bas-Rhin"},
    {"68", "Haut-Rhin"},
    {"69", "Rhône"},
    {"70", "Haute-Saône"},
    {"71", "Saône-et-Loire"},
    {"72", "Sarthe"},
    {"73", "Savoie"},
    {"74", "Haute-Savoie"},
    {"75", "Paris"},
    {"76", "Seine-Maritime"},
    {"77", "Seine-et-Marne"},
    {"78", "Yvelines"},
    {"79", "Deux-Sèvres"},
    {"80", "Somme"},
    {"81", "Tarn"},
    {"82", "Tarn-et-Garonne"},
    {"83", "Var"},
    {"84", "Vaucluse"},
    {"85", "Vendée"},
    {"86", "Vienne"},
    {"87", "Haute-Vienne"},
    {"88", "Vosges"},
    {"89", "Yonne"},
    {"90", "Territoire de Belfort"},
    {"91", "Essonne"},
    {"92", "Hauts-de-Seine"},
    {"93", "Seine-Saint-Denis"},
    {"94", "Val-de-Marne"},
    {"95", "Val-d'Oise"},
    {"971", "Guadeloupe"},
    {"972", "Martinique"},
    {"973", "Guyane"},
    {"974", "La Réunion"},
    {"975", "Saint-Pierre-et-Miquelon"},
    {"976", "Mayotte"},
    {"977", "Saint-Barthélemy"},
    {"978", "Saint-Martin"},
    {"984", "Terres australes et antarctiques françaises"},
    {"986", "Wallis-et-Futuna"},
    {"987", "Polynésie française"},
    {"988", "Nouvelle-Calédonie"},
};

// The match is exact, case included: "2A" is found, "2a" and "1" are not, so written text has to
// go through departmentCode() first. The pointer leads into the constant table and stays valid; it
// is null for an unknown code.
const Department *find(const QString &code)
{
    for (const Department &d : kDepartments) {
        if (code == QLatin1String(d.code))
            return &d;
    }
    return nullptr;
}

} // namespace

QStringList departmentCodes()
{
    QStringList codes;
    codes.reserve(qsizetype(std::size(kDepartments)));
    for (const Department &d : kDepartments)
        codes << QString::fromLatin1(d.code);
    return codes;
}

// Names hold accented letters and are decoded as UTF-8; the codes are plain ASCII, for which
// Latin-1 is enough.
QString departmentName(const QString &code)
{
    const Department *d = find(code);
    return d ? QString::fromUtf8(d->name) : QString();
}

// A code that is not in the table gives an empty name, so the result is then the code followed by
// a blank.
QString departmentTitle(const QString &code)
{
    return code + u' ' + departmentName(code);
}

QString departmentCode(const QString &text)
{
    QString code = text.trimmed().toUpper();
    // Only a lone digit gets a zero: "1" becomes "01" and " 2a " becomes "2A", while "001" stays
    // as it is and is not found.
    if (code.size() == 1 && code.at(0).isDigit())
        code.prepend(u'0');
    return find(code) ? code : QString();
}

std::optional<QStringList> readDepartmentList(const QString &text, QString *error)
{
    const auto refuse = [&](const QString &why) -> std::optional<QStringList> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // A run of separators counts as one, and empty pieces at either end are dropped: "54,
    // 57;;988," gives three words. Text made only of separators gives none and is refused like an
    // empty one.
    const QStringList words =
        text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return refuse(QStringLiteral("Indiquez les départements à télécharger, par exemple "
                                     "54,57,988, ou france pour tous."));
    QStringList codes;
    for (const QString &word : words) {
        // The word replaces the codes gathered so far and ends the reading, so what follows it is
        // not checked: "54 france xx" gives the whole table, but "xx france" is refused at "xx".
        if (word.compare(QLatin1String("france"), Qt::CaseInsensitive) == 0) {
            codes = departmentCodes();
            break;
        }
        const QString code = departmentCode(word);
        if (code.isEmpty()) {
            // "20" is not in the table, Corsica being split in two, so the refusal tells the user
            // which codes to write instead.
            const bool corsica = word.trimmed() == QLatin1String("20");
            // One unknown word refuses the whole list; the codes already read are not returned.
            return refuse(QStringLiteral("Département inconnu : « %1 »").arg(word) +
                          (corsica ? QStringLiteral(" (la Corse se donne 2A ou 2B).")
                                   : QStringLiteral(" (01 à 95, 2A, 2B, 971 à 978, 984, 986 "
                                                    "à 988, ou france).")));
        }
        // The comparison is between tidied codes, so "1,01,54" gives 01 and 54.
        if (!codes.contains(code))
            codes << code;
    }
    return codes;
}

} // namespace gc::download
