#pragma once

#include "batch/batch_options.h"
#include "document/address_document.h"
#include "files/column_mapping.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace gc::batch {

// A batch reads at most this many data rows, and this many of their cells.
inline constexpr int kMostBatchRows = 1000000;
inline constexpr qint64 kMostBatchCells = 16000000;

// The mapping the user confirmed in the window for a header, if any.
using RememberedMapping = std::function<std::optional<ColumnMapping>(const QStringList &header)>;

// The list a batch geocodes, read from its input file.
struct BatchInput {
    AddressDocument document;
    // What the user should know of the reading (the columns read, a first
    // line that looks like data...), in French, one sentence each.
    QStringList notes;
    // Why the file cannot be geocoded, in French, naming it; empty when it
    // can.
    QString error;
};

// Reads the file `options` names as the window would load it, with no one
// to ask: its columns are read by `options.columns` when given, else by
// the mapping `remembered` gives for its header, else by their names; a
// file whose header names no known column needs --colonnes.
BatchInput readBatchInput(const BatchOptions &options, const RememberedMapping &remembered);

// `text` on one line: its line ends as blanks.
QString oneLine(const QString &text);

} // namespace gc::batch
