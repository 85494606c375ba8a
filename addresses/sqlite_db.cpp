/*
 * Wraps SQLite connections and prepared statements so that both are released with their objects. A
 * Database is opened first; a Statement is then prepared on it, bound, stepped with next() or
 * run(), and reset before it is bound again. Failures are returned or remembered, not thrown: a
 * statement that could not be prepared answers false to next() and run(). Connections are opened
 * without SQLite's own mutex, so one connection and its statements must not be used by two threads
 * at once.
 */
#include "addresses/sqlite_db.h"

#include "addresses/addresses_logging.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

namespace gc::addresses {

Database::~Database()
{
    close();
}

bool Database::openReadOnly(const QString &path, bool immutable)
{
    if (!immutable)
        return open(QFile::encodeName(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // Encoding turns a "?" or "#" in the path into an escape, so that SQLite sees only the
    // parameter added here.
    const QByteArray uri = url.toEncoded() + "?immutable=1";
    return open(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI);
}

bool Database::openForWriting(const QString &path)
{
    return open(QFile::encodeName(path),
                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
}

bool Database::open(const QByteArray &name, int flags)
{
    close();
    const int rc = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
    // After a failure SQLite usually still gives a handle, which errorText() reads and close()
    // must free.
    if (rc != SQLITE_OK) {
        qCWarning(lcAddresses) << "cannot open" << name << errorText();
        return false;
    }
    sqlite3_extended_result_codes(m_db, 1);
    return true;
}

void Database::close()
{
    // While statements are alive, sqlite3_close_v2() puts off the real release until the last one
    // is finalised.
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool Database::exec(const char *sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        qCWarning(lcAddresses) << "SQL failed:" << sql << (message ? message : "");
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

QString Database::errorText() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
}

bool Database::diskFull() const
{
    // Extended codes carry their detail in the higher bits; the low byte is the plain code.
    return m_db && (sqlite3_errcode(m_db) & 0xFF) == SQLITE_FULL;
}

std::int64_t Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

Statement::Statement(const Database &db, const char *sql)
{
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        qCWarning(lcAddresses) << "cannot prepare" << sql << db.errorText();
        m_stmt = nullptr;
        m_failed = true;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, std::int64_t value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::bind(int index, std::string_view text)
{
    // SQLite makes its own copy, so the text may go away after the call. A view with a null
    // pointer binds NULL.
    sqlite3_bind_text(m_stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

void Statement::bindBlob(int index, std::string_view bytes)
{
    sqlite3_bind_blob(m_stmt, index, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
}

bool Statement::next()
{
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // The end of the rows and an error both return false; failed() tells them apart, and reset()
    // does not clear it.
    if (rc != SQLITE_DONE)
        m_failed = true;
    return false;
}

bool Statement::run()
{
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    sqlite3_reset(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        m_failed = true;
        return false;
    }
    return true;
}

void Statement::reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        // Parameters become NULL here, so the next use has to bind them again.
        sqlite3_clear_bindings(m_stmt);
    }
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::string_view Statement::text(int column) const
{
    // The pointer lasts until the next step, reset or finalise. The length is asked for after it,
    // as conversion to text can change the length.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return p ? std::string_view(p, std::size_t(sqlite3_column_bytes(m_stmt, column)))
             : std::string_view();
}

std::string_view Statement::blob(int column) const
{
    // A NULL and an empty blob both come out as an empty view; isNull() tells them apart.
    const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    return p ? std::string_view(p, std::size_t(sqlite3_column_bytes(m_stmt, column)))
             : std::string_view();
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

} // namespace gc::addresses
