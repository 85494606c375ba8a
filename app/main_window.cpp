#include "app/main_window.h"

#include "app/accessibility.h"
#include "app/app_logging.h"
#include "app/class_filter_button.h"
#include "app/form_names.h"
#include "app/frame_pace.h"
#include "app/framework.h"
#include "app/rerun_button.h"
#include "browser/web_browser.h"
#include "run/event_pump.h"
#include "run/request_address.h"
#include "run/run_controller.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSessionManager>
#include <QVBoxLayout>

namespace gc {

namespace {

// Money green, the window's colour.
const QColor kMoneyGreen(192, 220, 192);
// The client area that the window's outer size of 810 x 652 leaves: the
// designed 802 x 592 and the status row under the table.
constexpr QSize kClientSize(802, 618);
// The table and the status row under it fill the window but for these
// margins, so that at the default size the table sits at 12, 52, 773 x 537
// and the status row at 12, 594, 773 x 22.
constexpr QMargins kTableMargins(12, 52, 17, 2);
constexpr int kStatusRowHeight = 22;
constexpr int kStatusRowGap = 5;
constexpr QSize kGlyphButtonSize(29, 25);
// The least client area at which every control shows whole: the width of
// the top row of controls to the progress bar's right end and the margin of
// the left, and the height of that row, a table of a header and four rows
// with a scroll bar under them, and the row under the table.
constexpr QSize kMinimumClientSize(608 + 173 + 12, 52 + 18 + 4 * 18 + 2 + 16 + 5 + 22 + 2);

// The summary under the table. Its room is the status row's: its height
// is the row's and its width whatever the controls beside it leave, so its
// size never depends on its text, which a run rewrites at every row.
class SummaryLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override { return QSize(0, kStatusRowHeight); }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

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
    setObjectName(QLatin1String(form::kWindow));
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
    setMinimumSize(kMinimumClientSize);
    // A run changes the window faster than a screen shows.
    new FramePace(this);
    createControls();
    wireHandlers();
    wireRowsToCheck();
    wireKeyboard();
    wireRerun();
    describeForAssistiveTechnology(*this);
}

MainWindow::~MainWindow() = default;

void MainWindow::createControls()
{
    // Labels, the bevel and the picture lie beneath every other control.
    m_settingsBevel = new QFrame(this);
    m_settingsBevel->setObjectName(QLatin1String(form::kSettingsBevel));
    m_settingsBevel->setFrameShape(QFrame::VLine);
    m_settingsBevel->setFrameShadow(QFrame::Sunken);
    m_settingsBevel->setGeometry(112, 1, 2, 50);
    m_delayLabel = makeLabel(this, form::kDelayLabel, QStringLiteral("Delai  (mS)"), 132, 8);
    m_retryCountLabel = makeLabel(this, form::kRetryCountLabel, QStringLiteral("Retry"), 196, 8);
    m_stoppingLabel =
        makeLabel(this, form::kStoppingLabel, QStringLiteral("Arrêt en cours"), 320, 4);
    m_stoppingLabel->setFixedSize(85, 13);
    QFont bold = m_stoppingLabel->font();
    bold.setBold(true);
    m_stoppingLabel->setFont(bold);
    m_stoppingLabel->setStyleSheet(QStringLiteral("color: red;"));
    m_stoppingLabel->hide();
    m_rowCountLabel = makeLabel(this, form::kRowCountLabel, QStringLiteral("Nbre Poi"), 452, 8);
    m_requestedLabel = makeLabel(this, form::kRequestedLabel, QStringLiteral("Demandé"), 504, 8);
    m_extractedLabel = makeLabel(this, form::kExtractedLabel, QStringLiteral("Extrait"), 556, 8);
    m_retryMark = new QLabel(this);
    m_retryMark->setObjectName(QLatin1String(form::kRetryMark));
    m_retryMark->setGeometry(236, 24, 20, 20);
    m_retryMark->setPixmap(QIcon(QStringLiteral(":/icons/red_ball.svg")).pixmap(20, 20));
    m_retryMark->setAttribute(Qt::WA_TranslucentBackground);
    m_retryMark->hide();

    // Windowed controls, from the bottom of the stacking order up.
    m_browser = new WebBrowser(this);
    m_browser->setObjectName(QLatin1String(form::kBrowser));
    m_browser->setGeometry(36, 112, 697, 409);
    m_browser->setVisible(false);
    // The window gets its final kind of surface before it is first shown:
    // made later, the engine's render widget would have it made anew. The
    // engine itself starts later, at startEngine() or the first page.
    m_browser->prepareWindowSurface();
    m_delayEdit = makeEdit(this, form::kDelayEdit, QRect(132, 24, 49, 21));
    m_delayEdit->setText(QStringLiteral("4000"));
    m_delayEdit->setMaxLength(5);
    m_pageSourceButton = new QPushButton(this);
    m_pageSourceButton->setObjectName(QLatin1String(form::kPageSourceButton));
    m_pageSourceButton->setGeometry(4, 252, 75, 25);
    m_pageSourceButton->hide();
    m_startButton =
        makeGlyphButton(this, form::kStartButton, "go.svg",
                        QStringLiteral("Démarrer l'importation des coordonnées (F5)"), {340, 20});
    m_pageSourceMemo = new QPlainTextEdit(this);
    m_pageSourceMemo->setObjectName(QLatin1String(form::kPageSourceMemo));
    m_pageSourceMemo->setGeometry(8, 496, 377, 69);
    m_pageSourceMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pageSourceMemo->hide();
    m_extractButton = new QPushButton(this);
    m_extractButton->setObjectName(QLatin1String(form::kExtractButton));
    m_extractButton->setGeometry(4, 280, 75, 25);
    m_extractButton->hide();
    m_table = new StringGrid(this);
    m_table->setObjectName(QLatin1String(form::kTable));
    m_table->setGeometry(12, 52, 773, 537);
    // A wider window widens the columns; at this width they keep their own.
    m_table->setNaturalWidth(m_table->width());
    m_stopButton =
        makeGlyphButton(this, form::kStopButton, "stop.svg",
                        QStringLiteral("Stopper l'importation des coordonnées (Échap)"), {340, 20});
    m_stopButton->hide();
    m_loadButton =
        makeGlyphButton(this, form::kLoadButton, "folder.svg",
                        QStringLiteral("Charger un fichier texte délimité (Ctrl+O)"), {282, 20});
    m_saveGpxButton = makeGlyphButton(
        this, form::kSaveGpxButton, "diskette.svg",
        QStringLiteral("Enregistrer les coordonnées trouvées dans un fichier GPX (Ctrl+Maj+S)"),
        {369, 20});
    m_requestedEdit = makeEdit(this, form::kRequestedEdit, QRect(504, 24, 45, 21));
    m_extractedEdit = makeEdit(this, form::kExtractedEdit, QRect(556, 24, 45, 21));
    m_clearButton = makeGlyphButton(this, form::kClearButton, "eraser.svg", QString(), {1, 52});
    m_clearButton->hide();
    m_retryCountEdit = makeEdit(this, form::kRetryCountEdit, QRect(196, 24, 37, 21));
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QLatin1String(form::kProgressBar));
    m_progressBar->setGeometry(608, 28, 173, 17);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_saveTextButton = makeGlyphButton(
        this, form::kSaveTextButton, "table_pencil.svg",
        QStringLiteral("Enregistrer la liste des POI dans un fichier texte délimité (Ctrl+S)"),
        {311, 20});
    m_noRetryCheck = makeCheckBox(this, form::kNoRetryCheck, QStringLiteral("Pas de retry"), true,
                                  QRect(12, 2, 85, 13));
    m_noRecalculationCheck =
        makeCheckBox(this, form::kNoRecalculationCheck, QStringLiteral("Pas de recalcul"), true,
                     QRect(12, 18, 97, 13));
    m_noMapCheck = makeCheckBox(this, form::kNoMapCheck, QStringLiteral("Pas de carte"), false,
                                QRect(12, 34, 85, 13));
    m_rowCountEdit = makeEdit(this, form::kRowCountEdit, QRect(452, 24, 45, 21));
    m_serviceButton = makeGlyphButton(this, form::kServiceButton, "service.svg",
                                      QStringLiteral("Choisir le service de géocodage"), {410, 20});
    createStatusRow();
    m_rerunButton = new RerunButton(QStringLiteral("Maj+F5"), this);
    m_rerunButton->setObjectName(QLatin1String(form::kRerunButton));
    m_rerunButton->setFixedHeight(kStatusRowHeight);
    m_statusRow->addWidget(m_rerunButton);
    m_listMapButton = new QPushButton(QStringLiteral("Carte de la liste"), this);
    m_listMapButton->setObjectName(QLatin1String(form::kListMapButton));
    m_listMapButton->setFixedSize(100, kStatusRowHeight);
    m_listMapButton->setToolTip(QStringLiteral("Carte de tous les points (Ctrl+M)"));
    m_statusRow->addWidget(m_listMapButton);

