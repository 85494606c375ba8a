#pragma once

#include "run/request_address.h"
#include "run/run_browser.h"
#include "run/run_service.h"
#include "run/run_table.h"
#include "run/service_location.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <array>
#include <functional>
#include <stdexcept>

// Stand-ins for the work table and the service's page, for tests of the
// geocoding run without windows.

const QString kBase = QString::fromLatin1(gc::kServiceBaseAddress);

struct Row {
    QString street, city, postcode, description, latitude, longitude;
};

// A request as the fake service logs it.
inline QString key(const Row &r)
{
    return r.street + QLatin1Char(',') + r.city + QLatin1Char(',') + r.postcode;
}

// The work table: grid rows with the header at 0. Writing a coordinate
// takes the row's mark off, as the real table does.
class FakeTable : public gc::RunTable {
public:
    QVector<std::array<QString, 6>> cells{{}};
    QVector<gc::Precision> marks{gc::Precision::None};
    QVector<gc::RowMark> rowMarks{gc::RowMark()}; // the whole marks, beside their precisions
    QList<int> selected;
    int topRow = 0;
    bool failOnMark = false;
    std::function<void()> onMark;

    void fill(const QList<Row> &rows)
    {
        cells.resize(1);
        for (const Row &r : rows)
            cells.append({r.street, r.city, r.postcode, r.description, r.latitude, r.longitude});
        marks.fill(gc::Precision::None, cells.size());
        rowMarks.fill(gc::RowMark(), cells.size());
    }
    QString pair(int row) const { return cells[row][4] + QLatin1Char(' ') + cells[row][5]; }

    int rowCount() const override { return int(cells.size()); }
    QString cell(int column, int row) const override
    {
        return row < cells.size() ? cells[row][column] : QString();
    }
    void setCell(int column, int row, const QString &text) override
    {
        cells[row][column] = text;
        if (column == gc::ColLatitude || column == gc::ColLongitude) {
            marks[row] = gc::Precision::None;
            rowMarks.resize(qMax(rowMarks.size(), qsizetype(row) + 1));
            rowMarks[row] = gc::RowMark();
        }
    }
    gc::RowMark mark(int row) const override
    {
        gc::RowMark m = rowMarks.value(row);
        m.precision = marks.value(row);
        return m;
    }
    void setMark(int row, const gc::RowMark &mark) override
    {
        if (failOnMark)
            throw std::runtime_error("marque illisible");
        marks[row] = mark.precision;
        rowMarks.resize(qMax(rowMarks.size(), qsizetype(row) + 1));
        rowMarks[row] = mark;
        if (onMark)
            onMark();
    }
    void selectRow(int row) override { selected << row; }
    void setTopRow(int row) override { topRow = row; }
};

// The geocoding service behind the page: logs "on" and "off" as runs begin
// and end, and each list of rows ahead handed to it, as
// street,city,postcode joined by ";"; gives the typed answers put into
// `answers` by token, and says it works on the tokens in `working` (their
// time left).
class FakeRunService : public gc::RunService {
public:
    QStringList log;
    QHash<QString, gc::GeocodeAnswer> answers;
    QHash<QString, int> working;

    void runUnderWay(bool underWay) override { log << (underWay ? "on" : "off"); }
    void resolveAhead(const QStringList &addresses) override
    {
        QStringList keys;
        for (const QString &address : addresses)
            keys
                << QString(address).remove(0, kBase.size() + 14).replace(QLatin1String("%20"), " ");
        log << keys.join(QLatin1Char(';'));
    }
    std::optional<gc::GeocodeAnswer> answerFor(const QString &token) const override
    {
        const auto it = answers.constFind(token);
        return it == answers.constEnd() ? std::nullopt : std::optional(*it);
    }
    int timeLeftFor(const QString &token) const override { return working.value(token, -1); }
};

