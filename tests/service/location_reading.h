#pragma once

#include <QString>

#include <optional>

// Reads a location the way the run's extraction does: from character 39,
// a latitude of 8 characters (when character 8 is a digit and character 9
// a ","), else of 7 (character 7 a digit, character 8 a ","), then the
// following characters of the longitude, at most 8, cut at the first "|".
struct ReadCoordinates {
    QString latitude;
    QString longitude;
};

inline std::optional<ReadCoordinates> readCoordinates(const QString &location)
{
    const QString text = location.mid(38, 17);
    const auto digitAt = [&](int position) {
        return position <= text.size() && text.at(position - 1).isDigit();
    };
    const auto commaAt = [&](int position) {
        return position <= text.size() && text.at(position - 1) == QLatin1Char(',');
    };
    ReadCoordinates read;
    if (digitAt(8) && commaAt(9)) {
        read.latitude = text.left(8);
        read.longitude = text.mid(9, 8);
    } else if (digitAt(7) && commaAt(8)) {
        read.latitude = text.left(7);
        read.longitude = text.mid(8, 8);
    } else {
        return std::nullopt;
    }
    read.longitude = read.longitude.section(QLatin1Char('|'), 0, 0);
    return read;
}
