// The run's answer cache: one claim per query, the others wait for the
// reply; claims that lapse; nothing kept outside a run.
#include "service/answer_cache.h"

#include <QtTest>

using gc::service::AnswerCache;
using gc::service::KeptReply;
using State = AnswerCache::State;

// Lets QList<State> travel through the test table, since Qt derives the list's metatype from its
// element's. It has to stand at global scope and before the first addColumn or QFETCH that uses
// the type.
Q_DECLARE_METATYPE(AnswerCache::State)

namespace {

// These serve only as cache keys here, and the test sends no request. They differ in the text
// searched, which is enough to make two separate entries.
const QString kQuery = QStringLiteral("http://127.0.0.1:1/search?q=1%20rue%20A%20Rennes&limit=2");
const QString kOther = QStringLiteral("http://127.0.0.1:1/search?q=2%20rue%20B%20Rennes&limit=2");

} // namespace

// Each test builds its own AnswerCache, so claims and replies never pass from one to another.
// Times are handed to take as plain numbers, which lets a claim lapse without waiting.
class TestAnswerCache : public QObject {
    Q_OBJECT
private slots:
    // Steps on one cache, each "take <query> <at ms>" or "put <query>", and
    // the state each take finds.
    void claimsAndReplies_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<State>>("found");
        const qint64 lapse = AnswerCache::kClaimLapseMs;
        // The claim made at 0 holds back the asker at 5. The put then replaces it with the reply,
        // which the take at 10 receives.
        QTest::newRow("first claims, next waits, then finds the reply")
            << true << QStringList{"take q 0", "take q 5", "put q", "take q 10"}
            << QList<State>{State::Claimed, State::Pending, State::Kept};
        QTest::newRow("each query on its own")
            << true << QStringList{"take q 0", "take o 1", "take o 2"}
            << QList<State>{State::Claimed, State::Claimed, State::Pending};
        QTest::newRow("a reply put unasked is kept")
            << true << QStringList{"put o", "take o 0"} << QList<State>{State::Kept};
        // Fixes both edges of the lapse: at lapse - 1 the claim still holds, at exactly lapse it
        // is taken over. The last Pending shows that the takeover restarts the clock; counted from
        // 0, the claim would have lapsed again at lapse + 1.
        QTest::newRow("a lapsed claim is taken over")
            << true
            << QStringList{"take q 0", QStringLiteral("take q %1").arg(lapse - 1),
                           QStringLiteral("take q %1").arg(lapse),
                           QStringLiteral("take q %1").arg(lapse + 1)}
            << QList<State>{State::Claimed, State::Pending, State::Claimed, State::Pending};
        // While the cache is off, a take leaves no claim behind and a put is dropped, so no asker
        // waits for a reply that would not be kept.
        QTest::newRow("no run: every asker asks, nothing is kept")
            << false << QStringList{"take q 0", "take q 1", "put q", "take q 2"}
            << QList<State>{State::Claimed, State::Claimed, State::Claimed};
    }
    void claimsAndReplies()
    {
        QFETCH(bool, on);
        QFETCH(QStringList, steps);
        QFETCH(QList<State>, found);
        AnswerCache cache;
        cache.setOn(on);
        const KeptReply reply{200, QByteArrayLiteral("{\"features\":[]}"), QString()};
        QList<State> seen;
        for (const QString &step : steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            const QString query = words.at(1) == QLatin1String("q") ? kQuery : kOther;
            // A put step has only two words, so it must be dealt with before words.at(2) is read
            // for the time, which would be out of range.
            if (words.at(0) == QLatin1String("put")) {
                cache.put(query, reply);
                continue;
            }
            const AnswerCache::Lookup lookup = cache.take(query, words.at(2).toLongLong());
            seen << lookup.state;
            // Only a Kept lookup carries a reply to compare; the other states are checked through
            // the list alone.
            if (lookup.state == State::Kept) {
                QCOMPARE(lookup.reply.status, reply.status);
                QCOMPARE(lookup.reply.answer, reply.answer);
            }
        }
        QCOMPARE(seen, found);
    }

    // A failure is kept too: the same address does not ask again in the run.
    void failuresAreKept()
    {
        AnswerCache cache;
        cache.setOn(true);
        cache.take(kQuery, 0);
        cache.put(kQuery, KeptReply{429, QByteArray(), QStringLiteral("trop de requêtes (429)")});
        const AnswerCache::Lookup lookup = cache.take(kQuery, 1);
        QCOMPARE(lookup.state, State::Kept);
        QCOMPARE(lookup.reply.status, 429);
        QCOMPARE(lookup.reply.failure, QStringLiteral("trop de requêtes (429)"));
    }

    // Each run starts with nothing kept, and a run's end drops its answers.
    void runsKeepTheirOwnAnswers_data()
    {
        QTest::addColumn<bool>("endFirst");
        QTest::newRow("a new run") << false;
        QTest::newRow("after the end of the run") << true;
    }
    void runsKeepTheirOwnAnswers()
    {
        QFETCH(bool, endFirst);
        AnswerCache cache;
        cache.setOn(true);
        cache.put(kQuery, KeptReply{200, QByteArrayLiteral("{}"), QString()});
        // Shows that the reply was really stored, or the size of 0 expected below would prove
        // nothing.
        QCOMPARE(cache.size(), 1);
        // Without this step, setOn(true) is called on a cache that is already on, and it must
        // still empty it.
        if (endFirst)
            cache.setOn(false);
        cache.setOn(true);
        QCOMPARE(cache.size(), 0);
        QCOMPARE(cache.take(kQuery, 0).state, State::Claimed);
    }

    // However many queries a run asks, the cache stays bounded.
    void memoryIsBounded()
    {
        AnswerCache cache;
        cache.setOn(true);
        // The bound is included in the loop, so it puts kMostQueries + 1 distinct queries, one
        // more than the cache may hold.
        for (int i = 0; i <= AnswerCache::kMostQueries; ++i)
            cache.put(kQuery + QString::number(i), KeptReply{200, QByteArrayLiteral("{}"), {}});
        QVERIFY(cache.size() <= AnswerCache::kMostQueries);
        // The last query put must survive, so room has to be made from older entries and not by
        // refusing the new one. Which older ones go is left open.
        QCOMPARE(cache.take(kQuery + QString::number(AnswerCache::kMostQueries), 0).state,
                 State::Kept);
    }
};

QTEST_GUILESS_MAIN(TestAnswerCache)
#include "tst_answer_cache.moc"
