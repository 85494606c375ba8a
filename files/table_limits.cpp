/*
 * Bounds the text a load keeps in a cell and words the notice about what was dropped. An oversized
 * field is sliced as bytes, decoded, then cut by boundedCell; leftOutByLimitsMessage reads the
 * flags such cuts set.
 */
#include "files/table_limits.h"

namespace gc {

QString boundedCell(QString text, bool &cut)
{
    if (text.size() <= kMaxCellLength)
        return text;
    // Set here and never cleared, so one flag can gather the cuts of many cells.
    cut = true;
    qsizetype size = kMaxCellLength;
    if (text.at(size - 1).isHighSurrogate())
        --size; // never half a character
    text.truncate(size);
    return text;
}

QString decodeBoundedCell(QByteArrayView bytes, TextEncoding encoding, bool &cut)
{
    // No character takes more than four bytes: that many bytes give at
    // least as many characters as the cell keeps.
    constexpr qsizetype kEnoughBytes = 4 * kMaxCellLength;
    if (bytes.size() > kEnoughBytes) {
        cut = true;
        bool ignored = false;
        // Plain ASCII still decodes to 131,068 characters here, so this second cut is needed. A
        // UTF-8 sequence split by the slice falls past the text kept: even at three bytes a
        // character, 43,689 come before it.
        return boundedCell(decodeText(bytes.first(kEnoughBytes), encoding), ignored);
    }
    return boundedCell(decodeText(bytes, encoding), cut);
}

QString leftOutByLimitsMessage(const QString &path, const LeftOutByLimits &leftOut)
{
    if (!leftOut.columns && !leftOut.cells)
        return QString();
    QString text = QStringLiteral("Le fichier\n") + path + u'\n';
    if (leftOut.columns) {
        // The one arg() call fills both %1 markers.
        text += QStringLiteral("a plus de %1 colonnes : seules les %1 premières ont été chargées.")
                    .arg(kMaxFileColumns);
    }
    if (leftOut.cells) {
        static_assert(kMaxCellLength == 32767, "the sentence names the limit");
        if (leftOut.columns)
            text += QStringLiteral("\nIl a aussi ");
        else
            text += QStringLiteral("a ");
        text += QStringLiteral("des cellules de plus de 32 767 caractères : seuls leurs 32 767 "
                               "premiers caractères ont été chargés.");
    }
    return text;
}

} // namespace gc
