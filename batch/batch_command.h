#pragma once

#include "batch/batch_input.h"

#include <QString>
#include <QStringList>

namespace gc::batch {

// What the window's settings give a batch that the command line does not.
struct BatchSettings {
    // The geocoding service when --service is not given (the choice made in
    // the window, or the environment's GEOCOLLECTEUR_GEOCODER), and, when
    // that choice cannot be used as it is, why (French; empty otherwise).
    QString serviceSetting;
    QString serviceProblem;
    // The column mapping the user confirmed in the window for a header.
    RememberedMapping rememberedMapping;
    // The folder the address base's files are downloaded from, as chosen
    // in the window (empty: the national one); GEOCOLLECTEUR_ADRESSES_URL
    // wins over it.
    QString addressSource;
};

// The exit codes of a batch.
enum ExitCode {
    kEveryRowPlaced = 0, // every row placed, or placed already
    kSomeRowsNotPlaced = 1,
    kBadArguments = 2, // or an input that cannot be read; nothing written
    kOutputNotWritten = 3,
    // --telecharger-adresses: a file could not be had or read (the index
    // is left as it was).
    kFileNotHad = 3,
    // Interrupted (128 and the signal's number): nothing written.
    kInterrupted = 130,
};

// Runs the command line `arguments` (the program's name first) with no
// window: --help, --version, a download of the address base's files, or a
// batch that reads a list, geocodes it and writes it, with its progress and its messages in French
// on the standard error and its summary on the standard output. Needs a QCoreApplication. Returns
// the exit code.
int runBatchCommand(const QStringList &arguments, const BatchSettings &settings);

// The text --help prints.
QString helpText();

} // namespace gc::batch
