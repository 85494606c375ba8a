// The classes rows are reviewed by: which a row falls in, which are worth
// a look online and offline, the repeated addresses, and the summary that
// counts them as the filter does.
#include "run/row_classes.h"
#include "support/run_fakes.h"

#include <QtTest>

using namespace gc;

// These let QTest columns and QFETCH carry the two types. They stand at global scope, outside the
// unnamed namespace, and ahead of the first addColumn that uses them.
Q_DECLARE_METATYPE(gc::RowClasses)
Q_DECLARE_METATYPE(gc::RowMark)

namespace {

// A data row and the classes it is given.
using Change = QPair<int, RowClasses>;

// A mark with the given precision and nothing else set. fromService is derived from the precision
// through isServicePosition, so the two agree as they would in a real row.
RowMark markOf(Precision precision)
{
    RowMark mark;
    mark.precision = precision;
    mark.fromService = isServicePosition(precision);
    return mark;
}

// Spells a set of classes as one string, so that a failed comparison shows readable words. The
// order is that of kRowClasses, not the order in which classes were added, and expected texts must
// follow it. An empty set gives an empty string.
QString words(RowClasses classes)
{
    QStringList list;
    for (const RowClass c : kRowClasses) {
        if (classes.has(c))
            list << rowClassWord(c);
    }
    return list.join(QStringLiteral(", "));
}

} // namespace

class TestRowClasses : public QObject {
    Q_OBJECT
private slots:
    void classesOfARow_data()
    {
        QTest::addColumn<RowMark>("mark");
        QTest::addColumn<bool>("hasCoordinates");
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<QString>("classes");
        QTest::newRow("numéro") << markOf(Precision::HouseNumber) << true << false << "numéro";
        QTest::newRow("commune") << markOf(Precision::Municipality) << true << false << "commune";
        QTest::newRow("à vérifier") << markOf(Precision::Check) << true << false << "à vérifier";
        QTest::newRow("introuvable")
            << markOf(Precision::NotFound) << false << false << "introuvable";
        // Same default precision and same lack of coordinates as the row "never asked" below; the
        // unplaced flag alone makes this one not found instead of giving it no class.
        RowMark unplaced;
        unplaced.unplaced = true;
        QTest::newRow("left by a run") << unplaced << false << false << "introuvable";
        // A default mark with coordinates: nothing was asked for the row, so its position can only
        // be credited to the file. Without coordinates the same mark falls in no class.
        QTest::newRow("from the file") << RowMark() << true << false << "du fichier";
        QTest::newRow("never asked") << RowMark() << false << false << "";
        QTest::newRow("placed by hand") << markOf(Precision::Manual) << true << false << "manuelle";
        // The offline class is added to that of the precision, so one row can be in two classes.
        RowMark offline = markOf(Precision::Municipality);
        offline.offline = true;
        QTest::newRow("commune placed offline")
            << offline << true << false << "commune, hors ligne";
        // Copied from the offline commune with one flag more. A choice takes the place of both the
        // precision class and the offline class: the result is "choisi" alone.
        RowMark chosen = offline;
        chosen.chosen = true;
        QTest::newRow("chosen, offline") << chosen << true << false << "choisi";
        // The repeated address is judged apart from the rest: it adds its class to a row with a
        // precision, to a chosen one and to one that has no other class.
        QTest::newRow("repeated street")
            << markOf(Precision::Street) << true << true << "rue, doublon";
        QTest::newRow("repeated, never asked") << RowMark() << false << true << "doublon";
        QTest::newRow("repeated, chosen") << chosen << true << true << "choisi, doublon";
    }
    void classesOfARow()
    {
        QFETCH(RowMark, mark);
        QFETCH(bool, hasCoordinates);
        QFETCH(bool, duplicate);
        QFETCH(QString, classes);
        QCOMPARE(words(classesOf(mark, hasCoordinates, duplicate)), classes);
    }

