#pragma once

#include <QString>

class QObject;

namespace gc {

class GeocodingService;

namespace addresses {

// The setting that chooses the address base on disk, offline.
inline constexpr char kAddressBaseSetting[] = "adresses";

// The geocoding service a setting names, with what it falls back on:
// - empty: the national address search online, or an address: another
//   instance of it; when it fails, the address base (if one was imported),
//   then the commune gazetteer;
// - "off": the commune gazetteer alone;
// - "adresses": the address base, then the gazetteer for the communes it
//   does not hold.
// `indexPath` is the address base's index (the program's own when empty).
GeocodingService *geocodingServiceFor(const QString &setting, QObject *parent = nullptr,
                                      const QString &indexPath = QString());

// True when the setting chooses the address base.
bool choosesAddressBase(const QString &setting);

} // namespace addresses
} // namespace gc
