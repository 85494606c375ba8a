#pragma once

#include <QString>
#include <QUrl>

namespace gc::download {

// The environment variable that names the folder the files come from; it
// wins over the setting, as GEOCOLLECTEUR_GEOCODER does for the service.
inline constexpr char kBaseAddressVariable[] = "GEOCOLLECTEUR_ADRESSES_URL";

// The national base's published folder of latest files.
QString defaultBaseAddress();

// Whether `text` can name the folder: http or https, with a host, and
// neither user name nor password (the settings file would keep them in
// clear, and messages would show them). Anything else gets the French
// reason it is refused.
bool isBaseAddress(const QString &text, QString *reason = nullptr);

// The folder the files are fetched from.
struct BaseAddress {
    QUrl folder; // its path ends with '/'; empty when `problem` says why
    bool fromEnvironment = false;
    QString problem; // French, naming where the address came from
};

// The environment's value when set, else the setting, else the national
// folder.
BaseAddress effectiveBaseAddress(const QString &setting, const QString &environment);

// The value of GEOCOLLECTEUR_ADRESSES_URL; empty when it is not set.
QString baseAddressEnvironment();

// The two files the base publishes for a département.
enum class FileKind {
    Addresses,  // adresses-XX.csv.gz
    Localities, // lieux-dits-XX-beta.csv.gz
};

QString fileName(const QString &department, FileKind kind);
QUrl fileAddress(const QUrl &folder, const QString &department, FileKind kind);

} // namespace gc::download