    // The commune is the best an offline service gives: no doubt then.
    void classesWorthALook_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("classes");
        // The words come in the order of kRowClasses, as words() lists them, and not by
        // importance.
        QTest::newRow("online") << false
                                << "lieu-dit, commune, code postal, à vérifier, introuvable, "
                                   "hors ligne, doublon";
        // Three classes drop out against the online list: the commune, the postcode and the
        // offline one, which would otherwise pick out rows merely for having been placed offline.
        QTest::newRow("offline") << true << "lieu-dit, à vérifier, introuvable, doublon";
    }
    void classesWorthALook()
    {
        QFETCH(bool, offline);
        QFETCH(QString, classes);
        QCOMPARE(words(classesToCheck(offline)), classes);
    }

    void sameAddress_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("identical") << QStringList{"12 rue de la Paix", "Paris", "75002"}
                                   << QStringList{"12 rue de la Paix", "Paris", "75002"} << true;
        // Case and accents are ignored, an apostrophe or a hyphen counts like a blank, and blanks
        // at the ends do not matter: "l'Église" and "l eglise " give the same key.
        QTest::newRow("case, accents, blanks and punctuation")
            << QStringList{"12, Rue de l'Église", "Saint-Étienne", "42000"}
            << QStringList{"12 rue de l eglise ", "SAINT ETIENNE", " 42000"} << true;
        // A postcode that has lost its leading zero, as when it is stored as a number, must still
        // match: "1000" is taken as "01000".
        QTest::newRow("four-digit postcode") << QStringList{"1 rue A", "Bourg", "01000"}
                                             << QStringList{"1 rue A", "Bourg", "1000"} << true;
        QTest::newRow("another number")
            << QStringList{"12 rue de la Paix", "Paris", "75002"}
            << QStringList{"14 rue de la Paix", "Paris", "75002"} << false;
        QTest::newRow("another postcode") << QStringList{"1 rue A", "Paris", "75001"}
                                          << QStringList{"1 rue A", "Paris", "75002"} << false;
        // The postcode is empty on both sides, so the city alone has to keep the two keys apart.
        QTest::newRow("another city")
            << QStringList{"1 rue A", "Lyon", ""} << QStringList{"1 rue A", "Lille", ""} << false;
    }
    void sameAddress()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(bool, same);
        const QString a = addressKey(first[0], first[1], first[2]);
        const QString b = addressKey(second[0], second[1], second[2]);
        // Two empty keys would compare equal, and a row expected to match would then pass without
        // anything having been compared.
        QVERIFY(!a.isEmpty());
        QCOMPARE(a == b, same);
    }

    // Each repeat names the first row of its address; rows without an
    // address repeat nothing.
    void duplicatesNameTheirFirstRow()
    {
        FakeTable table;
        // Rows are numbered from 1, the header being row 0. Row 4 repeats row 1 in another case,
        // rows 2 and 5 have no address at all, and row 7 differs from row 3 by its postcode only,
        // 29000 against 29200.
        table.fill({{"1 rue A", "Rennes", "35000", "a", "", ""},
                    {"", "", "", "vide", "", ""},
                    {"2 rue B", "Brest", "29200", "b", "", ""},
                    {"1 Rue A", "RENNES", "35000", "a bis", "", ""},
                    {"", "", "", "vide aussi", "", ""},
                    {"1 rue A", "Rennes", "35000", "a ter", "", ""},
                    {"2 rue B", "Brest", "29000", "autre CP", "", ""}});
        const QHash<int, int> duplicates = duplicateRows(table);
        // Row 6 points to row 1 and not to row 4, the nearest repeat before it. The first row of
        // an address is not a key of the hash.
        QCOMPARE(duplicates, (QHash<int, int>{{4, 1}, {6, 1}}));
        QCOMPARE(duplicateText(duplicates.value(4)), QStringLiteral("doublon de la ligne 1"));
        const QList<RowClasses> classes = tableClasses(table);
        // Seven data rows and the entry of the header, so that a row number is also the index in
        // this list.
        QCOMPARE(classes.size(), 8);
        // The first row of a repeated address is not itself a duplicate; only the rows that come
        // after it are.
        QCOMPARE(words(classes.at(1)), QString());
        QCOMPARE(words(classes.at(4)), QStringLiteral("doublon"));
        QCOMPARE(words(classes.at(6)), QStringLiteral("doublon"));
    }

    // The summary names the classes the filter offers, with the same
    // counts: a row counts in each of its classes.
    void summary_data()
    {
        QTest::addColumn<QList<RowClasses>>("rows");
        QTest::addColumn<QString>("text");
        using C = RowClass;
        // One row without a class. The counts to check and not found are written even when they
        // are zero, whereas the other classes appear only with at least one row.
        QTest::newRow("fresh table")
            << QList<RowClasses>{{}} << "1 ligne : 0 à vérifier, 0 introuvable";
        // The counts add up to 17 for 15 rows: three rows are in two classes and the last is in
        // none. The text also covers the plurals, "introuvables" and "doublons" against the words
        // that do not change.
        QTest::newRow("every class")
            << QList<RowClasses>{{C::HouseNumber},
                                 {C::HouseNumber, C::Duplicate},
                                 {C::Street},
                                 {C::Locality},
                                 {C::Municipality, C::Offline},
                                 {C::Municipality},
                                 {C::Postcode},
                                 {C::Check},
                                 {C::NotFound},
                                 {C::NotFound},
                                 {C::Manual},
                                 {C::Chosen},
                                 {C::FromFile},
                                 {C::FromFile, C::Duplicate},
                                 {}}
            << "15 lignes : 2 au numéro, 1 à la rue, 1 au lieu-dit, 2 à la commune, 1 au code "
               "postal, 1 à vérifier, 2 introuvables, 1 hors ligne, 1 placée à la main, 1 "
               "choisie parmi les résultats, 2 du fichier, 2 doublons";
        QTest::newRow("file rows only") << QList<RowClasses>{{C::FromFile}, {C::FromFile}, {}}
                                        << "3 lignes : 0 à vérifier, 0 introuvable, 2 du fichier";
    }
    void summary()
    {
        QFETCH(QList<RowClasses>, rows);
        QFETCH(QString, text);
        // Row 0 is the header: its entry is never looked at.
        rows.prepend(RowClasses{RowClass::Check});
        // The header entry prepended above is of the class to check, so counting it would put one
        // too many in both the text and the counts compared below.
        const ClassCounts counts =
            countClasses(int(rows.size()), [&](int row) { return rows.at(row); });
        QCOMPARE(classSummaryText(counts), text);
        // Counts again without countClasses, skipping the first entry, and covers the classes that
        // the text leaves out when they are zero.
        for (const RowClass c : kRowClasses) {
            const auto inClass = std::count_if(rows.cbegin() + 1, rows.cend(),
                                               [c](RowClasses r) { return r.has(c); });
            QCOMPARE(counts.count(c), int(inClass));
        }
    }

    // The tally kept row by row says what a count of the table as it ends
    // says: a row changed twice, to the classes it had, to none, rows
    // outside the table and the header row left out.
    void tallyFollowsEachRow_data()
    {
        QTest::addColumn<QList<RowClasses>>("rows");
        QTest::addColumn<QList<Change>>("changes");
        QTest::addColumn<QString>("text");
        using C = RowClass;
        // The starting point of the cases below: data rows 1 to 3, the second in two classes, so
        // that a change has to take away or restore both of them.
        const QList<RowClasses> three{{C::Street}, {C::Municipality, C::Duplicate}, {C::Check}};
        QTest::newRow("none") << three << QList<Change>{}
                              << "3 lignes : 1 à la rue, 1 à la commune, 1 à vérifier, 0 "
                                 "introuvable, 1 doublon";
        // The last row to check leaves its class, and the summary still writes that count, now as
        // 0.
        QTest::newRow("a row fixed") << three << QList<Change>{{3, {C::Manual}}}
                                     << "3 lignes : 1 à la rue, 1 à la commune, 0 à vérifier, 0 "
                                        "introuvable, 1 placée à la main, 1 doublon";
        // An update must take off what the row had before adding what it gets. Row 2 leaves two
        // classes and comes back to them, and row 1 is given the class it already has, so the
        // final text equals the one without changes.
        QTest::newRow("changed twice, back to the same")
            << three
            << QList<Change>{{2, {C::NotFound}},
                             {2, {C::Municipality, C::Duplicate}},
                             {1, {C::Street}}}
            << "3 lignes : 1 à la rue, 1 à la commune, 1 à vérifier, 0 introuvable, 1 doublon";
        // A row without classes is still a row: the total stays at 3 while the counts of rows 1
        // and 2 disappear, the duplicate included.
        QTest::newRow("emptied") << three << QList<Change>{{1, {}}, {2, {}}, {3, {C::NotFound}}}
                                 << "3 lignes : 0 à vérifier, 1 introuvable";
        // The header row, the row just past the end and a negative row: with three data rows the
        // valid numbers are 1 to 3, and these updates must leave the tally as it was.
        QTest::newRow("outside the table")
            << three << QList<Change>{{0, {C::Check}}, {4, {C::Check}}, {-1, {C::Check}}}
            << "3 lignes : 1 à la rue, 1 à la commune, 1 à vérifier, 0 introuvable, 1 doublon";
    }
    void tallyFollowsEachRow()
    {
        QFETCH(QList<RowClasses>, rows);
        QFETCH(QList<Change>, changes);
        QFETCH(QString, text);
        rows.prepend(RowClasses()); // the header row
        ClassTally tally;
        // The size passed counts the header, as countClasses takes it, so three data rows give 4.
        tally.reset(int(rows.size()), [&](int row) { return rows.at(row); });
        for (const auto &[row, classes] : std::as_const(changes)) {
            // Called for rows outside the table too, since ignoring them is up to the tally. The
            // list kept alongside needs the test on the row that follows, or it would be indexed
            // out of range.
            tally.update(row, classes);
            if (row >= 1 && row < rows.size())
                rows[row] = classes;
        }
        QCOMPARE(classSummaryText(tally.counts()), text);
        // Reads each row back as well as the totals: two mistakes that cancel out in the counts
        // would still show here.
        for (int row = 1; row < rows.size(); ++row)
            QCOMPARE(tally.classes(row), rows.at(row));
        // The count includes the header and must not have grown with the update of the row just
        // past the end.
        QCOMPARE(tally.rowCount(), int(rows.size()));
    }
};

// As the tests need no window, a QCoreApplication is enough to run them.
QTEST_GUILESS_MAIN(TestRowClasses)
#include "tst_row_classes.moc"
