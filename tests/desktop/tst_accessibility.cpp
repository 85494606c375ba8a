// What assistive technology learns of the main window: names, descriptions,
// label relations, the keyboard order, and message boxes announced with
// their text.
#include "app/framework.h"
#include "app/main_window.h"
#include "support/test_main.h"
#include "support/window_controls.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>

using gc::MainWindow;

namespace {

QWidget *widgetNamed(MainWindow &w, const QString &name)
{
    auto *found = w.findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

QAccessibleInterface *accessible(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return iface;
}

// The names of the window's own controls, in the order the chain of keyboard
// focus visits them from `first` round to it again.
QStringList focusChain(MainWindow &w, QWidget *first)
{
    QStringList names;
    QWidget *widget = first;
    do {
        if (widget->parentWidget() == &w && (widget->focusPolicy() & Qt::TabFocus))
            names << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != first && names.size() <= 200);
    return names;
}

// What a screen reader finds in a message box when it shows.
struct Announcement {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QStringList texts;
};

void collectTexts(QAccessibleInterface *iface, QStringList &texts)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (child->role() == QAccessible::StaticText)
            texts << child->text(QAccessible::Name);
        collectTexts(child, texts);
    }
}

// Reads every message box as it shows, then answers it so that its loop
// ends.
class BoxReader : public QObject {
public:
    Announcement read;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (event->type() != QEvent::Show || !box)
            return false;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
        read.role = iface->role();
        read.name = iface->text(QAccessible::Name);
        read.texts.clear();
        collectTexts(iface, read.texts);
        QTimer::singleShot(0, box, [box] { box->done(0); });
        return false;
    }
};

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void controlsAreNamedInFrench_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        const auto row = [](const char *control, QAccessible::Role role, const QString &name,
                            const QString &description) {
            QTest::newRow(control)
                << QString::fromLatin1(control) << int(role) << name << description;
        };
        const QString none;
        row("CheckBox1", QAccessible::CheckBox, QStringLiteral("Pas de retry"), none);
        row("CheckBox2", QAccessible::CheckBox, QStringLiteral("Pas de recalcul"), none);
        row("CheckBox3", QAccessible::CheckBox, QStringLiteral("Pas de carte"), none);
        row("Edit1", QAccessible::EditableText, QStringLiteral("Délai (mS)"),
            QStringLiteral("Attente après chaque requête, en millisecondes"));
        row("Edit5", QAccessible::EditableText, QStringLiteral("Retry"),
            QStringLiteral("Nombre de nouvelles tentatives"));
        row("Edit6", QAccessible::EditableText, QStringLiteral("Nbre Poi"),
            QStringLiteral("Nombre de POI de la liste"));
        row("Edit3", QAccessible::EditableText, QStringLiteral("Demandé"),
            QStringLiteral("Nombre de coordonnées demandées"));
        row("Edit4", QAccessible::EditableText, QStringLiteral("Extrait"),
            QStringLiteral("Nombre de coordonnées extraites"));
        const auto glyph = [&row](const char *control, const QString &hint) {
            row(control, QAccessible::Button, hint, hint);
        };
        glyph("BitBtn5", QStringLiteral("Charger un fichier texte délimité (Ctrl+O)"));
        glyph(
            "BitBtn8",
            QStringLiteral("Enregistrer la liste des POI dans un fichier texte délimité (Ctrl+S)"));
        glyph("BitBtn3", QStringLiteral("Démarrer l'importation des coordonnées (F5)"));
        glyph("BitBtn1", QStringLiteral("Stopper l'importation des coordonnées (Échap)"));
        glyph("BitBtn6",
              QStringLiteral(
                  "Enregistrer les coordonnées trouvées dans un fichier GPX (Ctrl+Maj+S)"));
        row("ProgressBar1", QAccessible::ProgressBar, QStringLiteral("Progression"),
            QStringLiteral("Avancement de l'importation des coordonnées"));
        row("SG1", QAccessible::Table, QStringLiteral("Liste des POI"),
            QStringLiteral("- Click gauche pour afficher la carte\n"
                           "- Click droit pour la supprimer la dernière ligne"));
        row("Image1", QAccessible::Graphic, QStringLiteral("Nouvelle tentative"),
            QStringLiteral("Le dernier résultat sera redemandé"));
        row("Label5", QAccessible::StaticText, QStringLiteral("Arrêt en cours"), none);
        row("Label1", QAccessible::StaticText, QStringLiteral("Delai  (mS)"), none);
        row("BitBtn7", QAccessible::Button, QStringLiteral("Vider la liste des POI"), none);
        row("BitBtn2", QAccessible::Button, QStringLiteral("Lire la source de la page"), none);
        row("BitBtn4", QAccessible::Button, QStringLiteral("Extraire les coordonnées"), none);
        row("Memo1", QAccessible::EditableText, QStringLiteral("Source de la page"), none);
        row("CheckBox4", QAccessible::CheckBox, QStringLiteral("À vérifier seulement"), none);
        // The classes' button is named by its text and described by its
        // hint, which says what the classes ticked choose.
        row("BitBtn12", QAccessible::ButtonMenu, QStringLiteral("Classes"),
            QStringLiteral("Classes de lignes affichées par le filtre et parcourues par F3"));
        // Relancer is named by its text and described by its hint, which
        // says which rows it runs again and its key.
        row("BitBtn11", QAccessible::ButtonMenu, QStringLiteral("Relancer"),
            QStringLiteral("Relancer les lignes à vérifier (Maj+F5)"));
        row("Label7", QAccessible::StaticText,
            QStringLiteral("1 ligne : 0 à vérifier, 0 introuvable"),
            QStringLiteral("Précision des coordonnées de la liste"));
    }

    void controlsAreNamedInFrench()
    {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QAccessibleInterface *iface = accessible(widgetNamed(w, control));
        QCOMPARE(int(iface->role()), role);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->text(QAccessible::Description), description);
    }

    void mainWindowIsAWindowNamedByItsCaption()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QAccessibleInterface *iface = accessible(&w);
        QCOMPARE(iface->role(), QAccessible::Window);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Geocollecteur  beta 10"));
        // Loading a file puts its path in the caption.
        w.setWindowTitle(QStringLiteral("/tmp/adresses à géocoder.csv"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("/tmp/adresses à géocoder.csv"));
        QVERIFY(iface->childCount() > 20);
    }

    void labelsNameTheirBoxes_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("box");
        QTest::newRow("delay") << "Label1"
                               << "Edit1";
        QTest::newRow("retries") << "Label2"
                                 << "Edit5";
        QTest::newRow("rows") << "Label6"
                              << "Edit6";
        QTest::newRow("requested") << "Label3"
                                   << "Edit3";
        QTest::newRow("extracted") << "Label4"
                                   << "Edit4";
    }

    void labelsNameTheirBoxes()
    {
        QFETCH(QString, label);
        QFETCH(QString, box);
        MainWindow w;
        auto *caption = qobject_cast<QLabel *>(widgetNamed(w, label));
        QVERIFY(caption);
        QCOMPARE(caption->buddy(), widgetNamed(w, box));
        const auto relations = accessible(widgetNamed(w, box))->relations(QAccessible::Label);
        QCOMPARE(relations.size(), 1);
        QCOMPARE(relations.constFirst().first->object(), caption);
    }

    // A hint set or changed later (the table's is set when the window shows)
    // becomes the description, and a glyph button's name; without a hint a
    // control keeps the texts it was given.
    void descriptionFollowsTheHint_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("glyph button, new hint")
            << "BitBtn5" << QStringLiteral("Ouvrir une liste") << QStringLiteral("Ouvrir une liste")
            << QStringLiteral("Ouvrir une liste");
        QTest::newRow("glyph button, hint removed")
            << "BitBtn6" << QString()
            << QStringLiteral(
                   "Enregistrer les coordonnées trouvées dans un fichier GPX (Ctrl+Maj+S)")
            << QString();
        QTest::newRow("eraser given a hint")
            << "BitBtn7" << QStringLiteral("Effacer") << QStringLiteral("Effacer")
            << QStringLiteral("Effacer");
        QTest::newRow("table, new hint")
            << "SG1" << QStringLiteral("Une ligne par POI") << QStringLiteral("Liste des POI")
            << QStringLiteral("Une ligne par POI");
        QTest::newRow("edit box given a hint")
            << "Edit1" << QStringLiteral("De 0 à 99999") << QStringLiteral("Délai (mS)")
            << QStringLiteral("De 0 à 99999");
        QTest::newRow("progress bar, hint removed")
            << "ProgressBar1" << QString() << QStringLiteral("Progression")
            << QStringLiteral("Avancement de l'importation des coordonnées");
    }

    void descriptionFollowsTheHint()
    {
        QFETCH(QString, control);
        QFETCH(QString, hint);
        QFETCH(QString, name);
        QFETCH(QString, description);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget *widget = widgetNamed(w, control);
        widget->setToolTip(hint);
        QAccessibleInterface *iface = accessible(widget);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->text(QAccessible::Description), description);
    }

    // The whole chain, hidden controls included: Start and Stop side by side,
    // the table after the top row and the row under it after the table, the
    // never-shown controls last.
    void focusChainFollowsTheLayout()
    {
        MainWindow w;
        const QStringList expected{
            "CheckBox1", "CheckBox2", "CheckBox3", "Edit1",     "Edit5",    "BitBtn5",
            "BitBtn8",   "BitBtn3",   "BitBtn1",   "BitBtn6",   "BitBtn9",  "Edit6",
            "Edit3",     "Edit4",     "SG1",       "CheckBox4", "BitBtn12", "BitBtn11",
            "BitBtn10",  "Memo1",     "BitBtn7",   "BitBtn2",   "BitBtn4",
        };
        const QStringList chain = focusChain(w, control<QCheckBox>(w, form::kNoRetryCheck));
        QCOMPARE(chain.mid(0, expected.size()), expected);
        QCOMPARE(chain.size(), expected.size());
    }

    // What a keyboard user meets: only the controls on show, whichever of
    // Start and Stop is showing, in reading order both ways.
    void tabKeyVisitsTheShownControls_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QStringList>("visits");
        const QStringList idle{"CheckBox1", "CheckBox2", "CheckBox3", "Edit1",   "Edit5",
                               "BitBtn5",   "BitBtn8",   "BitBtn3",   "BitBtn6", "BitBtn9",
                               "Edit6",     "Edit3",     "Edit4",     "SG1",     "CheckBox4",
                               "BitBtn12",  "BitBtn11",  "BitBtn10"};
        QStringList running = idle;
        running.replace(running.indexOf("BitBtn3"), "BitBtn1");
        const auto reversed = [](QStringList names) {
            std::reverse(names.begin(), names.end());
            return names;
        };
        QTest::newRow("idle, Tab") << false << false << idle;
        QTest::newRow("running, Tab") << true << false << running;
        QTest::newRow("idle, Shift+Tab") << false << true << reversed(idle);
        QTest::newRow("running, Shift+Tab") << true << true << reversed(running);
    }

    void tabKeyVisitsTheShownControls()
    {
        QFETCH(bool, running);
        QFETCH(bool, backwards);
        QFETCH(QStringList, visits);
        MainWindow w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        control<QPushButton>(w, form::kStartButton)->setVisible(!running);
        control<QPushButton>(w, form::kStopButton)->setVisible(running);
        QWidget *first = widgetNamed(w, visits.constFirst());
        first->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), first);
        QStringList seen{first->objectName()};
        while (seen.size() < visits.size()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                            backwards ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget *now = QApplication::focusWidget();
            QVERIFY(now);
            seen << now->objectName();
        }
        QCOMPARE(seen, visits);
    }

    // Each of the web engine's views draws into a hidden window of its own,
    // which Qt lists among the application's windows; assistive technology
    // sees the program's own windows only.
    void hiddenDrawingWindowsAreNoWindows()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.startEngine();
        const auto drawingWindowListed = [] {
            const QWindowList windows = QGuiApplication::topLevelWindows();
            return std::any_of(windows.cbegin(), windows.cend(), [](const QWindow *window) {
                return window->title() == QLatin1String("Offscreen");
            });
        };
        QTRY_VERIFY(drawingWindowListed());
        QAccessibleInterface *application = accessible(qApp);
        QStringList names;
        for (int i = 0; i < application->childCount(); ++i) {
            QAccessibleInterface *child = application->child(i);
            QVERIFY(child);
            names << child->text(QAccessible::Name);
            QCOMPARE(application->indexOfChild(child), i);
        }
        QVERIFY2(!names.contains(QStringLiteral("Offscreen")), qPrintable(names.join(", ")));
        QVERIFY2(names.contains(w.windowTitle()), qPrintable(names.join(", ")));
    }

    // A message box is an alert that carries its text: screen readers speak
    // an alert's texts when it shows.
    void messageBoxesAreAnnouncedWithTheirText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("warning") << 0
                                 << QStringLiteral(
                                        "Supprimer la dernière ligne \nde la grille de données ?")
                                 << QStringLiteral("Avertissement");
        QTest::newRow("information")
            << 1 << QStringLiteral("Coordonnées demandées = 3\nCoordonnées extraites = 2")
            << QStringLiteral("Information");
        QTest::newRow("plain") << 2 << QStringLiteral("Impossible de creer le fichier GPX")
                               << QStringLiteral("Geocollecteur");
    }

    void messageBoxesAreAnnouncedWithTheirText()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, title);
        BoxReader reader;
        qApp->installEventFilter(&reader);
        if (kind == 0)
            gc::MessageDlg(text, gc::DialogKind::Warning, gc::ButtonYes | gc::ButtonCancel);
        else if (kind == 1)
            gc::MessageDlg(text, gc::DialogKind::Information, gc::ButtonOk);
        else
            gc::ShowMessage(text);
        qApp->removeEventFilter(&reader);
        QCOMPARE(reader.read.role, QAccessible::AlertMessage);
        QCOMPARE(reader.read.name, title);
        QVERIFY2(reader.read.texts.contains(text), qPrintable(reader.read.texts.join(u'|')));
    }
};

GC_WEB_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
