#pragma once

#include <QByteArray>
#include <QString> // for the string builder's operator+

// The header line of an address file, CR LF ended.
inline const QByteArray kHeader = "Rue;Ville;CP;Description;Latitude;Longitude\r\n";

// A header then `count` numbered data lines, "rue 1;ville 1;1;poi 1;41;21"
// on, CR LF ended.
inline QByteArray numberedLines(int count)
{
    QByteArray file = kHeader;
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        file += "rue " + n + ";ville " + n + ";" + n + ";poi " + n + ";4" + n + ";2" + n + "\r\n";
    }
    return file;
}
