#pragma once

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

} // namespace gc::addresses