    createRun();

    const auto makeDialog = [this](FileDialog::Mode mode, const char *name) {
        auto *dialog = new FileDialog(mode, this);
        dialog->setObjectName(QLatin1String(name));
        return dialog;
    };
    m_openDialog = makeDialog(FileDialog::Mode::Open, form::kOpenDialog);
    m_gpxSaveDialog = makeDialog(FileDialog::Mode::Save, form::kGpxSaveDialog);
    m_textSaveDialog = makeDialog(FileDialog::Mode::Save, form::kTextSaveDialog);
    m_openDialog->Filter =
        QStringLiteral("Ascii délimité|*.csv|Texte|*.txt|Classeur|*.xlsx;*.ods|Tous les fichiers "
                       "(*.*)|*.*");
    m_openDialog->Title = QStringLiteral("Chargement du fichier csv à ouvrir");
    m_gpxSaveDialog->Filter =
        QStringLiteral("GPX|*.gpx|GPX 1.1 (Garmin, OsmAnd)|*.gpx|KML|*.kml|GeoJSON|*.geojson");
    m_gpxSaveDialog->DefaultExt = QStringLiteral("gpx");
    m_gpxSaveDialog->Title = QStringLiteral("Sauvegarde des POI dans un fichier GPX");
    m_textSaveDialog->Filter = QStringLiteral("CSV|*.csv|Texte avec la précision (*.csv)|*.csv");
    m_textSaveDialog->DefaultExt = QStringLiteral("csv");
}

