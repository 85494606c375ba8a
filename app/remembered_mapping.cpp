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

} // namespace

std::optional<ColumnMapping> rememberedMapping(const QStringList &header)
{
    const QSettings settings(programSettingsName(), programSettingsName());
    const QStringList stored = settings.value(keyOf(header)).toStringList();
    if (stored.size() != kColumnCount + 1)
        return std::nullopt;
    std::array<int, kColumnCount + 1> values{};
    for (int i = 0; i <= kColumnCount; ++i) {
        bool ok = false;
        values[i] = stored.at(i).toInt(&ok);
        if (!ok || values[i] < -1 || values[i] >= header.size())
            return std::nullopt;
    }
    ColumnMapping mapping;
    std::copy(values.cbegin(), values.cbegin() + kColumnCount, mapping.columns.begin());
    mapping.streetNumber = values[kColumnCount];
    return mapping;
}

void rememberMapping(const QStringList &header, const ColumnMapping &mapping)
{
    QStringList stored;
    for (const int column : mapping.columns)
        stored << QString::number(column);
    stored << QString::number(mapping.streetNumber);
    QSettings settings(programSettingsName(), programSettingsName());
    settings.setValue(keyOf(header), stored);
}

} // namespace gc
