/*
 * Checks the preview window and the MapPreview that fills it. showRow takes a row's latitude,
 * longitude and description, writes a page into the folder its environment names, loads it in the
 * window's browser and sets the caption; in the failures tested here it returns false, hides the
 * window and leaves the browser's address and the caption as they were. The environment is set
 * before the first showRow, so that the page lands in a temporary folder. Loading goes on after
 * showRow returns, so the browser's address is waited for, while file, caption and visibility are
 * checked at once.
 */
#include "browser/web_browser.h"
#include "preview/map_preview.h"
#include "preview/page_file.h"
#include "preview/preview_window.h"
#include "support/test_main.h"

#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QWebEngineSettings>
#include <QWindow>

using gc::WebBrowser;
using namespace gc::preview;

namespace {

// Empty when the file cannot be read. A check that some text is absent would then pass, so it
// needs a check for text that is present beside it.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// TEMP is the one variable set, so there is no runtime folder to fall back on.
QProcessEnvironment tempIs(const QString &folder)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TEMP"), folder);
    return environment;
}

} // namespace

class TestPreviewWindow : public QObject {
    Q_OBJECT
private slots:
    void startsHiddenWithItsDesign()
    {
        PreviewWindow form;
        QVERIFY(!form.isVisible());
        QCOMPARE(form.objectName(), QStringLiteral("Form2"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Geocollecteur"));
        QVERIFY(form.windowFlags().testFlag(Qt::Tool));
        QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(form.palette().color(form.backgroundRole()),
                 form.palette().color(QPalette::Button));

        auto *browser = form.findChild<WebBrowser *>(QStringLiteral("CppWebBrowser1"));
        QCOMPARE(browser, form.browser());
        QCOMPARE(browser->geometry(), QRect(12, 12, 509, 501));
        // The page is a local file that needs content from the network, which Qt WebEngine denies
        // local pages by default. Access to other local files is on by default, so it has to be
        // switched off explicitly.
        QVERIFY(browser->settings()->testAttribute(
            QWebEngineSettings::LocalContentCanAccessRemoteUrls));
        QVERIFY(
            !browser->settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));
        // The default encoding counts for pages that declare none themselves.
        QCOMPARE(browser->settings()->defaultTextEncoding(), QStringLiteral("windows-1252"));
    }

    void firstShowCentresThenKeepsPlace()
    {
        PreviewWindow form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.frameGeometry().size(), QSize(546, 551));
        const QRect screen = form.screen()->geometry();
        // QRect::center() rounds to whole pixels, and the frame's odd height of 551 cannot be
        // centred exactly on a screen of even height, hence the tolerance of one pixel.
        QVERIFY(qAbs(form.frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(form.frameGeometry().center().y() - screen.center().y()) <= 1);

        const QPoint movedTo = form.pos() + QPoint(40, 30);
        form.move(movedTo);
        form.hide();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Only the first show centres the window. Centring on each show would undo the user's
        // move.
        QCOMPARE(form.pos(), movedTo);
    }

    // A larger window gives the browser the room it gains; a smaller one
    // leaves it as it was.
    void browserGrowsWithTheWindow_data()
    {
        QTest::addColumn<QSize>("change");
        QTest::addColumn<QRect>("browser");
        // Below its design size of 509 by 501 the browser does not shrink with the window.
        QTest::newRow("smaller") << QSize(-246, -351) << QRect(12, 12, 509, 501);
        QTest::newRow("wider") << QSize(300, 0) << QRect(12, 12, 809, 501);
        QTest::newRow("larger") << QSize(200, 150) << QRect(12, 12, 709, 651);
        // Width and height are treated separately: the width grows from 509 to 609, while the
        // height stays at 501 although the window loses 100.
        QTest::newRow("wider, lower") << QSize(100, -100) << QRect(12, 12, 609, 501);
    }
    void browserGrowsWithTheWindow()
    {
        QFETCH(QSize, change);
        QFETCH(QRect, browser);
        PreviewWindow form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.browser()->geometry(), QRect(12, 12, 509, 501));
        form.resize(form.size() + change);
        // The new size may reach the window only after events have been processed, so the geometry
        // is polled.
        QTRY_COMPARE(form.browser()->geometry(), browser);
        // Going back must restore the design size exactly. In the "smaller" row the window gains
        // 246 here, and a browser that simply added each gain would end up 755 wide instead of
        // 509.
        form.resize(form.size() - change);
        QTRY_COMPARE(form.browser()->geometry(), QRect(12, 12, 509, 501));
    }

    void closingOnlyHides()
    {
        PreviewWindow form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        // Without these attributes, closing the preview neither counts towards ending the
        // application nor deletes the form, so the same window can be shown again.
        QVERIFY(!form.testAttribute(Qt::WA_QuitOnClose));
        QVERIFY(!form.testAttribute(Qt::WA_DeleteOnClose));
    }

