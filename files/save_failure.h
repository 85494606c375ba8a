#pragma once

#include <QString>

namespace gc {

// Why a file could not be saved, as one French sentence for the common
// system errors (`errorNumber` an errno value: disk full, quota, read-only
// file system, permission, missing folder...). Any other error, or none
// (0), gives `systemText`, the system's own words.
QString saveFailureReason(int errorNumber, const QString &systemText);

// Why a file could not be opened for reading, in the same way: a missing
// read right is said as such, the other errors as for a save.
QString openFailureReason(int errorNumber, const QString &systemText);

} // namespace gc
