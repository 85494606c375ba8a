// A page's console in the program's log: a long line is cut with a mark, so
// that a page cannot flood the log.
#include "browser/browser_logging.h"
#include "browser/console_page.h"
#include "support/test_main.h"
#include "support/wait_until.h"

using gc::ConsolePage;

namespace {

QStringList g_logged;
QtMessageHandler g_previousHandler = nullptr;

void recordBrowserLines(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (qstrcmp(context.category, "gc.browser") == 0)
        g_logged << text;
    else
        g_previousHandler(type, context, text);
}

} // namespace

class TestConsolePage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { g_previousHandler = qInstallMessageHandler(recordBrowserLines); }
    void cleanupTestCase() { qInstallMessageHandler(g_previousHandler); }
    void init() { g_logged.clear(); }

    // The message a page logs, its first 4,096 characters and a mark that
    // tells how many more there were; a short one whole.
    void cutsLongLines_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("kept");
        QTest::newRow("short") << 40 << 40;
        QTest::newRow("at the limit") << 4096 << 4096;
        QTest::newRow("one more") << 4097 << 4096;
        QTest::newRow("ten million") << 10000000 << 4096;
    }
    void cutsLongLines()
    {
        QFETCH(int, length);
        QFETCH(int, kept);
        ConsolePage page(lcBrowser, nullptr);
        page.setHtml(QStringLiteral("<html><body></body></html>"));
        page.runJavaScript(QStringLiteral("console.error('m'.repeat(%1))").arg(length));
        QVERIFY(waitUntil([] { return !g_logged.isEmpty(); }, 20000));
        const QString line = g_logged.constFirst();
        QVERIFY2(line.startsWith(QStringLiteral("error: ")), qPrintable(line.left(100)));
        const qsizetype start = line.indexOf(QStringLiteral(": m")) + 2;
        QVERIFY(start > 2);
        const QString logged = line.mid(start);
        QString expected(kept, u'm');
        if (kept < length)
            expected += QStringLiteral(" [\u2026 %1 more characters]").arg(length - kept);
        QCOMPARE(logged, expected);
    }

    // Neither part is cut within a character, and a long source is cut too.
    void cutsBetweenCharacters()
    {
        const QString pair = QStringLiteral("\U0001F600");
        const QString message = QString(4095, u'a') + pair + QStringLiteral("bc");
        const QString source(600, u's');
        QCOMPARE(ConsolePage::loggedLine(source, 12, message),
                 QString(512, u's') + QStringLiteral(" [\u2026 88 more characters]:12: ") +
                     QString(4095, u'a') + QStringLiteral(" [\u2026 4 more characters]"));
    }
};

GC_WEB_TEST_MAIN(TestConsolePage)
#include "tst_console_page.moc"
