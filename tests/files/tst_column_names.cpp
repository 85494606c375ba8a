// Which table column each column of a real list fills, by its name: the
// headers of member lists, customer and shop files, town-hall exports and
// address-book exports as people have them.
#include "files/address_file.h"
#include "files/column_mapping.h"

#include <QtTest>

using namespace gc;
using namespace Qt::StringLiterals;

namespace {

// "Rue: Adresse 1", one item per table column the mapping fills, the
// street number and complement after the six, the description's parts
// joined by " + ".
QStringList describe(const QStringList &header, const ColumnMapping &mapping)
{
    // Indexed by table column, so the order must follow the column constants, and a new column
    // needs its name here.
    static const char *const names[] = {"Rue",         "Ville",    "CP",
                                        "Description", "Latitude", "Longitude"};
    QStringList items;
    for (int c = 0; c < kColumnCount; ++c) {
        // The description can join several file columns, so it is asked from descriptionColumns
        // and not read from the single index in mapping.columns. The order of the answer is kept:
        // "Nom;Prénom" in the file can give "Prénom + Nom".
        if (c == ColDescription) {
            QStringList parts;
            for (const int column : descriptionColumns(mapping))
                parts << header.value(column);
            if (!parts.isEmpty())
                items << u"Description: "_s + parts.join(u" + "_s);
        } else if (mapping.columns[c] >= 0) {
            // A negative index means that no file column fills this one, and the item is left out.
            // value() gives an empty string for an index past the header, so a wrong mapping shows
            // up as a failed comparison, not a crash.
            items << QLatin1String(names[c]) + u": "_s + header.value(mapping.columns[c]);
        }
    }
    if (mapping.streetNumber >= 0)
        items << u"Numéro: "_s + header.value(mapping.streetNumber);
    if (mapping.complement >= 0)
        items << u"Complément: "_s + header.value(mapping.complement);
    return items;
}

} // namespace

// realLists takes whole headers through the file reader, while the other test calls the naming
// functions one by one with a single name.
class TestColumnNames : public QObject {
    Q_OBJECT

private slots:
    void realLists_data();
    void realLists();
    void contactDetailsNeverFillTheAddress_data();
    void contactDetailsNeverFillTheAddress();
};

// The expected items stand in the order describe writes them, not in that of the header: table
// columns first, then number, then complement. Columns that fill nothing, such as "Civilité" or
// "Fax", are simply absent from the list.
void TestColumnNames::realLists_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("mapping");

    QTest::newRow("association's members")
        << u"Civilité;Nom;Prénom;Adresse 1;Adresse 2;Code postal;Commune;Téléphone;E-mail"_s
        << QStringList{u"Rue: Adresse 1"_s, u"Ville: Commune"_s, u"CP: Code postal"_s,
                       u"Description: Prénom + Nom"_s, u"Complément: Adresse 2"_s};
    // "Contact" is left out because "Raison sociale" already names the point. In the row with a
    // contact and a number of its own, nothing else gives a name and "Contact" becomes the
    // description.
    QTest::newRow("customer file")
        << u"Raison sociale;Contact;N°;Voie;Complément;CP;Localité;Tél;Fax;Courriel"_s
        << QStringList{u"Rue: Voie"_s,  u"Ville: Localité"_s,
                       u"CP: CP"_s,     u"Description: Raison sociale"_s,
                       u"Numéro: N°"_s, u"Complément: Complément"_s};
    QTest::newRow("shops") << u"Enseigne;Adresse postale;Code Postal;Ville;Portable;Mail"_s
                           << QStringList{u"Rue: Adresse postale"_s, u"Ville: Ville"_s,
                                          u"CP: Code Postal"_s, u"Description: Enseigne"_s};
    // A full address goes whole into the street; city and postcode stay unmapped.
    QTest::newRow("one full address")
        << u"Libellé;Adresse complète;Mail"_s
        << QStringList{u"Rue: Adresse complète"_s, u"Description: Libellé"_s};
    // The e-mail column comes first and its name also begins with "Adresse", so taking the first
    // match on that word would fill the street with e-mail addresses.
    QTest::newRow("an address and an e-mail address")
        << u"Nom;Adresse e-mail;Adresse;CP;Ville;Téléphone portable"_s
        << QStringList{u"Rue: Adresse"_s, u"Ville: Ville"_s, u"CP: CP"_s, u"Description: Nom"_s};
    // Case, missing accents and underscores make no difference: "PRENOM" counts as "Prénom" and
    // "CODE_POSTAL" as "Code postal".
    QTest::newRow("capitals and underscores")
        << u"NOM;PRENOM;ADRESSE;CODE_POSTAL;VILLE;TEL"_s
        << QStringList{u"Rue: ADRESSE"_s, u"Ville: VILLE"_s, u"CP: CODE_POSTAL"_s,
                       u"Description: PRENOM + NOM"_s};
    QTest::newRow("a contact and a number of its own")
        << u"Contact;Numéro;Rue;Code postal;Ville;Tél. domicile"_s
        << QStringList{u"Rue: Rue"_s, u"Ville: Ville"_s, u"CP: Code postal"_s,
                       u"Description: Contact"_s, u"Numéro: Numéro"_s};
    QTest::newRow("address book, qualified in parentheses")
        << u"Prénom;Nom;Rue (bureau);Ville (bureau);Code postal (bureau);Téléphone (bureau);"
           u"Adresse de messagerie"_s
        << QStringList{u"Rue: Rue (bureau)"_s, u"Ville: Ville (bureau)"_s,
                       u"CP: Code postal (bureau)"_s, u"Description: Prénom + Nom"_s};
    QTest::newRow("address book in English")
        << u"First Name;Last Name;Address 1;Address 2;City;Zip Code;E-mail Address;Phone"_s
        << QStringList{u"Rue: Address 1"_s, u"Ville: City"_s, u"CP: Zip Code"_s,
                       u"Description: First Name + Last Name"_s, u"Complément: Address 2"_s};
    // "N°" alone is a street number, as in the customer file, but not when another word follows
    // that makes it the number of something else.
    QTest::newRow("a member number is no street number")
        << u"N° adhérent;Nom;Prénom;Adresse;CP;Ville"_s
        << QStringList{u"Rue: Adresse"_s, u"Ville: Ville"_s, u"CP: CP"_s,
                       u"Description: Prénom + Nom"_s};
    QTest::newRow("two names of the point: the first")
        << u"Raison sociale;Enseigne;Adresse;CP;Ville"_s
        << QStringList{u"Rue: Adresse"_s, u"Ville: Ville"_s, u"CP: CP"_s,
                       u"Description: Raison sociale"_s};
    // "Établissement" is third in the file and still displaces both "Nom" and "Prénom", so the
    // kind of name counts before its position.
    QTest::newRow("the point's name before the person's")
        << u"Nom;Prénom;Établissement;Adresse;Commune"_s
        << QStringList{u"Rue: Adresse"_s, u"Ville: Commune"_s, u"Description: Établissement"_s};
    QTest::newRow("town hall: lines of an address and a commune")
        << u"Dénomination;Adresse ligne 1;Adresse ligne 2;Code postal;Localité"_s
        << QStringList{u"Rue: Adresse ligne 1"_s, u"Ville: Localité"_s, u"CP: Code postal"_s,
                       u"Description: Dénomination"_s, u"Complément: Adresse ligne 2"_s};
    QTest::newRow("a complement with an apostrophe")
        << u"Adresse;Complément d'adresse;CP;Commune"_s
        << QStringList{u"Rue: Adresse"_s, u"Ville: Commune"_s, u"CP: CP"_s,
                       u"Complément: Complément d'adresse"_s};
    QTest::newRow("points with their coordinates")
        << u"Libellé;Latitude;Longitude"_s
        << QStringList{u"Description: Libellé"_s, u"Latitude: Latitude"_s,
                       u"Longitude: Longitude"_s};
    QTest::newRow("a name and ways to reach it")
        << u"Nom;E-mail;Téléphone;Fax"_s << QStringList{u"Description: Nom"_s};
}

