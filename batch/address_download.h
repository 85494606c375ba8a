#pragma once

#include <QString>
#include <QStringList>

namespace gc::batch {

// `geocollecteur --telecharger-adresses 54,57,988`: downloads the files of
// `departments` from the base's folder (GEOCOLLECTEUR_ADRESSES_URL, else
// `addressSource`, else the national folder), skipping those the index
// holds as new as the server's, then imports them, with the progress on
// the standard error and the outcome on the standard output. Nothing is
// imported unless every file was had and checked. Needs a
// QCoreApplication. The files are downloaded beside the index at
// `indexPath` (empty: the program's own). Returns the batch's exit code: 0 done (or nothing
// newer to fetch), 2 an unusable folder address, 3 a file that could not
// be had or read (the index left as it was), 130 interrupted.
int runAddressDownload(const QStringList &departments, const QString &addressSource,
                       const QString &indexPath = QString());

} // namespace gc::batch
