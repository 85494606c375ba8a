#pragma once

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace gc::addresses {

// Reads a text file line by line, whether gzip-compressed or plain. A file
// of many gzip members end to end (as the national files are) is read
// through to its last member.
class LineReader {
public:
    LineReader();
    ~LineReader();
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    bool open(const QString &path);
    void close();

    // The next line, without its line end; valid until the next call.
    // False at the end of the file or on an error (see failed()).
    bool next(std::string_view &line);

    // Whether reading stopped on an error, and what it was, in French
    // ("fichier compressé tronqué", "fichier illisible").
    bool failed() const { return !m_problem.isEmpty(); }
    QString problem() const { return m_problem; }

    // Lines returned so far, and how far into the file (in bytes as stored
    // on disk) reading has gone.
    std::int64_t lineNumber() const { return m_lineNumber; }
    std::int64_t storedOffset() const;

private:
    bool fill();

    void *m_file = nullptr; // gzFile
    std::vector<char> m_buffer;
    std::size_t m_start = 0; // first byte of the next line
    std::size_t m_end = 0;   // end of the bytes read
    bool m_atEnd = false;
    std::int64_t m_lineNumber = 0;
    QString m_problem;
};

} // namespace gc::addresses
