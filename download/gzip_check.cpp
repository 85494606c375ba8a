/*
 * Decompresses a gzip file to its end without keeping the output, so that zlib verifies it.
 * checkGzipFile() feeds one z_stream in chunks and resets it at each member's end; what comes out
 * is counted, then overwritten. Two flags steer the loop: atEnd says the file has no more bytes,
 * inMember that a member is open, and running out of bytes while one is open is an error. zlib's
 * message helps decide which French problem is reported.
 */
#include "download/gzip_check.h"

#include <QFile>

#include <vector>
#include <zlib.h>

namespace gc::download {

namespace {

constexpr std::size_t kInputChunk = 256 * 1024;
constexpr uInt kOutputChunk = 1024 * 1024;

// inflate with a gzip wrapper only (no zlib stream, no raw deflate).
constexpr int kGzipOnly = 16 + MAX_WBITS;

} // namespace

GzipCheck checkGzipFile(const QString &path, const std::atomic<bool> *cancelled)
{
    GzipCheck check;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        check.problem = QStringLiteral("fichier illisible (%1)").arg(file.errorString());
        return check;
    }
    z_stream stream{};
    if (inflateInit2(&stream, kGzipOnly) != Z_OK) {
        check.problem = QStringLiteral("mémoire insuffisante");
        return check;
    }
    std::vector<Bytef> input(kInputChunk);
    std::vector<Bytef> output(kOutputChunk);
    bool atEnd = false;
    bool inMember = false; // bytes of a member not yet ended were given
    // Failures after inflateInit2() succeeded go through here, so that zlib's state is freed.
    const auto fail = [&](const QString &problem) {
        inflateEnd(&stream);
        check.problem = problem;
        return check;
    };
    while (true) {
        if (cancelled && cancelled->load())
            return fail(QStringLiteral("vérification annulée"));
        if (stream.avail_in == 0 && !atEnd) {
            const qint64 got =
                file.read(reinterpret_cast<char *>(input.data()), qint64(kInputChunk));
            if (got < 0)
                return fail(QStringLiteral("fichier illisible (%1)").arg(file.errorString()));
            atEnd = got == 0;
            stream.next_in = input.data();
            stream.avail_in = uInt(got);
        }
        // The one way out without a failure. If a member is still open, inflate() is called again
        // without input: it hands over output it still holds, or answers Z_BUF_ERROR, handled
        // below as a truncation.
        if (stream.avail_in == 0 && atEnd && !inMember)
            break;
        if (stream.avail_in > 0)
            inMember = true;
        stream.next_out = output.data();
        stream.avail_out = kOutputChunk;
        const int result = inflate(&stream, Z_NO_FLUSH);
        check.uncompressedBytes += qint64(kOutputChunk - stream.avail_out);
        if (result == Z_STREAM_END) {
            ++check.members;
            inMember = false;
            // Leaves next_in and avail_in as they are: when a member ends 100 bytes before the
            // chunk does, those 100 bytes begin the next member.
            inflateReset(&stream);
            continue;
        }
        if (result == Z_OK)
            continue;
        if (result == Z_BUF_ERROR) {
            // No progress without more input: at the file's end, a member
            // was cut short.
            if (atEnd && stream.avail_in == 0)
                return fail(QStringLiteral("fichier compressé tronqué"));
            continue;
        }
        if (result == Z_DATA_ERROR) {
            const QByteArray message(stream.msg ? stream.msg : "");
            // A header error before a finished member means the file is not gzip; after one, that
            // foreign bytes follow it. Tested before endsWith("check"), because "incorrect header
            // check" ends that way too.
            const bool header = message == "incorrect header check" ||
                                message == "unknown compression method" ||
                                message == "unknown header flags set";
            if (header && check.members == 0 && check.uncompressedBytes == 0)
                return fail(QStringLiteral("ce n'est pas un fichier compressé gzip"));
            if (header)
                return fail(QStringLiteral("données étrangères après la fin des données "
                                           "compressées"));
            if (message.endsWith("check"))
                return fail(QStringLiteral("fichier compressé endommagé (somme de contrôle "
                                           "fausse)"));
            return fail(QStringLiteral("fichier compressé endommagé"));
        }
        return fail(result == Z_MEM_ERROR ? QStringLiteral("mémoire insuffisante")
                                          : QStringLiteral("fichier compressé endommagé"));
    }
    inflateEnd(&stream);
    // A file of no bytes leaves the loop at once without an error.
    if (check.members == 0) {
        check.problem = QStringLiteral("le fichier est vide");
        return check;
    }
    check.ok = true;
    return check;
}

} // namespace gc::download
