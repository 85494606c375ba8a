#pragma once

#include <QByteArray>
#include <QList>

// The import's field table followed one byte at a time, as plainly as it
// reads, to check the block-wise scanner against.
namespace reference {

struct Line {
    QByteArray fields[6];
    bool hasCoordinates = false;
};

inline QList<Line> scanLines(const QByteArray &bytes)
{
    QList<Line> lines;
    const qsizetype size = bytes.size();
    qsizetype position = 0;
    // Reads one byte; false at the end of the data.
    const auto read = [&](char &c) {
        if (position >= size)
            return false;
        c = bytes[position++];
        return true;
    };
    for (int n = 1; n <= 10001; ++n) {
        if (position + 3 >= size)
            break;
        Line line;
        char c = 0;
        bool ended = false; // the end of the data was met
        for (int field = 0; field < 3 && !ended; ++field) {
            while (true) {
                if (!read(c)) {
                    ended = true;
                    break;
                }
                if (c == ';')
                    break;
                line.fields[field] += c;
            }
        }
        bool descriptionEndedAtSemicolon = false;
        if (!ended) {
            while (true) {
                if (!read(c)) {
                    ended = true;
                    break;
                }
                if (c == '\r')
                    break;
                if (c == ';') {
                    descriptionEndedAtSemicolon = true;
                    break;
                }
                line.fields[3] += c;
            }
        }
        if (descriptionEndedAtSemicolon) {
            line.hasCoordinates = true;
            while (true) {
                if (!read(c)) {
                    ended = true;
                    break;
                }
                if (c == ';')
                    break;
                line.fields[4] += c;
            }
            while (!ended) {
                if (!read(c) || c == '\r')
                    break;
                if (c != ';')
                    line.fields[5] += c;
            }
        }
        read(c); // the byte after the line, unseen
        lines.append(line);
    }
    return lines;
}

} // namespace reference
