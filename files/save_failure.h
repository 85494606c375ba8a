#pragma once

#include <QString>

namespace gc {

// Why a file could not be saved, as one French sentence for the common
// system errors (`errorNumber` an errno value: disk full, quota, read-only
// file system, permission, missing folder...). Any other error, or none
// (0), gives `systemText`, the system's own words.
QString saveFailureReason(int errorNumber, const QString &systemText);

} // namespace gc
