#pragma once

#include <QList>
#include <QString>

namespace gc {
struct AddressDocument;
namespace service {
class Gazetteer;
}
} // namespace gc

namespace gc::download {

// A département a list's rows lie in, and how many of them.
struct DepartmentNeed {
    QString code;
    int rows = 0;
    bool operator==(const DepartmentNeed &o) const { return code == o.code && rows == o.rows; }
};

// The départements the rows of a list lie in, most rows first (then in the
// base's order): from a row's INSEE code when it has one (a column of the
// file named so, or the commune the service found), else from its city and
// postcode as the gazetteer reads them, else from its postcode alone. Rows
// with none of them count for none.
QList<DepartmentNeed> departmentsOfList(const AddressDocument &document,
                                        const service::Gazetteer &gazetteer);

} // namespace gc::download
