#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace gc::download {

// The départements whose files the national base publishes, in its order:
// 01 to 19, 2A, 2B, 21 to 95, then overseas (971 to 978, 984, 986 to 988).
QStringList departmentCodes();

// "Meurthe-et-Moselle" for "54"; empty for a code that names none.
QString departmentName(const QString &code);

// "54 Meurthe-et-Moselle".
QString departmentTitle(const QString &code);

// The département a written code names ("54", "2a", "1" for "01"), in the
// base's spelling; empty for none.
QString departmentCode(const QString &text);

// The départements a command line names: "54,57,988" (commas, semicolons
// or spaces between them) or "france" for all of them; in the order given,
// each once. None, with the French reason in `error`, for a list that
// names an unknown département or none.
std::optional<QStringList> readDepartmentList(const QString &text, QString *error = nullptr);

} // namespace gc::download
