#pragma once

#include "addresses/address_types.h"
#include "download/file_fetch.h"

#include <QList>
#include <QStringList>
#include <QUrl>

namespace gc::download {

// The files to fetch for `departments` from `folder`: each one's address
// file, then its lieux-dits file (optional: the base publishes them as a
// beta, not for every département). Each carries the date of the file the
// index `held` holds for it, so that a file the server has not changed
// since is not downloaded again.
QList<FetchTarget> targetsFor(const QStringList &departments, const QUrl &folder,
                              const addresses::IndexSummary &held);

// The files the index holds, as the server names them, each with its date:
// what an update asks the server about.
QList<FetchTarget> heldTargets(const QUrl &folder, const addresses::IndexSummary &held);

} // namespace gc::download
