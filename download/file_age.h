#pragma once

#include <QDateTime>
#include <QString>

namespace gc::download {

// How old a file of `date` is at `now`, in French: "aujourd'hui", "hier",
// "il y a 12 jours", "il y a 3 mois", "il y a 2 ans".
QString ageText(const QDateTime &date, const QDateTime &now);

// "du 03/11/2025, il y a 4 mois".
QString datedText(const QDateTime &date, const QDateTime &now);

} // namespace gc::download
