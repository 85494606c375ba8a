#include "app/main_window.h"
#include "browser/web_browser.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using gc::MainWindow;

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void firstShownState()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.objectName(), QStringLiteral("Form1"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Geocollecteur  beta 10"));
        const QStringList header{"Rue", "Ville", "CP", "Description", "Latitude", "Longitude"};
        for (int c = 0; c < 6; ++c) {
            QCOMPARE(w.SG1->Cells(c, 0), header.at(c));
            QCOMPARE(w.SG1->model()->headerData(c, Qt::Horizontal).toString(), header.at(c));
            QCOMPARE(w.SG1->Cells(c, 1), QString());
        }
        QCOMPARE(w.SG1->RowCount(), 2);
        for (QLineEdit *counter : {w.Edit6, w.Edit3, w.Edit4, w.Edit5})
            QVERIFY(counter->text().isEmpty());
        QCOMPARE(w.Edit1->text(), QStringLiteral("4000"));
        QVERIFY(w.CheckBox1->isChecked());
        QVERIFY(w.CheckBox2->isChecked());
        QVERIFY(!w.CheckBox3->isChecked());
        QVERIFY(w.BitBtn3->isVisible());
        QVERIFY(!w.BitBtn1->isVisible());
        QVERIFY(!w.Image1->isVisible());
        QVERIFY(!w.Label5->isVisible());
        QVERIFY(!w.Memo1->isVisible());
        QVERIFY(!w.BitBtn2->isVisible());
        QVERIFY(!w.BitBtn4->isVisible());
        QVERIFY(!w.BitBtn7->isVisible());
        QVERIFY(!w.CppWebBrowser1->isVisible());
        QCOMPARE(w.ProgressBar1->value(), 0);
        QCOMPARE(w.ProgressBar1->maximum(), 100);
        QVERIFY(!w.PoiListDirty);
        QVERIFY(!w.CoordinatesUnsaved);
        QCOMPARE(w.SG1->toolTip(),
                 QStringLiteral("- Click gauche pour afficher la carte\n"
                                "- Click droit pour la supprimer la dernière ligne"));
        QCOMPARE(w.Timer1->interval(), 2000);
        QVERIFY(!w.Timer1->isActive());
    }

    void controlsSitWhereTheDesignPutsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("hint");
        QTest::newRow("CheckBox1") << "CheckBox1" << QRect(12, 2, 85, 13) << "";
        QTest::newRow("CheckBox2") << "CheckBox2" << QRect(12, 18, 97, 13) << "";
        QTest::newRow("CheckBox3") << "CheckBox3" << QRect(12, 34, 85, 13) << "";
        QTest::newRow("Edit1") << "Edit1" << QRect(132, 24, 49, 21) << "";
        QTest::newRow("Edit5") << "Edit5" << QRect(196, 24, 37, 21) << "";
        QTest::newRow("Image1") << "Image1" << QRect(236, 24, 20, 20) << "";
        QTest::newRow("BitBtn5") << "BitBtn5" << QRect(282, 20, 29, 25)
                                 << "Charger un fichier texte délimité";
        QTest::newRow("BitBtn8") << "BitBtn8" << QRect(311, 20, 29, 25)
                                 << "Enregistrer la liste des POI dans un fichier texte délimité";
        QTest::newRow("BitBtn3") << "BitBtn3" << QRect(340, 20, 29, 25)
                                 << "Démarrer l'importation des coordonnées";
        QTest::newRow("BitBtn1") << "BitBtn1" << QRect(340, 20, 29, 25)
                                 << "Stopper l'importation des coordonnées";
        QTest::newRow("BitBtn6") << "BitBtn6" << QRect(369, 20, 29, 25)
                                 << "Enregistrer les coordonnées trouvées dans un fichier GPX";
        QTest::newRow("Edit6") << "Edit6" << QRect(452, 24, 45, 21) << "";
        QTest::newRow("Edit3") << "Edit3" << QRect(504, 24, 45, 21) << "";
        QTest::newRow("Edit4") << "Edit4" << QRect(556, 24, 45, 21) << "";
        QTest::newRow("ProgressBar1") << "ProgressBar1" << QRect(608, 28, 173, 17) << "";
        QTest::newRow("SG1") << "SG1" << QRect(12, 52, 773, 537)
                             << "- Click gauche pour afficher la carte\n"
                                "- Click droit pour la supprimer la dernière ligne";
        QTest::newRow("CppWebBrowser1") << "CppWebBrowser1" << QRect(36, 112, 697, 409) << "";
        QTest::newRow("Memo1") << "Memo1" << QRect(8, 496, 377, 69) << "";
        QTest::newRow("Label5") << "Label5" << QRect(320, 4, 85, 13) << "";
    }
    void controlsSitWhereTheDesignPutsThem()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, hint);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *control = w.findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->geometry(), place);
        QCOMPARE(control->toolTip(), hint);
    }

    // The table covers the browser entirely and all of the memo but a strip
    // at its left edge.
    void tableCoversBrowserAndMemo()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.SG1->geometry().contains(w.CppWebBrowser1->geometry()));
        const QList<QObject *> stack = w.children();
        QVERIFY(stack.indexOf(w.SG1) > stack.indexOf(w.CppWebBrowser1));
        QVERIFY(stack.indexOf(w.SG1) > stack.indexOf(w.Memo1));
        QCOMPARE(w.Memo1->geometry().intersected(w.SG1->geometry()).width(), w.Memo1->width() - 4);
    }

    void delayBoxTakesFiveCharactersOfAnyKind()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Edit1->clear();
        QTest::keyClicks(w.Edit1, QStringLiteral("abc1234"));
        QCOMPARE(w.Edit1->text(), QStringLiteral("abc12"));
    }

    // Rows cut off by a smaller row count keep their texts.
    void rowsCutOffKeepTheirTexts()
    {
        MainWindow w;
        w.SG1->setRowCount(6);
        w.SG1->setCells(2, 5, QStringLiteral("75001"));
        w.SG1->setRowCount(3);
        QCOMPARE(w.SG1->model()->rowCount(), 2);
        w.SG1->setRowCount(6);
        QCOMPARE(w.SG1->Cells(2, 5), QStringLiteral("75001"));
    }

    void mouseToCell()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.SG1->setRowCount(4);
        int c = 0, r = 0;
        w.SG1->MouseToCell(5, 5, c, r);
        QCOMPARE(QPoint(c, r), QPoint(0, 0));
        const QRect cell = w.SG1->visualRect(w.SG1->model()->index(1, 2));
        const QPoint p = w.SG1->viewport()->mapTo(w.SG1, cell.center());
        w.SG1->MouseToCell(p.x(), p.y(), c, r);
        QCOMPARE(QPoint(c, r), QPoint(2, 2));
        w.SG1->MouseToCell(p.x(), w.SG1->height() - 5, c, r);
        QCOMPARE(QPoint(c, r), QPoint(-1, -1));
    }
};

GC_WEB_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
