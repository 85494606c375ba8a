// The address base as one of the geocoding library's geocoders: chosen
// alone ("adresses"), or between the online service and the gazetteer when
// the online service fails.
#include "address_fixtures.h"
#include "addresses/geocoding_setup.h"
#include "geocoding/geocoding_service.h"
#include "support/stand_in_upstream.h"
#include "support/wait_until.h"

#include <QtTest>

#include <memory>

using namespace gc;

namespace {

GeocodeQuery query(const QString &street, const QString &city, const QString &postcode)
{
    GeocodeQuery q;
    q.street = street;
    q.city = city;
    q.postcode = postcode;
    return q;
}

// Waits up to 20 seconds for the callback. No value comes back when the wait runs out or when the
// callback ran too soon, so the callers check has_value() before they read the answer.
std::optional<GeocodeAnswer> ask(Geocoder &geocoder, const GeocodeQuery &q)
{
    std::optional<GeocodeAnswer> answer;
    bool returned = false;
    bool early = false;
    geocoder.geocode(q, nullptr, [&](const GeocodeAnswer &a) {
        // `returned` is still false while geocode() is running, so a callback made from inside it
        // is caught here.
        early = !returned;
        answer = a;
    });
    returned = true;
    waitUntil([&] { return answer.has_value(); }, 20000);
    if (early)
        return std::nullopt; // an answer before geocode() returned is a fault
    return answer;
}

} // namespace

class TestAddressGeocoder : public QObject {
    Q_OBJECT

    OwnDataHome m_home;
    // Built once by initTestCase(), which Qt Test runs before the tests; they only read it.
    QString m_index;

private slots:
    void initTestCase()
    {
        m_index = m_home.path() + QStringLiteral("/adresses.sqlite");
        const auto outcome = importInto(m_index, {fixture(QStringLiteral("adresses-54.csv")),
                                                  fixture(QStringLiteral("lieux-dits-54.csv"))});
        QCOMPARE(outcome.status, gc::addresses::ImportOutcome::Status::Done);
    }

    void addressBaseAnswersAtTheNumber()
    {
        std::unique_ptr<GeocodingService> service(
            addresses::geocodingServiceFor(QStringLiteral("adresses"), nullptr, m_index));
        QVERIFY(service->onlineSearch().isEmpty());
        // Capitals, the abbreviated "R." and the missing hyphen differ from the plain spelling
        // used in the later tests, yet the same street must be found.
        const auto answer = ask(*service, query("1 R. JOFFRE", "Mont Bonvillers", "54111"));
        QVERIFY(answer.has_value());
        QCOMPARE(answer->source, GeocodeAnswer::Source::AddressBase);
        QCOMPARE(answer->precision, Precision::HouseNumber);
        QVERIFY(answer->best()->label.contains(QLatin1String("Joffre")));
        QCOMPARE(answer->best()->citycode, QStringLiteral("54084"));
        // Choosing the address base alone is no failure: `offline` stays false here, whereas the
        // refused online search in the next test sets it.
        QVERIFY(!answer->offline);

        // A commune the base does not hold: the gazetteer answers.
        const auto elsewhere = ask(*service, query("12 rue de la Paix", "Brest", "29200"));
        QVERIFY(elsewhere.has_value());
        QCOMPARE(elsewhere->source, GeocodeAnswer::Source::Gazetteer);
        // The gazetteer does not place the street, so the answer is only as precise as the town.
        QCOMPARE(elsewhere->precision, Precision::Municipality);
    }

    void onlineFailingFallsBackOnTheAddressBase()
    {
        StandInUpstream upstream;
        const QString search = upstream.searchAddress();
        upstream.refuse();
        std::unique_ptr<GeocodingService> service(
            addresses::geocodingServiceFor(search, nullptr, m_index));
        const auto answer = ask(*service, query("1 rue Joffre", "Mont-Bonvillers", "54111"));
        QVERIFY(answer.has_value());
        QCOMPARE(answer->source, GeocodeAnswer::Source::AddressBase);
        QCOMPARE(answer->precision, Precision::HouseNumber);
        // The answer comes from the base but still carries the online failure: the flag is set and
        // `failure` names the reason.
        QVERIFY(answer->offline);
        QCOMPARE(answer->failure, QStringLiteral("injoignable"));
    }

    void communeChoiceLeavesTheAddressBaseOut()
    {
        // The index is passed although the setting is "off". It holds this very address, so a
        // gazetteer answer proves that the setting, not a lack of data, kept the base out.
        std::unique_ptr<GeocodingService> service(
            addresses::geocodingServiceFor(QStringLiteral("off"), nullptr, m_index));
        const auto answer = ask(*service, query("1 rue Joffre", "Mont-Bonvillers", "54111"));
        QVERIFY(answer.has_value());
        QCOMPARE(answer->source, GeocodeAnswer::Source::Gazetteer);
    }

    void noIndexYet()
    {
        // Nothing creates this file. A missing index must neither prevent the service from being
        // made nor leave the question unanswered.
        std::unique_ptr<GeocodingService> service(addresses::geocodingServiceFor(
            QStringLiteral("adresses"), nullptr, m_home.path() + QStringLiteral("/aucun.sqlite")));
        const auto answer = ask(*service, query("1 rue Joffre", "Mont-Bonvillers", "54111"));
        QVERIFY(answer.has_value());
        QCOMPARE(answer->source, GeocodeAnswer::Source::Gazetteer);
    }
};

int main(int argc, char **argv)
{
    // Declared before the test object, so that it exists for as long as the test and its
    // asynchronous answers do.
    QCoreApplication app(argc, argv);
    TestAddressGeocoder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_address_geocoder.moc"
