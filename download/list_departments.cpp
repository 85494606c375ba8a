/*
 * Counts how many rows of an address list fall in each département and returns the départements
 * with the most rows first. departmentsOfList() tries its sources row by row and stops at the
 * first that answers: the file's own INSEE columns, the city code found for the row, the
 * gazetteer, then the postcode's digits. Rows that none of them places are left out of the counts.
 */
#include "download/list_departments.h"

#include "addresses/text_fold.h"
#include "document/address_document.h"
#include "download/departments.h"
#include "geocoding/postcode.h"
#include "service/gazetteer.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace gc::download {

namespace {

// Names a file gives its column of INSEE codes, words run together.
bool namesInseeCodes(const QString &header)
{
    static const QStringList names{
        QStringLiteral("insee"),         QStringLiteral("codeinsee"),
        QStringLiteral("inseecode"),     QStringLiteral("codeinseecommune"),
        QStringLiteral("codecommune"),   QStringLiteral("codecommuneinsee"),
        QStringLiteral("citycode"),      QStringLiteral("depcom"),
        QStringLiteral("cog"),           QStringLiteral("codegeo"),
        QStringLiteral("resultcitycode")};
    // Joined without separators, so a header split into "code" and "insee" matches "codeinsee".
    std::string joined;
    for (const std::string &word : addresses::foldWords(QStringView(header)))
        joined += word;
    return names.contains(QString::fromStdString(joined));
}

// The département of an INSEE code ("54084", "2A004", "97411"); empty for
// a text that is none.
QString departmentOfInsee(const QString &text)
{
    static const QRegularExpression insee(QStringLiteral("^(\\d{5}|2[AB]\\d{3})$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Upper case first, so "2a004" gives "2A". "54084" gives "54" and "97411" gives "974", as
    // codes from 97 and 98 take three characters. "1004", short of its leading zero, matches
    // nothing, and the caller goes on to its next source.
    const QString code = text.trimmed().toUpper();
    if (!insee.match(code).hasMatch())
        return QString();
    const bool overseas =
        code.startsWith(QLatin1String("97")) || code.startsWith(QLatin1String("98"));
    return departmentCode(code.left(overseas ? 3 : 2));
}

// The département a postcode alone points to: its first digits, Corsica's
// by its number (20000 to 20199 in Corse-du-Sud).
QString departmentOfPostcode(const QString &postcode)
{
    const QString normal = normalPostcode(postcode);
    const QString department = departementOf(normal);
    // Corsican postcodes begin with 20, which is no current département code: 20090 gives 2A,
    // 20200 gives 2B.
    if (department == QLatin1String("20"))
        return normal.toInt() < 20200 ? QStringLiteral("2A") : QStringLiteral("2B");
    return departmentCode(department);
}

} // namespace

QList<DepartmentNeed> departmentsOfList(const AddressDocument &document,
                                        const service::Gazetteer &gazetteer)
{
    QList<int> inseeColumns;
    for (int i = 0; i < document.keptHeader.size(); ++i) {
        if (namesInseeCodes(document.keptHeader.at(i)))
            inseeColumns << i;
    }
    QHash<QString, int> rows;
    QHash<QString, QString> byPlace; // "city|postcode": département, read once
    for (int r = 0; r < document.rowCount(); ++r) {
        QString department;
        const QStringList kept = document.keptCells(r);
        for (int column : std::as_const(inseeColumns)) {
            // value() gives an empty text for a row shorter than the header, where at() would be
            // out of range.
            department = departmentOfInsee(kept.value(column));
            if (!department.isEmpty())
                break;
        }
        if (department.isEmpty())
            department = departmentOfInsee(document.mark(r).foundCitycode);
        const AddressDocument::Row &row = document.rows.at(r);
        const QString city = row[ColCity].trimmed();
        const QString postcode = row[ColPostcode].trimmed();
        if (department.isEmpty() && (!city.isEmpty() || !postcode.isEmpty())) {
            const QString place = city + u'|' + postcode;
            const auto known = byPlace.constFind(place);
            if (known != byPlace.cend()) {
                department = *known;
            } else {
                // Asked before the postcode's digits, because one postcode can serve communes of
                // two départements.
                if (const auto match = gazetteer.find(city, postcode))
                    department = departmentCode(match->department);
                if (department.isEmpty() && !postcode.isEmpty())
                    department = departmentOfPostcode(postcode);
                // An empty result is stored too, so a place that cannot be resolved is not
                // searched again for the next row.
                byPlace.insert(place, department);
            }
        }
        if (!department.isEmpty())
            ++rows[department];
    }
    const QStringList order = departmentCodes();
    QList<DepartmentNeed> needs;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        needs << DepartmentNeed{it.key(), it.value()};
    // QHash has no fixed order, so ties need a rule: two départements with 12 rows each come in
    // the order of departmentCodes(), and one with 30 comes before both.
    std::sort(needs.begin(), needs.end(), [&](const DepartmentNeed &a, const DepartmentNeed &b) {
        if (a.rows != b.rows)
            return a.rows > b.rows;
        return order.indexOf(a.code) < order.indexOf(b.code);
    });
    return needs;
}

} // namespace gc::download
