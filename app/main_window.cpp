#include "app/main_window.h"

#include "app/accessibility.h"
#include "app/framework.h"
#include "browser/web_browser.h"
#include "run/request_address.h"
#include "run/run_controller.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSessionManager>

Q_LOGGING_CATEGORY(lcApp, "gc.app", QtWarningMsg)

namespace gc {

namespace {

// Money green, the window's colour.
const QColor kMoneyGreen(192, 220, 192);
// The client area that the window's outer size of 810 x 626 leaves.
constexpr QSize kClientSize(802, 592);
constexpr QSize kGlyphButtonSize(29, 25);

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, int x, int y)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

QLineEdit *makeEdit(QWidget *parent, const char *name, const QRect &place)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(place);
    return edit;
}

QPushButton *makeGlyphButton(QWidget *parent, const char *name, const char *icon,
                             const QString &hint, QPoint place)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(QStringLiteral(":/icons/") + QLatin1String(icon)));
    button->setIconSize(QSize(20, 20));
    button->setGeometry(QRect(place, kGlyphButtonSize));
    button->setToolTip(hint);
    return button;
}

QCheckBox *makeCheckBox(QWidget *parent, const char *name, const QString &text, bool checked,
                        const QRect &place)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    box->setGeometry(place);
    return box;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
    , ServiceBaseAddress(QString::fromLatin1(kServiceBaseAddress))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Geocollecteur  beta 10"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/geocollecteur.svg")));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kMoneyGreen);
    setPalette(pal);
    setAutoFillBackground(true);
    // The controls' places were laid out for an 11-pixel MS Sans Serif; the
    // fallbacks have about its widths.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans Condensed")});
    font.setPixelSize(11);
    setFont(font);
    resize(kClientSize);
    createControls();
    wireHandlers();
    describeForAssistiveTechnology(*this);
}

MainWindow::~MainWindow() = default;

void MainWindow::createControls()
{
    // Labels, the bevel and the picture lie beneath every other control.
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::VLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(112, 1, 2, 50);
    Label1 = makeLabel(this, "Label1", QStringLiteral("Delai  (mS)"), 132, 8);
    Label2 = makeLabel(this, "Label2", QStringLiteral("Retry"), 196, 8);
    Label5 = makeLabel(this, "Label5", QStringLiteral("Arrêt en cours"), 320, 4);
    Label5->setFixedSize(85, 13);
    QFont bold = Label5->font();
    bold.setBold(true);
    Label5->setFont(bold);
    Label5->setStyleSheet(QStringLiteral("color: red;"));
    Label5->hide();
    Label6 = makeLabel(this, "Label6", QStringLiteral("Nbre Poi"), 452, 8);
    Label3 = makeLabel(this, "Label3", QStringLiteral("Demandé"), 504, 8);
    Label4 = makeLabel(this, "Label4", QStringLiteral("Extrait"), 556, 8);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(236, 24, 20, 20);
    Image1->setPixmap(QIcon(QStringLiteral(":/icons/red_ball.svg")).pixmap(20, 20));
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    Image1->hide();

    // Windowed controls, from the bottom of the stacking order up.
    CppWebBrowser1 = new WebBrowser(this);
    CppWebBrowser1->setObjectName(QStringLiteral("CppWebBrowser1"));
    CppWebBrowser1->setGeometry(36, 112, 697, 409);
    CppWebBrowser1->setVisible(false);
    Edit1 = makeEdit(this, "Edit1", QRect(132, 24, 49, 21));
    Edit1->setText(QStringLiteral("4000"));
    Edit1->setMaxLength(5);
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(4, 252, 75, 25);
    BitBtn2->hide();
    BitBtn3 = makeGlyphButton(this, "BitBtn3", "go.svg",
                              QStringLiteral("Démarrer l'importation des coordonnées"), {340, 20});
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 496, 377, 69);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->hide();
    BitBtn4 = new QPushButton(this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setGeometry(4, 280, 75, 25);
    BitBtn4->hide();
    SG1 = new StringGrid(this);
    SG1->setObjectName(QStringLiteral("SG1"));
    SG1->setGeometry(12, 52, 773, 537);
    BitBtn1 = makeGlyphButton(this, "BitBtn1", "stop.svg",
                              QStringLiteral("Stopper l'importation des coordonnées"), {340, 20});
    BitBtn1->hide();
    BitBtn5 = makeGlyphButton(this, "BitBtn5", "folder.svg",
                              QStringLiteral("Charger un fichier texte délimité"), {282, 20});
    BitBtn6 = makeGlyphButton(
        this, "BitBtn6", "diskette.svg",
        QStringLiteral("Enregistrer les coordonnées trouvées dans un fichier GPX"), {369, 20});
    Edit3 = makeEdit(this, "Edit3", QRect(504, 24, 45, 21));
    Edit4 = makeEdit(this, "Edit4", QRect(556, 24, 45, 21));
    BitBtn7 = makeGlyphButton(this, "BitBtn7", "eraser.svg", QString(), {1, 52});
    BitBtn7->hide();
    Edit5 = makeEdit(this, "Edit5", QRect(196, 24, 37, 21));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(608, 28, 173, 17);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    BitBtn8 = makeGlyphButton(
        this, "BitBtn8", "table_pencil.svg",
        QStringLiteral("Enregistrer la liste des POI dans un fichier texte délimité"), {311, 20});
    CheckBox1 =
        makeCheckBox(this, "CheckBox1", QStringLiteral("Pas de retry"), true, QRect(12, 2, 85, 13));
    CheckBox2 = makeCheckBox(this, "CheckBox2", QStringLiteral("Pas de recalcul"), true,
                             QRect(12, 18, 97, 13));
    CheckBox3 = makeCheckBox(this, "CheckBox3", QStringLiteral("Pas de carte"), false,
                             QRect(12, 34, 85, 13));
    Edit6 = makeEdit(this, "Edit6", QRect(452, 24, 45, 21));

    createRun();

    OpenDialog1.Filter =
        QStringLiteral("Ascii délimité|*.csv|Texte|*.txt|Tous les fichiers (*.*)|*.*");
    OpenDialog1.Title = QStringLiteral("Chargement du fichier csv à ouvrir");
    SaveDialog1.Filter = QStringLiteral("GPX|*.gpx");
    SaveDialog1.DefaultExt = QStringLiteral("gpx");
    SaveDialog1.Title = QStringLiteral("Sauvegarde des POI dans un fichier GPX");
    SaveDialog2.Filter = QStringLiteral("CSV|*.csv");
    SaveDialog2.DefaultExt = QStringLiteral("csv");
}

