#pragma once

// Fixtures of the address tests: files of the national address base's
// layout made from real extracts (see data/README.md), a data and settings
// folder of the test's own, and the addresses the files hold.

#include "addresses/address_import.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

inline QString fixture(const QString &name)
{
    return QStringLiteral(GC_ADDRESS_FIXTURES "/") + name;
}

// The program's data and settings folders, under a folder of the test's own.
class OwnDataHome {
public:
    OwnDataHome()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    }
    QString path() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
};

inline gc::addresses::ImportOutcome importInto(const QString &indexPath, const QStringList &files,
                                               qint64 maxIndexBytes = 0)
{
    gc::addresses::ImportOptions options;
    options.indexPath = indexPath;
    options.maxIndexBytes = maxIndexBytes;
    gc::addresses::AddressImport import(files, options);
    return import.run();
}

// A row of a fixture's address file.
struct FixtureAddress {
    QString insee, street, number, suffix;
    double latitude = 0, longitude = 0;
};

// The addresses of a fixture file, by "insee|street|number|suffix".
inline QHash<QString, FixtureAddress> fixtureAddresses(const QString &path)
{
    QHash<QString, FixtureAddress> addresses;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return addresses;
    file.readLine();
    while (!file.atEnd()) {
        const QList<QByteArray> f = file.readLine().trimmed().split(';');
        if (f.size() < 23)
            continue;
        FixtureAddress a{QString::fromUtf8(f[6]), QString::fromUtf8(f[4]), QString::fromUtf8(f[2]),
                         QString::fromUtf8(f[3]), f[13].toDouble(),        f[12].toDouble()};
        addresses.insert(a.insee + u'|' + a.street + u'|' + a.number + u'|' + a.suffix, a);
    }
    return addresses;
}

inline double metresBetween(double lat1, double lon1, double lat2, double lon2)
{
    const double r = 3.14159265358979323846 / 180.0;
    const double a =
        std::pow(std::sin((lat2 - lat1) * r / 2), 2) +
        std::cos(lat1 * r) * std::cos(lat2 * r) * std::pow(std::sin((lon2 - lon1) * r / 2), 2);
    return 2 * 6371000.0 * std::asin(std::sqrt(a));
}
