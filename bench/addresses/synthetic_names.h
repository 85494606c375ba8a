#pragma once

// Street names for the synthetic national file: a type ("Rue", "Chemin"…)
// and a name drawn the way French street names run: a few very common
// names ("de la Gare", "Victor Hugo"), people, trees and places of the
// département, and a long tail of compounds.

#include <QByteArray>
#include <QList>

#include <random>

namespace ban {

class StreetNames {
public:
    // `places`: names of communes of the département, for "Route de …".
    explicit StreetNames(QList<QByteArray> places);

    QByteArray draw(std::mt19937_64 &random) const;

private:
    QByteArray type(std::mt19937_64 &random) const;
    QByteArray body(std::mt19937_64 &random) const;

    QList<QByteArray> m_places;
};

// Names of lieux-dits ("Le Champ Rond", "La Croix Blanche").
QByteArray placeName(std::mt19937_64 &random);

} // namespace ban