void MainWindow::wireHandlers()
{
    const auto click = [this](QPushButton *button, void (MainWindow::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    };
    click(BitBtn1, &MainWindow::BitBtn1Click);
    click(BitBtn2, &MainWindow::BitBtn2Click);
    click(BitBtn3, &MainWindow::BitBtn3Click);
    click(BitBtn4, &MainWindow::BitBtn4Click);
    click(BitBtn5, &MainWindow::BitBtn5Click);
    click(BitBtn6, &MainWindow::BitBtn6Click);
    click(BitBtn7, &MainWindow::BitBtn7Click);
    click(BitBtn8, &MainWindow::BitBtn8Click);
    connect(SG1, &StringGrid::keyReleased, this,
            [this](int key, Qt::KeyboardModifiers) { runHandler([=] { SG1KeyUp(key); }); });
    connect(SG1, &StringGrid::mouseReleased, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                runHandler([=] { SG1MouseUp(button, x, y); });
            });
    connect(SG1, &StringGrid::editTextSet, this, [this](int column, int row, const QString &text) {
        runHandler([=] { SG1SetEditText(column, row, text); });
    });
    connect(CppWebBrowser1, &WebBrowser::navigateComplete2, this,
            [this] { runHandler([this] { CppWebBrowser1NavigateComplete2(); }); });
    // Logging off or shutting down asks the same question as closing.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        bool canClose = true;
        runHandler([&] { FormCloseQuery(canClose); });
        if (!canClose && manager.allowsInteraction())
            manager.cancel();
    });
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    runHandler([this] { FormShow(); });
    qCInfo(lcApp) << "main window shown";
}

void MainWindow::FormShow()
{
    CppWebBrowser1->setVisible(false);
    Image1->hide();
    BitBtn1->hide();
    BitBtn3->show();
    Label5->hide();
    SG1->setRows(0, QStringLiteral("Rue,Ville,CP,Description,Latitude,Longitude"));
    PoiListDirty = false;
    CoordinatesUnsaved = false;
    SG1->setToolTip(QStringLiteral("- Click gauche pour afficher la carte\n"
                                   "- Click droit pour la supprimer la dernière ligne"));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    runHandler([&] { FormCloseQuery(canClose); });
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    // A run still waiting stops at once: it sends nothing more and reports
    // nothing; the event loop ends when its handler has unwound.
    m_closing = true;
    m_run->abandon();
    emit closed();
}

void MainWindow::waitUntil(const std::function<bool()> &done)
{
    while (!done()) {
        WaitForMessages();
        if (m_closing)
            Abort();
    }
}

void MainWindow::writeRowCount()
{
    Edit6->setText(QString::number(SG1->RowCount() - 1));
}

void MainWindow::CppWebBrowser1NavigateComplete2() {}

} // namespace gc
