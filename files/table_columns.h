#pragma once

#include <QString>
#include <QStringList>

namespace gc {

// The columns of the work table, in the order the delimited files hold them.
enum Column { ColStreet, ColCity, ColPostcode, ColDescription, ColLatitude, ColLongitude };
inline constexpr int kColumnCount = 6;

// The text of `column` in a row's cells; a missing cell counts as empty.
inline QString cellOf(const QStringList &row, int column)
{
    return column < row.size() ? row.at(column) : QString();
}

} // namespace gc