// The whole header read as a file would be: the mapping proposed, and the
// dialog to confirm it.
void TestColumnNames::realLists()
{
    QFETCH(QString, header);
    QFETCH(QStringList, mapping);

    // The data line holds as many ';' as the header, so both have the same number of fields.
    // "Nom;E-mail;Téléphone;Fax" is followed by ";;;", four empty fields, and only the names can
    // decide the mapping.
    const QByteArray bytes =
        header.toUtf8() + "\r\n" + QByteArray(header.count(u';'), ';') + "\r\n";
    const AddressFile file = readAddressFile(bytes);
    QCOMPARE(file.shape, AddressFile::Shape::Columns);
    QVERIFY(file.confirm);
    // Uses the header as the reader split it, so the indexes of the mapping refer to the same
    // list.
    QCOMPARE(describe(file.columns.header, file.proposed), mapping);
}

void TestColumnNames::contactDetailsNeverFillTheAddress_data()
{
    QTest::addColumn<QString>("name");
    for (const char16_t *name :
         {u"E-mail", u"Mail", u"Courriel", u"Téléphone", u"Tél", u"Tél.", u"Portable", u"Fax",
          u"Adresse mail", u"Adresse e-mail", u"Adresse électronique", u"Tel 2", u"Mobile"})
        QTest::newRow(QString::fromUtf16(name).toUtf8().constData()) << QString::fromUtf16(name);
}

// Neither by its name nor by its place: a file whose names the table does
// not know is proposed by position, without such a column.
void TestColumnNames::contactDetailsNeverFillTheAddress()
{
    QFETCH(QString, name);

    // The name must be known as a contact detail and not merely be unknown: the checks by position
    // below depend on that difference.
    QVERIFY(isContactDetail(name));
    QCOMPARE(recognisedColumn(name), -1);
    // "Ville" is a known name and the contact column is not, so the street has to stay at -1 and
    // not fall to the column left over.
    QCOMPARE(mappingByNames({name, u"Ville"_s}).columns[ColStreet], -1);
    // The contact column leaves a gap and does not shift the others: it stands where the street
    // would be, so the street gets -1, while "Lieu" at 1 is still the city and "Code" at 2 the
    // postcode.
    const ColumnMapping byPlace = mappingByPosition({name, u"Lieu"_s, u"Code"_s}, 3);
    QCOMPARE(byPlace.columns[ColStreet], -1);
    QCOMPARE(byPlace.columns[ColCity], 1);
    QCOMPARE(byPlace.columns[ColPostcode], 2);
}

QTEST_GUILESS_MAIN(TestColumnNames)
#include "tst_column_names.moc"
