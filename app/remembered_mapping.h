#pragma once

#include "files/column_mapping.h"

#include <QStringList>

#include <optional>

namespace gc {

// The mapping the user last confirmed for a file with exactly this header,
// kept in the user's settings; none when there is none, or when it names a
// column the header lacks. A header without names (a file read without its
// header line) says nothing of its columns: nothing is kept for it.
std::optional<ColumnMapping> rememberedMapping(const QStringList &header);

// Keeps `mapping` for files with this header.
void rememberMapping(const QStringList &header, const ColumnMapping &mapping);

} // namespace gc