    // Rows that cannot be put on a map hide the window: nothing is written,
    // the browser stays where it was and the caption is left alone.
    void implausibleCoordinatesHideTheWindow_data()
    {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::newRow("empty latitude") << QString() << QStringLiteral("2.3");
        // One character is too short for a coordinate, whereas "45" and "-4" are accepted in
        // emptyDescriptionGivesEmptyCaption.
        QTest::newRow("one-character latitude") << QStringLiteral("4") << QStringLiteral("2.3");
        QTest::newRow("empty longitude") << QStringLiteral("48.8") << QString();
        QTest::newRow("letters") << QStringLiteral("48.8N") << QStringLiteral("2.3E");
        QTest::newRow("script") << QStringLiteral("1);alert(1);(") << QStringLiteral("2.3");
    }
    void implausibleCoordinatesHideTheWindow()
    {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QTemporaryDir temp;
        PreviewWindow form;
        // Declared after the form it points to, so it is destroyed before it; the temporary
        // folder, declared first, outlasts both.
        MapPreview preview(&form);
        preview.setEnvironment(tempIs(temp.path()));
        // A plausible row first, so that there is a page, an address and a caption that the
        // refused row could wrongly change.
        QVERIFY(preview.showRow(QStringLiteral("48.85"), QStringLiteral("2.35"),
                                QStringLiteral("Premier")));
        QVERIFY(form.isVisible());
        const QByteArray firstPage = contentsOf(preview.pagePath());
        const QUrl firstUrl = QUrl::fromLocalFile(preview.pagePath());
        // The first load has to arrive before the refused row is tried, or the later check of the
        // address would prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(form.browser()->url(), firstUrl, 10000);

        QVERIFY(!preview.showRow(latitude, longitude, QStringLiteral("Second")));
        QVERIFY(!form.isVisible());
        QCOMPARE(contentsOf(preview.pagePath()), firstPage);
        QCOMPARE(form.browser()->url(), firstUrl);
        QCOMPARE(form.windowTitle(), QStringLiteral("Premier"));

        // A hidden window stays hidden.
        QVERIFY(!preview.showRow(latitude, longitude, QStringLiteral("Troisième")));
        QVERIFY(!form.isVisible());
    }

    void secondPreviewReplacesPageAndCaption()
    {
        QTemporaryDir temp;
        PreviewWindow form;
        MapPreview preview(&form);
        preview.setEnvironment(tempIs(temp.path()));
        const QString path = temp.filePath(QStringLiteral("Vuecarte_temp.htm"));

        // Decimal commas are accepted and written to the page as points, since a comma would
        // separate two arguments in the script.
        QVERIFY(preview.showRow(QStringLiteral("48,85341"), QStringLiteral("2,34880"),
                                QStringLiteral("Chez l'ami")));
        QVERIFY(form.isVisible());
        QCOMPARE(preview.pagePath(), path);
        QCOMPARE(form.windowTitle(), QStringLiteral("Chez l'ami"));
        QTRY_COMPARE_WITH_TIMEOUT(form.browser()->url(), QUrl::fromLocalFile(path), 10000);
        // The label stands between single quotes in the script, so the apostrophe of the
        // description becomes a space there, while the caption keeps it.
        QVERIFY(contentsOf(path).contains("createMarker(point,'Chez l ami<br>Latitude = 48.85341"));

        QVERIFY(preview.showRow(QStringLiteral("45.75"), QStringLiteral("4.85"),
                                QStringLiteral("Lyon [*] \"gare\"")));
        // Qt treats "[*]" in a widget's title as the place of the "modified" mark and drops it
        // from what is displayed. The title given to the window system is therefore checked, not
        // windowTitle().
        QCOMPARE(form.windowHandle()->title(), QStringLiteral("Lyon [*] \"gare\""));
        const QByteArray page = contentsOf(path);
        QVERIFY(page.contains("new GLatLng(45.75, 4.85)"));
        QVERIFY(!page.contains("48.85341"));
        // The texts of the last preview are kept.
        QCOMPARE(preview.rewrittenLatitude(), QStringLiteral("45.75"));
        // The label holds the text as written into the page, with quotes turned into &quot;,
        // unlike the caption above.
        QCOMPARE(preview.label(), QStringLiteral("Lyon [*] &quot;gare&quot;"));
        QCOMPARE(preview.zoom(), QStringLiteral("14"));
    }

