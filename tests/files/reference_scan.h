#pragma once

#include <QByteArray>
#include <QList>

// The import's field rules followed one byte at a time, as plainly as they
// read, to check the block-wise scanner against. Every line is returned; the
// line limit is not applied here.
namespace reference {

struct Line {
    QByteArray fields[6];
    bool hasCoordinates = false;
};

inline QList<Line> scanLines(const QByteArray &bytes)
{
    QList<Line> lines;
    const qsizetype size = bytes.size();
    const char lineEnd = bytes.contains('\r') ? '\r' : '\n';
    qsizetype position = 0;
    // Reads one byte; false at the end of the data.
    const auto read = [&](char &c) {
        if (position >= size)
            return false;
        c = bytes[position++];
        return true;
    };
    // The byte that follows a CR line end is thrown away unseen.
    const auto afterLineEnd = [&](char terminator) {
        char unseen;
        if (terminator == '\r')
            read(unseen);
    };
    // Kinds of field by what ends them.
    enum Kind { Semicolon, LineEndOrSemicolon, LineEndDroppingSemicolons };
    // Reads one field into `text`; returns the byte that ended it, or 0 at
    // the end of the data.
    const auto readField = [&](QByteArray &text, Kind kind) -> char {
        char c = 0;
        if (position < size && bytes[position] == '"') {
            read(c); // the opening quote
            while (true) {
                if (!read(c))
                    return 0;
                if (c != '"') {
                    text += c;
                    continue;
                }
                if (position < size && bytes[position] == '"') {
                    read(c);
                    text += '"';
                    continue;
                }
                break; // the closing quote
            }
        }
        while (true) {
            if (!read(c))
                return 0;
            if (kind == Semicolon && c == ';')
                return c;
            if (kind == LineEndOrSemicolon && (c == ';' || c == lineEnd))
                return c;
            if (kind == LineEndDroppingSemicolons) {
                if (c == lineEnd)
                    return c;
                if (c == ';')
                    continue;
            }
            text += c;
        }
    };

    while (true) {
        while (position < size && bytes[position] == lineEnd) {
            char c;
            read(c);
            afterLineEnd(c); // an empty line
        }
        if (position + 3 >= size)
            break;
        Line line;
        bool ended = false; // the end of the data was met
        for (int field = 0; field < 3 && !ended; ++field)
            ended = readField(line.fields[field], Semicolon) == 0;
        if (!ended) {
            const char terminator = readField(line.fields[3], LineEndOrSemicolon);
            if (terminator == ';') {
                line.hasCoordinates = true;
                if (readField(line.fields[4], Semicolon) != 0)
                    afterLineEnd(readField(line.fields[5], LineEndDroppingSemicolons));
            } else {
                afterLineEnd(terminator);
            }
        }
        lines.append(line);
    }
    return lines;
}

} // namespace reference
