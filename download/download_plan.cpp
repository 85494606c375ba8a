/*
 * Draws up the list of files a download asks the server for. targetsFor() starts from the
 * départements requested and looks each one up in the index, while heldTargets() starts from the
 * index itself; both build their entries with targetOf().
 */
#include "download/download_plan.h"

#include "download/departments.h"

namespace gc::download {

namespace {

FetchTarget targetOf(const QString &department, FileKind kind, const QUrl &folder,
                     const QDateTime &since)
{
    FetchTarget target;
    target.department = department;
    target.kind = kind;
    target.url = fileAddress(folder, department, kind);
    target.name = fileName(department, kind);
    target.since = since;
    // BaseDownload notes a missing optional file and carries on, but a missing address file ends
    // its run.
    target.optional = kind == FileKind::Localities;
    return target;
}

const addresses::DepartmentHeld *heldOf(const addresses::IndexSummary &held,
                                        const QString &department)
{
    for (const addresses::DepartmentHeld &d : held.departments) {
        if (d.code == department)
            return &d;
    }
    return nullptr;
}

} // namespace

QList<FetchTarget> targetsFor(const QStringList &departments, const QUrl &folder,
                              const addresses::IndexSummary &held)
{
    QList<FetchTarget> targets;
    for (const QString &department : departments) {
        const addresses::DepartmentHeld *d = heldOf(held, department);
        // The held date is used only when the index has addresses for the département; otherwise
        // the date is null and no earlier file is claimed.
        targets << targetOf(department, FileKind::Addresses, folder,
                            d && d->addresses > 0 ? d->addressFileDate : QDateTime());
        targets << targetOf(department, FileKind::Localities, folder,
                            d && d->localities > 0 ? d->localityFileDate : QDateTime());
    }
    return targets;
}

QList<FetchTarget> heldTargets(const QUrl &folder, const addresses::IndexSummary &held)
{
    QList<FetchTarget> targets;
    for (const addresses::DepartmentHeld &d : held.departments) {
        // Skips codes not in the base's spelling: "1" reads as "01" and "99" as empty, and neither
        // equals itself.
        if (departmentCode(d.code) != d.code)
            continue;
        // An update compares dates, so a file held without a valid one is not asked about.
        if (d.addresses > 0 && d.addressFileDate.isValid())
            targets << targetOf(d.code, FileKind::Addresses, folder, d.addressFileDate);
        if (d.localities > 0 && d.localityFileDate.isValid())
            targets << targetOf(d.code, FileKind::Localities, folder, d.localityFileDate);
    }
    return targets;
}

} // namespace gc::download