    void emptyDescriptionGivesEmptyCaption()
    {
        QTemporaryDir temp;
        PreviewWindow form;
        MapPreview preview(&form);
        preview.setEnvironment(tempIs(temp.path()));
        QVERIFY(preview.showRow(QStringLiteral("45"), QStringLiteral("-4"), QString()));
        QCOMPARE(form.windowTitle(), QString());
        // With no description the label is empty, and the marker's text starts directly with the
        // line break before the latitude.
        QVERIFY(contentsOf(preview.pagePath()).contains("createMarker(point,'<br>Latitude = 45"));
    }

#ifdef Q_OS_UNIX
    void plantedLinkAtPagePathIsNotFollowed()
    {
        QTemporaryDir temp;
        const QString target = temp.filePath(QStringLiteral("bashrc"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("export PATH=/usr/bin\n");
        file.close();
        // The temporary folder is private to the user, so the page goes directly into it and the
        // link sits exactly at the page's path.
        QVERIFY(QFile::link(target, temp.filePath(QStringLiteral("Vuecarte_temp.htm"))));

        PreviewWindow form;
        MapPreview preview(&form);
        preview.setEnvironment(tempIs(temp.path()));
        QVERIFY(preview.showRow(QStringLiteral("48.85"), QStringLiteral("2.35"),
                                QStringLiteral("Lien")));
        // The link is replaced by the page, so the text of its target must be unchanged.
        QCOMPARE(contentsOf(target), QByteArray("export PATH=/usr/bin\n"));
        QVERIFY(contentsOf(preview.pagePath()).startsWith("<html><head>"));
    }
#endif

    void withoutTempThePageGoesToTheRuntimeFolder()
    {
        QTemporaryDir runtime;
        // TEMP is left out altogether, so showRow has to take the runtime folder through the same
        // choice as mapPagePath.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        PreviewWindow form;
        MapPreview preview(&form);
        preview.setEnvironment(environment);
        QVERIFY(preview.showRow(QStringLiteral("48.85"), QStringLiteral("2.35"),
                                QStringLiteral("Sans TEMP")));
        QCOMPARE(preview.pagePath(), runtime.filePath(QStringLiteral("Vuecarte_temp.htm")));
        QVERIFY(contentsOf(preview.pagePath()).startsWith("<html><head>"));
    }

    // The page cannot be written: nothing is shown, not even the page shown
    // before, the caption is left alone and the reason is at hand for the
    // caller's message.
    void unwritablePageIsNotShown()
    {
        QTemporaryDir temp;
        PreviewWindow form;
        MapPreview preview(&form);
        preview.setEnvironment(tempIs(temp.path()));
        QVERIFY(preview.showRow(QStringLiteral("48.85"), QStringLiteral("2.35"),
                                QStringLiteral("Ici")));
        QVERIFY(form.isVisible());
        QVERIFY(preview.pageFailure().isEmpty());
        const QUrl shown = QUrl::fromLocalFile(preview.pagePath());
        QTRY_COMPARE_WITH_TIMEOUT(form.browser()->url(), shown, 10000);

        // This folder is never created, so writing the page fails although the coordinates are
        // good.
        const QString missing = temp.filePath(QStringLiteral("absent"));
        preview.setEnvironment(tempIs(missing));
        QVERIFY(!preview.showRow(QStringLiteral("48.85"), QStringLiteral("2.35"),
                                 QStringLiteral("Nulle part")));
        QVERIFY(!form.isVisible());
        QCOMPARE(preview.pageFailure(),
                 QStringLiteral("Le dossier ou le fichier est introuvable."));
        // The path is that of the failed attempt, not of the page shown before, so a message can
        // name the right file.
        QCOMPARE(preview.pagePath(), missing + QStringLiteral("/Vuecarte_temp.htm"));
        // pageZoomFromFragment and candidateChoiceFromFragment take nothing when the key is empty,
        // so no page can report back after a failure.
        QVERIFY(preview.pageKey().isEmpty());
        QCOMPARE(form.windowTitle(), QStringLiteral("Ici"));
        // A load started by mistake would change the address only later. QTRY_COMPARE would not
        // catch it, as it succeeds at once while the address is still the old one.
        QTest::qWait(200);
        QCOMPARE(form.browser()->url(), shown);
    }

    // A huge description: the caption takes its first 199 characters and
    // "…", the label its first 1,000.
    void hugeDescriptionIsCut()
    {
        QTemporaryDir temp;
        PreviewWindow form;
        MapPreview preview(&form);
        preview.setEnvironment(tempIs(temp.path()));
        // 2150 characters, with the change from "a" to "b" at 150, before both cuts: the caption
        // keeps 150 "a" and 49 "b" ahead of the "…", the label 150 "a" and 850 "b".
        const QString description =
            QString(150, QLatin1Char('a')) + QString(2000, QLatin1Char('b'));
        QVERIFY(preview.showRow(QStringLiteral("48.85"), QStringLiteral("2.35"), description));
        QCOMPARE(form.windowTitle(), description.left(199) + QChar(0x2026));
        const QByteArray page = contentsOf(preview.pagePath());
        // The "<br>" right after the last "b" shows that the label is cut at 1000 without the "…"
        // that the caption gets.
        const QByteArray label = "createMarker(point,'" + QByteArray(150, 'a') +
                                 QByteArray(850, 'b') + "<br>Latitude = 48.85";
        QVERIFY(page.contains(label));
        QCOMPARE(preview.label().size(), 1000);
    }
};

GC_WEB_TEST_MAIN(TestPreviewWindow)
#include "tst_preview_window.moc"
