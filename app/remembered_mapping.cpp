#include "app/remembered_mapping.h"

#include "app/program_settings.h"

#include <QCryptographicHash>
#include <QSettings>

namespace gc {

namespace {

// One settings key per header: a digest of its names, so that no name can
// clash with the settings' own syntax.
QString keyOf(const QStringList &header)
{
    const QByteArray names = header.join(QChar(0x1F)).toUtf8();
    return QStringLiteral("colonnes/") +
           QString::fromLatin1(QCryptographicHash::hash(names, QCryptographicHash::Sha1).toHex());
}

// The stored values, in order: the six table columns, the street number,
// the complement and the two more description columns. Settings written
// before the last three existed hold the first seven.
constexpr int kStoredValues = kColumnCount + 4;
constexpr int kFirstStoredValues = kColumnCount + 1;

} // namespace

std::optional<ColumnMapping> rememberedMapping(const QStringList &header)
{
    if (namedLength(header) == 0)
        return std::nullopt;
    const QSettings settings(programSettingsName(), programSettingsName());
    const QStringList stored = settings.value(keyOf(header)).toStringList();
    if (stored.size() != kStoredValues && stored.size() != kFirstStoredValues)
        return std::nullopt;
    std::array<int, kStoredValues> values{};
    values.fill(-1);
    for (int i = 0; i < stored.size(); ++i) {
        bool ok = false;
        values[i] = stored.at(i).toInt(&ok);
        if (!ok || values[i] < -1 || values[i] >= header.size())
            return std::nullopt;
    }
    ColumnMapping mapping;
    std::copy(values.cbegin(), values.cbegin() + kColumnCount, mapping.columns.begin());
    mapping.streetNumber = values[kColumnCount];
    mapping.complement = values[kColumnCount + 1];
    mapping.moreDescription = {values[kColumnCount + 2], values[kColumnCount + 3]};
    return mapping;
}

void rememberMapping(const QStringList &header, const ColumnMapping &mapping)
{
    if (namedLength(header) == 0)
        return;
    QStringList stored;
    for (const int column : mapping.columns)
        stored << QString::number(column);
    for (const int column : {mapping.streetNumber, mapping.complement, mapping.moreDescription[0],
                             mapping.moreDescription[1]})
        stored << QString::number(column);
    QSettings settings(programSettingsName(), programSettingsName());
    settings.setValue(keyOf(header), stored);
}

} // namespace gc
