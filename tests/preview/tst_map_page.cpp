/*
 * Checks the map preview's page builder, from raw table cells to finished bytes. The data rows
 * send coordinates and descriptions through withDecimalPoints and escapeLabel into buildMapPage,
 * and the result is compared with a fixture whose placeholders the test fills in itself. Further
 * tests look at the coordinate filter alone, at the length of the page, and at the script address
 * with and without a key. The tests share no state, so they can run in any order.
 */
#include "preview/map_page.h"

#include <QFile>
#include <QtTest>

using namespace gc::preview;

namespace {

// The expected page, with @BASE@, @LAT@, @LON@ and @LABEL@ where the row's
// texts go. The fixture file ends with a line feed that the page does not.
QByteArray expectedPage(const QByteArray &latitude, const QByteArray &longitude,
                        const QByteArray &label)
{
    // When the fixture is not found or cannot be opened, the result is an empty array, so the
    // comparison in pageBytes fails instead of passing on nothing.
    QFile file(QFINDTESTDATA("data/map_page.htm"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray page = file.readAll();
    page.chop(1);
    // Each replace works on the result of the one before. The label goes in last, so its text is
    // not scanned for the coordinate placeholders.
    return page.replace("@BASE@", "geocollecteur://cartes")
        .replace("@LAT@", latitude)
        .replace("@LON@", longitude)
        .replace("@LABEL@", label);
}

// The page the preview makes of a row's three cells.
QByteArray pageForRow(const QString &latitude, const QString &longitude, const QString &description)
{
    // The cells are not checked with isPlausibleCoordinate here, so a row may hold text such as "
    // ,5" and still give a page.
    MapPageContent content;
    content.latitude = withDecimalPoints(latitude);
    content.longitude = withDecimalPoints(longitude);
    content.label = escapeLabel(description);
    return buildMapPage(content);
}

} // namespace

class TestMapPage : public QObject {
    Q_OBJECT
private slots:
    void coordinateValidity_data()
    {
        QTest::addColumn<QString>("coordinate");
        QTest::addColumn<bool>("valid");
        QTest::newRow("decimal point") << QStringLiteral("48.85341") << true;
        QTest::newRow("decimal comma") << QStringLiteral("48,85341") << true;
        // The filter looks at which characters occur, not at their order: "+ -2" passes although
        // it is no number.
        QTest::newRow("signs and space") << QStringLiteral("+ -2") << true;
        QTest::newRow("two characters") << QStringLiteral("-1") << true;
        QTest::newRow("out of range") << QStringLiteral("500") << true;
        QTest::newRow("empty") << QString() << false;
        // A lone digit is refused although it is a number; "-1" above shows that two characters
        // are enough.
        QTest::newRow("one character") << QStringLiteral("4") << false;
        QTest::newRow("letter") << QStringLiteral("48.8N") << false;
        QTest::newRow("exponent") << QStringLiteral("1e5") << false;
        QTest::newRow("tab") << QStringLiteral("48\t8") << false;
        QTest::newRow("script") << QStringLiteral("1);alert(1") << false;
        // Unicode counts U+0668 as a digit, so a test such as QChar::isDigit would let it through.
        // This row holds the filter to ASCII digits, and the next one does the same for the comma.
        QTest::newRow("arabic-indic digit") << QStringLiteral("4\u0668") << false;
        QTest::newRow("fullwidth comma") << QStringLiteral("4\uff0c5") << false;
    }
    void coordinateValidity()
    {
        QFETCH(QString, coordinate);
        QFETCH(bool, valid);
        QCOMPARE(isPlausibleCoordinate(coordinate), valid);
    }

    // Whole pages, byte for byte, for rows as the table may hold them.
    void pageBytes_data()
    {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("description");
        // Values must be streamed in column order and with the column's exact type. The rows spell
        // out QByteArray because a bare literal would arrive as a QString.
        QTest::addColumn<QByteArray>("latitudeOnPage");
        QTest::addColumn<QByteArray>("longitudeOnPage");
        QTest::addColumn<QByteArray>("labelOnPage");

        QTest::newRow("decimal commas")
            << QStringLiteral("48,85341") << QStringLiteral("2,34880") << QStringLiteral("Mairie")
            << QByteArray("48.85341") << QByteArray("2.34880") << QByteArray("Mairie");
        // In "-122,4194" the comma is the fifth character, so a replacement that looked only at
        // the first four would leave it in place.
        QTest::newRow("comma past the fourth character")
            << QStringLiteral("37,7749") << QStringLiteral("-122,4194") << QStringLiteral("SF")
            << QByteArray("37.7749") << QByteArray("-122.4194") << QByteArray("SF");
        QTest::newRow("three characters")
            << QStringLiteral("4,5") << QStringLiteral("-1") << QStringLiteral("Court")
            << QByteArray("4.5") << QByteArray("-1") << QByteArray("Court");
        // All commas change, not just the first, and the leading space of " ,5" is kept.
        QTest::newRow("every comma")
            << QStringLiteral("1,2,3") << QStringLiteral(" ,5") << QString() << QByteArray("1.2.3")
            << QByteArray(" .5") << QByteArray();
        // Each apostrophe becomes one space, also at the end of the text, where the space must not
        // be trimmed.
        QTest::newRow("apostrophes") << QStringLiteral("45.5") << QStringLiteral("4.8")
                                     << QStringLiteral("L'atelier de Chez l'") << QByteArray("45.5")
                                     << QByteArray("4.8") << QByteArray("L atelier de Chez l ");
        // Ampersands have to be escaped before or together with the other characters. Done
        // afterwards, the ampersand of a fresh &lt; would be escaped again.
        QTest::newRow("markup and quotes")
            << QStringLiteral("45.5") << QStringLiteral("4.8")
            << QStringLiteral("<b>\"A&B\"</b></script>]]>") << QByteArray("45.5")
            << QByteArray("4.8")
            << QByteArray("&lt;b&gt;&quot;A&amp;B&quot;&lt;/b&gt;&lt;/script&gt;]]&gt;");
        // Both backslashes are doubled. The apostrophe, the carriage return and the line feed
        // become a space each, which makes the three spaces before "fin".
        QTest::newRow("backslashes and line breaks")
            << QStringLiteral("45.5") << QStringLiteral("4.8")
            << QStringLiteral("C:\\x\\'\r\nfin\n") << QByteArray("45.5") << QByteArray("4.8")
            << QByteArray("C:\\\\x\\\\   fin ");
        // The letters are single bytes: U+00E8 is E8, U+0152 is 8C and U+20AC is 80. The literal
        // is cut after \xe8 because a hex escape takes in every hex digit that follows, and the c
        // of "che" is one.
        QTest::newRow("windows-1252 letters") << QStringLiteral("45.5") << QStringLiteral("4.8")
                                              << QStringLiteral("Cr\u00e8che \u0152uvre \u20ac")
                                              << QByteArray("45.5") << QByteArray("4.8")
                                              << QByteArray("Cr\xe8"
                                                            "che \x8c"
                                                            "uvre \x80");
        // Characters without a windows-1252 byte become decimal references, so U+0141 gives 321,
        // while U+00F3 has the byte F3 and keeps it. U+1F600 takes two QChars but must give one
        // reference, 128512, not one for each surrogate.
        QTest::newRow("characters windows-1252 lacks")
            << QStringLiteral("45.5") << QStringLiteral("4.8")
            << QStringLiteral("\u0141\u00f3d\u017a \u2028 \U0001F600") << QByteArray("45.5")
            << QByteArray("4.8")
            << QByteArray("&#321;\xf3"
                          "d&#378; &#8232; &#128512;");
    }
    void pageBytes()
    {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(QString, description);
        QFETCH(QByteArray, latitudeOnPage);
        QFETCH(QByteArray, longitudeOnPage);
        QFETCH(QByteArray, labelOnPage);

        const QByteArray page = pageForRow(latitude, longitude, description);
        QCOMPARE(page, expectedPage(latitudeOnPage, longitudeOnPage, labelOnPage));
    }

    // 761 bytes, the base address, three copies of each coordinate and the
    // label, for text that is all ASCII.
    void lengthRule_data()
    {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("label");
        // For this row the rule gives 761 + 3 * 2 + 3 * 2 + 0, which is 773 bytes plus the base
        // address.
        QTest::newRow("short") << QStringLiteral("45") << QStringLiteral("-4") << QString();
        QTest::newRow("usual") << QStringLiteral("48.85341") << QStringLiteral("2.34880")
                               << QStringLiteral("Tour Eiffel");
        QTest::newRow("long label") << QStringLiteral("48.85341") << QStringLiteral("2.34880")
                                    << QString(1500, QLatin1Char('x'));
    }
    void lengthRule()
    {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(QString, label);
        // The members are filled by position, so this relies on MapPageContent declaring latitude,
        // longitude and label in that order.
        const QByteArray page = buildMapPage({latitude, longitude, label});
        QCOMPARE(page.size(), 761 + qsizetype(qstrlen(MapsApiBaseAddress)) + 3 * latitude.size() +
                                  3 * longitude.size() + label.size());
    }

    // The page's key goes at the end of the maps API's address, which the
    // API reads back to sign the page's reports.
    void keyEndsTheApiAddress()
    {
        MapPageContent content;
        content.latitude = QStringLiteral("48.85");
        content.longitude = QStringLiteral("2.35");
        content.key = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
        const QByteArray page = buildMapPage(content);
        // The ampersands are entities because the address sits in an HTML attribute; a browser
        // decodes them before it requests the script.
        QVERIFY(
            page.startsWith("<html><head><script src=\"geocollecteur://cartes/maps?file=api&amp;"
                            "v=2&amp;key=0f1e2d3c4b5a69788796a5b4c3d2e1f0\" "
                            "type=\"text/javascript\"></script></head>"));
        // Without a key the whole parameter goes away, but the ampersand after v=2 stays. Decoded,
        // the address ends in file=api&v=2&, the form the maps layer's tests request.
        content.key.clear();
        QVERIFY(buildMapPage(content).contains("v=2&amp;\" type="));
    }
};

QTEST_MAIN(TestMapPage)
#include "tst_map_page.moc"
