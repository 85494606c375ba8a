#pragma once

#include "document/address_document.h"
#include "files/address_file.h"

namespace gc {

// The document a file makes once read (see readAddressFile), its columns
// read through `mapping` when it is read by its columns: the rows, the
// columns the table does not know, the marks of a file saved with the
// precision, and, for a file that is not in the table's own format, its
// shape (with `mapping`) and the records its rows came from, so that a
// delimited save writes it back as it came. A file in the table's own
// format gives its six cells a row, `mapping` unused.
AddressDocument documentOf(const AddressFile &file, const ColumnMapping &mapping);

} // namespace gc
