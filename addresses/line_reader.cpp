/*
 * Cuts lines out of a buffer filled through zlib, which passes plain files on unchanged. next()
 * looks for a newline between m_start and m_end and calls fill() when there is none; fill() may
 * move or reallocate the bytes, so a returned line does not outlive the next call. An error stays
 * in m_problem and stops next() until close() or a new open() clears it.
 */
#include "addresses/line_reader.h"

#include <QFile>

#include <cstring>
#include <zlib.h>

namespace gc::addresses {

namespace {

constexpr std::size_t kChunk = 1 << 20;

gzFile asGz(void *file)
{
    return static_cast<gzFile>(file);
}

} // namespace

LineReader::LineReader()
    : m_buffer(2 * kChunk)
{
}

LineReader::~LineReader()
{
    close();
}

bool LineReader::open(const QString &path)
{
    close();
#ifdef _WIN32
    m_file = gzopen_w(reinterpret_cast<const wchar_t *>(path.utf16()), "rb");
#else
    m_file = gzopen(QFile::encodeName(path).constData(), "rb");
#endif
    if (!m_file) {
        m_problem = QStringLiteral("impossible d'ouvrir le fichier");
        return false;
    }
    // zlib accepts a new buffer size only before the first read.
    gzbuffer(asGz(m_file), 256 * 1024);
    return true;
}

void LineReader::close()
{
    if (m_file)
        gzclose_r(asGz(m_file));
    m_file = nullptr;
    m_start = m_end = 0;
    m_atEnd = false;
    m_lineNumber = 0;
    m_problem.clear();
}

std::int64_t LineReader::storedOffset() const
{
    return m_file ? std::int64_t(gzoffset(asGz(m_file))) : 0;
}

bool LineReader::fill()
{
    // Keeps the unfinished line, moved to the front, and reads after it.
    const std::size_t kept = m_end - m_start;
    if (kept > 0 && m_start > 0)
        std::memmove(m_buffer.data(), m_buffer.data() + m_start, kept);
    m_start = 0;
    m_end = kept;
    // A long line makes the buffer grow: with 1.5 MiB kept of 2 MiB, it becomes 2.5 MiB so that a
    // whole chunk fits.
    if (m_buffer.size() - m_end < kChunk)
        m_buffer.resize(m_end + kChunk);
    const int got = gzread(asGz(m_file), m_buffer.data() + m_end, unsigned(kChunk));
    int error = Z_OK;
    gzerror(asGz(m_file), &error);
    // A buffer error is let through here, as bytes may still have arrived with it; it counts as
    // truncation only once nothing more comes.
    if (got < 0 || (error != Z_OK && error != Z_BUF_ERROR)) {
        m_problem = error == Z_DATA_ERROR ? QStringLiteral("fichier compressé endommagé")
                                          : QStringLiteral("fichier illisible");
        return false;
    }
    if (got == 0) {
        // zlib reports a gzip member cut short as a buffer error at the end.
        if (error == Z_BUF_ERROR)
            m_problem = QStringLiteral("fichier compressé tronqué");
        m_atEnd = true;
        return false;
    }
    m_end += std::size_t(got);
    return true;
}

bool LineReader::next(std::string_view &line)
{
    if (!m_file || failed())
        return false;
    while (true) {
        // Taken afresh on each round, since fill() may have moved the data.
        const char *begin = m_buffer.data() + m_start;
        const void *newline = std::memchr(begin, '\n', m_end - m_start);
        if (newline) {
            const auto length = std::size_t(static_cast<const char *>(newline) - begin);
            line = std::string_view(begin, length);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            m_start += length + 1;
            ++m_lineNumber;
            return true;
        }
        if (m_atEnd || !fill()) {
            // After an error the leftover bytes are dropped, so a line cut short by a damaged file
            // is not passed off as complete.
            if (failed() || m_start == m_end)
                return false;
            // The last line, without a line end.
            line = std::string_view(m_buffer.data() + m_start, m_end - m_start);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            // Leaves nothing in the buffer, so the following call returns false.
            m_start = m_end;
            ++m_lineNumber;
            return true;
        }
    }
}

} // namespace gc::addresses
