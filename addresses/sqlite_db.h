#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace gc::addresses {

// A SQLite connection, closed with the object.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens read-only, or read-write creating the file. A file opened as
    // immutable is taken never to change while open (the index is replaced
    // by renaming a new file over it, never written in place): no locks.
    bool openReadOnly(const QString &path, bool immutable = false);
    bool openForWriting(const QString &path);
    void close();

    sqlite3 *handle() const { return m_db; }
    bool exec(const char *sql);
    // The last error, in SQLite's words, and whether it says the disk is full.
    QString errorText() const;
    bool diskFull() const;
    std::int64_t lastInsertId() const;

private:
    bool open(const QByteArray &name, int flags);

    sqlite3 *m_db = nullptr;
};

// A prepared statement, finalised with the object.
class Statement {
public:
    Statement(const Database &db, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_stmt != nullptr; }

    void bind(int index, std::int64_t value);
    void bind(int index, std::string_view text);
    void bindBlob(int index, std::string_view bytes);
    void bindNull(int index);

    // True while a row is there; check done() afterwards for an error.
    bool next();
    // Runs a statement that returns no rows; false on error.
    bool run();
    bool failed() const { return m_failed; }
    void reset();

    std::int64_t integer(int column) const;
    std::string_view text(int column) const;
    std::string_view blob(int column) const;
    bool isNull(int column) const;

private:
    sqlite3_stmt *m_stmt = nullptr;
    bool m_failed = false;
};

} // namespace gc::addresses
