/*
 * Opens the address index, hands out its database connections and sums up what it holds. Opening
 * checks the format, loads the communes into memory and notes the id of the build; each later
 * connection must find that same id, so that one AddressIndex does not mix two builds when an
 * import replaces the file. Connections are taken with acquire() and must be given back with
 * release(), after which they are reused with their statements already prepared.
 */
#include "addresses/address_index.h"

#include "addresses/index_internals.h"
#include "addresses/index_schema.h"

#include <QFileInfo>

#include <map>

namespace gc::addresses {

namespace {

QString fromUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Text that is not an ISO date gives an invalid QDateTime, which the summary tests for.
QDateTime dateOf(std::string_view s)
{
    return QDateTime::fromString(fromUtf8(s), Qt::ISODate);
}

// What names one build of the index alone.
std::string buildOf(const Database &db)
{
    // An index without an id gives an empty string.
    Statement id(db, "SELECT value FROM meta WHERE key='id'");
    return id.next() ? std::string(id.text(0)) : std::string();
}

bool readsAsIndex(const Database &db)
{
    Statement format(db, "SELECT value FROM meta WHERE key='format'");
    // A missing row, or a format other than the one this program writes, makes the file count as
    // no index.
    return format.next() && format.integer(0) == kIndexFormat;
}

IndexSummary summaryOf(const Database &db, const QString &path)
{
    IndexSummary summary;
    if (!readsAsIndex(db))
        return summary;
    summary.present = true;
    summary.bytes = QFileInfo(path).size();
    // The table has a row for each département and kind; the map joins the street row and the
    // lieu-dit row of one code, and puts the codes in order.
    std::map<QString, DepartmentHeld> departments;
    Statement rows(db, "SELECT code, kind, file, file_date, imported, rows FROM department");
    while (rows.next()) {
        const QString code = fromUtf8(rows.text(0));
        DepartmentHeld &held = departments[code];
        held.code = code;
        const QDateTime fileDate = dateOf(rows.text(3));
        const QDateTime imported = dateOf(rows.text(4));
        if (rows.integer(1) == int(EntryKind::Street)) {
            held.addresses = rows.integer(5);
            held.addressFile = fromUtf8(rows.text(2));
            held.addressFileDate = fileDate;
            summary.addresses += held.addresses;
        } else {
            held.localities = rows.integer(5);
            held.localityFile = fromUtf8(rows.text(2));
            held.localityFileDate = fileDate;
            summary.localities += held.localities;
        }
        // The two kinds may come from different imports, and the later date is shown.
        if (!held.imported.isValid() || imported > held.imported)
            held.imported = imported;
        // Invalid dates are passed over, as they would otherwise distort the oldest and newest
        // dates.
        if (fileDate.isValid() && (!summary.oldestFile.isValid() || fileDate < summary.oldestFile))
            summary.oldestFile = fileDate;
        if (fileDate.isValid() && (!summary.newestFile.isValid() || fileDate > summary.newestFile))
            summary.newestFile = fileDate;
    }
    for (auto &[code, held] : departments)
        summary.departments.append(held);
    // Rows with a parent are places within another commune and would count it more than once.
    Statement communes(db, "SELECT count(*) FROM commune WHERE parent = 0");
    if (communes.next())
        summary.communes = communes.integer(0);
    Statement built(db, "SELECT value FROM meta WHERE key='built'");
    if (built.next())
        summary.built = dateOf(built.text(0));
    return summary;
}

} // namespace

// The words shown to the user; kindType() gives fixed identifiers for the same kinds.
QString kindLabel(MatchKind kind)
{
    switch (kind) {
    case MatchKind::HouseNumber:
        return QStringLiteral("numéro");
    case MatchKind::Street:
        return QStringLiteral("rue");
    case MatchKind::Locality:
        return QStringLiteral("lieu-dit");
    case MatchKind::Municipality:
        break;
    }
    return QStringLiteral("commune");
}

QString kindType(MatchKind kind)
{
    switch (kind) {
    case MatchKind::HouseNumber:
        return QStringLiteral("housenumber");
    case MatchKind::Street:
        return QStringLiteral("street");
    case MatchKind::Locality:
        return QStringLiteral("locality");
    case MatchKind::Municipality:
        break;
    }
    return QStringLiteral("municipality");
}

bool Connection::open(const QString &path)
{
    // A negative cache_size is in KiB, so each connection may cache up to 16 MiB. query_only
    // refuses writes, and a zero mmap_size has the file read without mapping it into memory.
    if (!db.openReadOnly(path, true) ||
        !db.exec("PRAGMA cache_size=-16384; PRAGMA query_only=1; PRAGMA mmap_size=0"))
        return false;
    streetsOfCommune =
        std::make_unique<Statement>(db, "SELECT id, key, former, kind FROM street WHERE commune=?");
    street = std::make_unique<Statement>(db, "SELECT commune, former, kind, name, key, postcode,"
                                             " lat, lon, numbers FROM street WHERE id=?");
    name = std::make_unique<Statement>(db, "SELECT streets FROM name WHERE hash=?");
    // Preparing fails when a table or column is missing, so this also refuses a database of
    // another shape.
    return streetsOfCommune->ok() && street->ok() && name->ok();
}

std::unique_ptr<Connection> AddressIndex::Impl::acquire() const
{
    std::unique_lock<std::mutex> lock(poolMutex);
    while (true) {
        if (!idle.empty()) {
            // Takes the connection given back last, whose page cache is the likeliest to be still
            // of use.
            std::unique_ptr<Connection> connection = std::move(idle.back());
            idle.pop_back();
            return connection;
        }
        if (connections < maxConnections || connections == 0) {
            // Counted before the lock is dropped, so that threads opening at the same time cannot
            // together pass the limit.
            ++connections;
            // Opening reads the disk, and other threads must be able to take and release
            // connections meanwhile.
            lock.unlock();
            auto connection = std::make_unique<Connection>();
            // During AddressIndex::open() no build is known yet and any id is accepted; afterwards
            // it must match.
            const bool same =
                connection->open(path) && (build.empty() || buildOf(connection->db) == build);
            lock.lock();
            if (same)
                return connection;
            // Another file stands at the path now: make do with the
            // connections there are, or fail when there are none.
            --connections;
            // With no connection open, none will be released, and a wait would not end.
            if (connections == 0)
                return nullptr;
            // Lowers the limit to what is open, so that later calls do not try the replaced file
            // again: with three open when a fourth fails, the limit becomes 3.
            maxConnections = connections;
        }
        released.wait(lock);
    }
}

void AddressIndex::Impl::release(std::unique_ptr<Connection> connection) const
{
    {
        const std::lock_guard<std::mutex> lock(poolMutex);
        idle.push_back(std::move(connection));
    }
    // Done after the lock is let go, so that the woken thread need not wait for it at once.
    released.notify_one();
}

std::unique_ptr<AddressIndex> AddressIndex::open(const QString &path, QString *problem)
{
    // Gives every refusal the same shape: the reason if the caller wants it, and a null index.
    const auto refuse = [&](const QString &why) {
        if (problem)
            *problem = why;
        return std::unique_ptr<AddressIndex>();
    };
    if (!QFileInfo(path).isFile())
        return refuse(QStringLiteral("Aucun fichier d'adresses n'a été importé."));
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    std::unique_ptr<Connection> connection = impl->acquire();
    if (!connection || !readsAsIndex(connection->db))
        return refuse(QStringLiteral("L'index des adresses « %1 » est illisible ; importez à "
                                     "nouveau les fichiers d'adresses.")
                          .arg(path));
    if (!impl->communes.load(connection->db))
        return refuse(QStringLiteral("L'index des adresses « %1 » est illisible.").arg(path));
    // Set before the connection joins the pool; from now on acquire() holds new connections to
    // this id.
    impl->build = buildOf(connection->db);
    impl->release(std::move(connection));
    // The constructor is private, which std::make_unique could not call.
    return std::unique_ptr<AddressIndex>(new AddressIndex(std::move(impl)));
}

AddressIndex::AddressIndex(std::unique_ptr<Impl> impl)
    : d(std::move(impl))
{
}

// Defined here, where Impl is complete, as std::unique_ptr needs in order to delete it.
AddressIndex::~AddressIndex() = default;

QString AddressIndex::path() const
{
    return d->path;
}

bool AddressIndex::isCurrent() const
{
    // Opens the path afresh, because the pooled connections may still be reading a file that has
    // since been replaced. A missing file counts as not current.
    Database db;
    return db.openReadOnly(d->path) && buildOf(db) == d->build;
}

QList<AddressCandidate> AddressIndex::search(const AddressQuery &query) const
{
    return d->search(query);
}

IndexSummary AddressIndex::summary() const
{
    std::unique_ptr<Connection> connection = d->acquire();
    if (!connection)
        return {};
    IndexSummary summary = summaryOf(connection->db, d->path);
    d->release(std::move(connection));
    return summary;
}

IndexSummary readIndexSummary(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return {};
    // A single connection is enough here: neither the pool nor the communes are set up.
    Database db;
    if (!db.openReadOnly(path))
        return {};
    return summaryOf(db, path);
}

} // namespace gc::addresses
