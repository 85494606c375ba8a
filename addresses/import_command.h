#pragma once

#include "addresses/address_import.h"

#include <QStringList>

namespace gc::addresses {

// The option that asks the program for an import of address files, with
// no window: `geocollecteur --import-adresses FICHIER…`.
inline constexpr char kImportOption[] = "--import-adresses";

// Whether the command line asks for that import.
bool isImportCommand(int argc, char **argv);

// Runs the import the arguments ask for (the program's name first), with
// its progress on the terminal and its messages in French. Ctrl+C cancels
// it, leaving the previous index whole. Needs a QCoreApplication (for the
// data folder). Returns the exit code: 0 imported, 1 failed, 2 wrong
// arguments, 130 interrupted.
int runImportCommand(const QStringList &arguments);

// Imports `files` with the import's progress on the standard error (a line
// redrawn on a terminal, a line at every twentieth otherwise); Ctrl+C
// cancels it, leaving the previous index whole. Blocks until it has ended.
ImportOutcome importOnTerminal(const QStringList &files, const ImportOptions &options = {});

} // namespace gc::addresses
