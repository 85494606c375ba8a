/*
 * Builds semicolon-separated rows for addresses and lieux-dits, and writes bytes to a plain or
 * gzip file. The header and row functions only return text; Output takes that text and holds the
 * one open handle, gzip or plain. A caller opens the file, writes the header, then the rows, and
 * closes it. Fields go into the rows as they are, so they must hold no semicolon or line break.
 */
#include "ban_writer.h"

#include <QFile>

#include <cstdio>

namespace ban {

namespace {

QByteArray coordinate(double value, int decimals)
{
    QByteArray text = QByteArray::number(value, 'f', decimals);
    // The base writes no trailing zeros ("5.83957", "906445.3").
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        // A whole value has lost all its decimals by now: "48." becomes "48".
        if (text.endsWith('.'))
            text.chop(1);
    }
    return text;
}

} // namespace

QByteArray afnor(const QByteArray &utf8)
{
    QByteArray out;
    // Decomposition splits é into e and a combining mark, and the mark is dropped. The ligatures
    // don't decompose, so they are spelled out below; other characters beyond ASCII vanish. "Allée
    // de l'Œuvre" gives "ALLEE DE L OEUVRE".
    for (QChar c : QString::fromUtf8(utf8).normalized(QString::NormalizationForm_D)) {
        if (c.isMark())
            continue;
        const char16_t u = c.unicode();
        if (u == u'\'' || u == u'-' || u == 0x2019)
            out += ' ';
        else if (u == 0x153 || u == 0x152)
            out += "OE";
        else if (u == 0xE6 || u == 0xC6)
            out += "AE";
        else if (u < 0x80)
            out += char(QChar(u).toUpper().unicode());
    }
    // Runs of spaces shrink before the cut, so they don't use up the 32 characters.
    return out.simplified().left(32);
}

QByteArray addressHeader()
{
    return "id;id_fantoir;numero;rep;nom_voie;code_postal;code_insee;nom_commune;"
           "code_insee_ancienne_commune;nom_ancienne_commune;x;y;lon;lat;type_position;alias;"
           "nom_ld;libelle_acheminement;nom_afnor;source_position;source_nom_voie;"
           "certification_commune;cad_parcelles\n";
}

QByteArray localityHeader()
{
    return "id;nom_lieu_dit;code_postal;code_insee;nom_commune;code_insee_ancienne_commune;"
           "nom_ancienne_commune;x;y;lon;lat;source_position;source_nom_voie\n";
}

QByteArray addressRow(const AddressLine &l)
{
    QByteArray row;
    row.reserve(256);
    // The order must follow addressHeader() column by column, as readers pick fields by position.
    // The source is written twice, for the position and for the street name.
    row += l.id + ';' + l.fantoir + ';' + l.number + ';' + l.suffix + ';' + l.street + ';' +
           l.postcode + ';' + l.insee + ';' + l.commune + ';' + l.formerInsee + ';' + l.formerName +
           ';' + coordinate(l.x, 2) + ';' + coordinate(l.y, 2) + ';' + coordinate(l.lon, 6) + ';' +
           coordinate(l.lat, 6) + ';' + l.position + ';' + l.alias + ';' + l.place + ';' +
           (l.communeAfnor.isEmpty() ? afnor(l.commune) : l.communeAfnor) + ';' +
           (l.streetAfnor.isEmpty() ? afnor(l.street) : l.streetAfnor) + ';' + l.source + ';' +
           l.source + ';' + (l.certified ? "1" : "0") + ';' + l.parcels + '\n';
    return row;
}

QByteArray localityRow(const LocalityLine &l)
{
    return l.id + ';' + l.name + ';' + l.postcode + ';' + l.insee + ';' + l.commune + ';' +
           l.formerInsee + ';' + l.formerName + ';' + coordinate(l.x, 2) + ';' +
           coordinate(l.y, 2) + ';' + coordinate(l.lon, 6) + ';' + coordinate(l.lat, 6) + ';' +
           l.source + ';' + l.source + '\n';
}

Output::~Output()
{
    close();
}

bool Output::open(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (path.endsWith(QLatin1String(".gz"))) {
        m_gz = gzopen(name.constData(), "wb6");
        // zlib takes a buffer size only before the first read or write.
        if (m_gz)
            gzbuffer(m_gz, 1 << 20);
        return m_gz != nullptr;
    }
    m_plain = std::fopen(name.constData(), "wb");
    return m_plain != nullptr;
}

void Output::write(const QByteArray &bytes)
{
    if (m_gz)
        gzwrite(m_gz, bytes.constData(), unsigned(bytes.size()));
    else if (m_plain)
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), m_plain);
}

void Output::member()
{
    // Z_FINISH ends the current gzip member; the next write starts another in the same file. A
    // plain file is left untouched.
    if (m_gz)
        gzflush(m_gz, Z_FINISH);
}

bool Output::close()
{
    bool ok = true;
    // Closing writes out what is still buffered, so a full disk may only show here. The handles
    // are then cleared, which lets the destructor call close() again without harm.
    if (m_gz)
        ok = gzclose(m_gz) == Z_OK;
    if (m_plain)
        ok = std::fclose(m_plain) == 0;
    m_gz = nullptr;
    m_plain = nullptr;
    return ok;
}

} // namespace ban
