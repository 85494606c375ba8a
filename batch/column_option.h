#pragma once

#include "files/column_mapping.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace gc::batch {

// The column mapping that "--colonnes" describes for a file with `header`
// and `columnCount` columns: "rue=Adresse,ville=Commune,cp=CP,
// description=Nom", pairs of a role and a column separated by commas. The
// roles are rue, numero, complement, ville, cp, description (up to three
// times, joined in that order), latitude and longitude; a column is named
// as the header writes it (letter case and blanks around aside) or by its
// number, from 1. The roles not named fill nothing. None, with the reason
// in French in `error`, for a description that does not read so.
std::optional<ColumnMapping> mappingOfColumnsOption(const QString &option,
                                                    const QStringList &header, int columnCount,
                                                    QString *error);

// The "--colonnes" text of `mapping` for that header: each column by its
// name when the name says it alone, else by its number.
QString columnsOptionOf(const ColumnMapping &mapping, const QStringList &header);

} // namespace gc::batch