// The service's page: a navigation shows the address asked for at once;
// once the event loop turns, the page writes its answer for the city into
// the location (a city it does not know never answers), and the base
// address finishes loading.
class FakeService : public QObject, public gc::RunBrowser {
public:
    enum class Token { Fresh, Stale, None };
    struct Answer {
        QString fields;
        Token token = Token::Fresh;
        // Why the online service failed, when the answer was given offline.
        QString failure = QString();
    };
    QHash<QString, Answer> answers{
        {"Paris", {"48.85837,2.294481|18|housenumber"}},
        {"Lyon", {"45.7640,4.8357|14|street"}},
        {"Brest", {"48.39040,-4.48611|12|municipality"}},
        {"Nulle", {"introuvable"}},
    };
    bool baseLoads = true;
    int answerDelayMs = 0; // how long the page takes to answer a request
    // While answering, the service behind the page (when set) says it works
    // on the request for up to this limit; 0: it does not.
    int upstreamLimitMs = 0;
    FakeRunService *runService = nullptr;
    QStringList requests;    // street,city,postcode of each request, in order
    QStringList navigations; // every address asked for
    QSet<QString> failing;   // addresses whose navigation throws, once
    std::function<void(const QString &)> onNavigate;

    // Runs `action` at the first navigation from now on, and never again.
    void onFirstNavigate(std::function<void()> action)
    {
        onNavigate = [done = false, action = std::move(action)](const QString &) mutable {
            if (done)
                return;
            done = true;
            action();
        };
    }

    void navigate(const QString &address) override
    {
        navigations << address;
        const bool isRequest = address.startsWith(kBase + QLatin1String("maps/#hloc=FR|"));
        if (isRequest)
            requests << address.mid(kBase.size() + 14).replace(QLatin1String("%20"), " ");
        if (failing.remove(address))
            throw std::runtime_error("navigation refusée");
        m_location = address;
        m_loaded = false;
        const int generation = ++m_generation;
        if (onNavigate)
            onNavigate(address);
        if (isRequest && upstreamLimitMs > 0 && runService)
            runService->working.insert(gc::requestToken(address), upstreamLimitMs);
        QTimer::singleShot(isRequest ? answerDelayMs : 0, this,
                           [this, address, generation, isRequest] {
                               if (generation == m_generation)
                                   isRequest ? answer(address) : void(m_loaded = baseLoads);
                           });
    }
    QString location() const override { return m_location; }
    bool hasLoaded() const override { return m_loaded; }

private:
    void answer(const QString &address)
    {
        if (runService)
            runService->working.remove(gc::requestToken(address));
        const auto found = answers.constFind(requests.constLast().section(QLatin1Char(','), 1, 1));
        if (found == answers.constEnd())
            return;
        QString token;
        if (found->token == Token::Fresh)
            token = QLatin1Char('|') + gc::requestToken(address);
        else if (found->token == Token::Stale)
            token = QStringLiteral("|0badf00d");
        m_location = kBase + QStringLiteral("maps/#pt=FR|") + found->fields + token;
        m_loaded = true;
        // The typed answer behind the location, as the service keeps it.
        if (runService && found->token == Token::Fresh) {
            gc::GeocodeAnswer typed;
            const gc::ServiceAnswer read = gc::readServiceAnswer(m_location);
            typed.status =
                read.found ? gc::GeocodeAnswer::Status::Found : gc::GeocodeAnswer::Status::NotFound;
            if (read.found) {
                gc::Candidate place;
                place.type = gc::precisionFromServiceWord(read.precision);
                typed.candidates << place;
            }
            typed.precision =
                read.found ? gc::precisionFromServiceWord(read.precision) : gc::Precision::NotFound;
            typed.failure = found->failure;
            typed.offline = !found->failure.isEmpty();
            runService->answers.insert(gc::requestToken(address), typed);
        }
    }

    QString m_location;
    bool m_loaded = false;
    int m_generation = 0;
};
