#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace gc::batch {

// What the command line asks of a batch: `geocollecteur --lot ENTRÉE -o
// SORTIE [options]` (`--batch` is the same as `--lot`).
struct BatchOptions {
    QString input;
    QString output;
    // "--colonnes rue=Adresse,ville=Commune,…": the whole column mapping,
    // by the file's names or column numbers; empty when not given.
    QString columns;
    // "--service": en-ligne, hors-ligne, adresses or a service's address;
    // none for the choice made in the window.
    std::optional<QString> service;
    // "--recalcul": the rows that came with coordinates are asked again.
    bool recalculate = false;
    // "--delai MS": the least time between two requests to the online
    // service; none for its own pace.
    std::optional<int> delayMs;
    // "--gpx11": a .gpx output in GPX 1.1 rather than 1.0.
    bool gpx11 = false;
    // "--sans-entete": the file's first line is a data line.
    bool noHeader = false;
};

// The longest --delai taken, in ms.
inline constexpr int kLongestDelayMs = 60000;

// What the arguments ask for.
struct BatchArguments {
    enum class Request {
        Batch,   // geocode a list: `options`
        Help,    // --help, -h, --aide
        Version, // --version
        // --telecharger-adresses: the address base's files of `departments`
        DownloadAddresses,
        Invalid, // `error` says why, in French
    };
    Request request = Request::Invalid;
    BatchOptions options;
    QStringList departments; // for DownloadAddresses, in the base's spelling
    QString error;
};

// The option that downloads the address base's files of départements and
// imports them: `geocollecteur --telecharger-adresses 54,57,988` (or france).
inline constexpr char kDownloadAddressesOption[] = "--telecharger-adresses";

// True when the command line runs without a window: a batch, its help or
// the program's version.
bool isBatchCommand(int argc, char **argv);

// Reads the arguments (the program's name first).
BatchArguments parseBatchArguments(const QStringList &arguments);

// The service setting (see gc::addresses::geocodingServiceFor) that a
// --service value names: "" for en-ligne, "off" for hors-ligne, "adresses",
// or the address given; none, with the reason in `error`, for anything else.
std::optional<QString> serviceSettingOf(const QString &value, QString *error);

} // namespace gc::batch