void MainWindow::createStatusRow()
{
    m_toCheckOnlyCheck = makeCheckBox(this, form::kToCheckOnlyCheck,
                                      QStringLiteral("À vérifier seulement"), false, QRect());
    // The classes the filter shows, and how many rows it shows.
    m_classesButton = new ClassFilterButton(this);
    m_classesButton->setObjectName(QLatin1String(form::kClassesButton));
    m_shownRowsLabel = new QLabel(this);
    m_shownRowsLabel->setObjectName(QLatin1String(form::kShownRowsLabel));
    m_shownRowsLabel->hide();
    // While the online service fails, a notice before the summary says so.
    m_outageLabel = new QLabel(this);
    m_outageLabel->setObjectName(QLatin1String(form::kOutageLabel));
    m_outageLabel->setStyleSheet(QStringLiteral("color: #a00000;"));
    m_outageLabel->hide();
    m_summaryLabel = new SummaryLabel(this);
    m_summaryLabel->setObjectName(QLatin1String(form::kSummaryLabel));
    // The summary gives way to the controls beside it in a narrow window.
    m_summaryLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    for (QWidget *control :
         {static_cast<QWidget *>(m_toCheckOnlyCheck), static_cast<QWidget *>(m_classesButton),
          static_cast<QWidget *>(m_shownRowsLabel), static_cast<QWidget *>(m_outageLabel),
          static_cast<QWidget *>(m_summaryLabel)})
        control->setFixedHeight(kStatusRowHeight);
    // The controls above the table keep their places; the table and the
    // row under it take what the window gives.
    auto *column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setContentsMargins(kTableMargins);
    column->setSpacing(kStatusRowGap);
    column->addWidget(m_table, 1);
    m_statusRow = new QHBoxLayout;
    m_statusRow->setContentsMargins(QMargins());
    m_statusRow->setSpacing(8);
    m_statusRow->addWidget(m_toCheckOnlyCheck);
    m_statusRow->addWidget(m_classesButton);
    m_statusRow->addWidget(m_shownRowsLabel);
    m_statusRow->addWidget(m_outageLabel);
    // The summary takes the room between the check box and the row's
    // right end, where buttons go.
    m_statusRow->addWidget(m_summaryLabel, 1);
    column->addLayout(m_statusRow);
}

void MainWindow::wireHandlers()
{
    const auto click = [this](QPushButton *button, void (MainWindow::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    };
    click(m_stopButton, &MainWindow::stopRun);
    click(m_pageSourceButton, &MainWindow::showPageSource);
    click(m_startButton, &MainWindow::startRun);
    click(m_extractButton, &MainWindow::extractResult);
    click(m_loadButton, &MainWindow::loadDelimitedText);
    click(m_saveGpxButton, &MainWindow::saveGpx);
    click(m_clearButton, &MainWindow::clearTable);
    click(m_saveTextButton, &MainWindow::saveDelimitedText);
    click(m_serviceButton, &MainWindow::chooseService);
    click(m_listMapButton, &MainWindow::openListMap);
    setupListMap();
    connect(m_table, &StringGrid::mouseReleased, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                runHandler([=] { handleTableClick(button, x, y); });
            });
    connect(m_table, &StringGrid::editTextSet, this,
            [this](int column, int row, const QString &text) {
                runHandler([=] { noteCellEdit(column, row, text); });
            });
    // Logging off or shutting down asks the same question as closing.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        bool canClose = true;
        runHandler([&] { askToClose(canClose); });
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
    runHandler([this] { prepareOnFirstShow(); });
    qCInfo(lcApp) << "main window shown";
}

void MainWindow::prepareOnFirstShow()
{
    m_browser->setVisible(false);
    m_retryMark->hide();
    m_stopButton->hide();
    m_startButton->show();
    m_stoppingLabel->hide();
    m_table->setRowFromCommaList(0, QStringLiteral("Rue,Ville,CP,Description,Latitude,Longitude"));
    m_saveState.windowShown();
    m_table->setToolTip(QStringLiteral("- Click gauche pour afficher la carte\n"
                                       "- Click droit pour la supprimer la dernière ligne"));
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_drawn)
        return;
    m_drawn = true;
    qCInfo(lcApp) << "main window drawn";
    emit firstDrawn();
}

void MainWindow::startEngine()
{
    m_browser->startEngine();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    runHandler([&] { askToClose(canClose); });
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

bool MainWindow::waitUntil(const std::function<bool()> &done)
{
    while (!done()) {
        waitForEvents();
        if (m_closing)
            return false;
    }
    return true;
}

void MainWindow::writeRowCount()
{
    m_rowCountEdit->setText(QString::number(m_table->RowCount() - 1));
}

} // namespace gc
