#pragma once

// Writes files in the layout of the national address base's CSV files
// (23-column addresses, 13-column lieux-dits), plain or gzip-compressed,
// for the sample converter and the synthetic generator.

#include <QByteArray>
#include <QString>

#include <zlib.h>

namespace ban {

struct AddressLine {
    QByteArray id, fantoir, number, suffix, street, postcode, insee, commune, formerInsee,
        formerName, position, alias, place, source, parcels;
    QByteArray streetAfnor, communeAfnor; // worked out from the names when empty
    double x = 0, y = 0, lon = 0, lat = 0;
    bool certified = false;
};

struct LocalityLine {
    QByteArray id, name, postcode, insee, commune, formerInsee, formerName, source;
    double x = 0, y = 0, lon = 0, lat = 0;
};

// Upper case without accents, as the base's "nom_afnor" and
// "libelle_acheminement" columns write names.
QByteArray afnor(const QByteArray &utf8);

QByteArray addressHeader();
QByteArray localityHeader();
QByteArray addressRow(const AddressLine &line);
QByteArray localityRow(const LocalityLine &line);

// A file written plain, or with gzip when its name ends in ".gz"; each
// member() call ends a gzip member, as the national file is made of one
// member per département.
class Output {
public:
    ~Output();
    bool open(const QString &path);
    void write(const QByteArray &bytes);
    void member();
    bool close();

private:
    gzFile m_gz = nullptr;
    FILE *m_plain = nullptr;
};

} // namespace ban
