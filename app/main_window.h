#pragma once

#include "app/file_dialog.h"
#include "app/string_grid.h"
#include "files/text_encoding.h"
#include "run/run_browser.h"
#include "run/run_state.h"
#include "run/run_table.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace gc {

class RunController;
class WebBrowser;
namespace preview {
class MapPreview;
struct MarkerPosition;
} // namespace preview

// The main window: the settings, the run controls, the counters and the work
// table. Its handlers are wired to the controls' events; the logic they need
// lives in the run/, files/ and preview/ libraries.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The map preview that left clicks on the table drive (may be null);
    // dropping its marker moves the row it shows.
    void setMapPreview(preview::MapPreview *preview);

    // The address of the geocoding service (tests point it elsewhere).
    QString ServiceBaseAddress;

    // Controls, named as the window's design names them.
    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;
    QCheckBox *CheckBox3;
    QFrame *Bevel1;
    QLabel *Label1;
    QLineEdit *Edit1;
    QLabel *Label2;
    QLineEdit *Edit5;
    QLabel *Image1;
    QPushButton *BitBtn5;
    QPushButton *BitBtn8;
    QLabel *Label5;
    QPushButton *BitBtn3;
    QPushButton *BitBtn1;
    QPushButton *BitBtn6;
    QLabel *Label6;
    QLineEdit *Edit6;
    QLabel *Label3;
    QLineEdit *Edit3;
    QLabel *Label4;
    QLineEdit *Edit4;
    QProgressBar *ProgressBar1;
    StringGrid *SG1;
    WebBrowser *CppWebBrowser1;
    QPlainTextEdit *Memo1;
    QPushButton *BitBtn4;
    QPushButton *BitBtn2;
    QPushButton *BitBtn7;
    QTimer *Timer1;
    FileDialog OpenDialog1{FileDialog::Mode::Open};
    FileDialog SaveDialog1{FileDialog::Mode::Save};
    FileDialog SaveDialog2{FileDialog::Mode::Save};

    // The state of the geocoding run, as its loop and extraction left it.
    const RunState &runState() const;
    // Save state: edits not saved as delimited text; run results not saved as GPX.
    bool PoiListDirty = false;
    bool CoordinatesUnsaved = false;

    // How many runs are under way (a Start click during a run nests a run).
    int runDepth() const;

    // Handlers, one per control event.
    void FormShow();                                               // Form1 shown
    void FormCloseQuery(bool &canClose);                           // Form1 asked to close
    void SG1KeyUp(int key);                                        // key released on the table
    void SG1MouseUp(Qt::MouseButton button, int x, int y);         // mouse released on the table
    void SG1SetEditText(int column, int row, const QString &text); // cell editor text set
    void BitBtn1Click();                                           // Stop
    void BitBtn2Click();                                           // page-source probe
    void BitBtn3Click();                                           // Start
    void BitBtn4Click();                                           // result extraction
    void BitBtn5Click();                                           // load delimited text
    void BitBtn6Click();                                           // save GPX
    void BitBtn7Click();                                           // clear the table
    void BitBtn8Click();                                           // save delimited text
    void CppWebBrowser1NavigateComplete2();
    void Form2MarkerDropped(const preview::MarkerPosition &position); // map marker dropped

    // The page source of the main window's browser; throws when the
    // document cannot be read.
    QString GetPageSource();

signals:
    // The window has agreed to close: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    // The run controller, with its pacing timer Timer1, wired to the controls.
    void createRun();
    void wireHandlers();
    void showRunReport(const QString &text);
    // Handles events, sleeping between them, until `done` holds; ends the
    // handler silently once the window has closed under it.
    void waitUntil(const std::function<bool()> &done);
    void writeRowCount();
    // Shows a row in the map preview and remembers it as the row shown;
    // false, and no row remembered, when its coordinates are no position.
    bool showRowOnMap(int row);
    // The data rows' texts, rows 1 to RowCount() - 1.
    QList<QStringList> dataRows() const;

    preview::MapPreview *m_preview = nullptr;
    int m_previewRow = 0; // the row the map preview shows; 0 for none
    bool m_shown = false;
    bool m_closing = false;
    // The geocoding run and its views of the table and the browser.
    std::unique_ptr<RunTable> m_runTable;
    std::unique_ptr<RunBrowser> m_runBrowser;
    RunController *m_run = nullptr;
    // The encoding of the last file loaded; saves write in it when they can.
    TextEncoding m_fileEncoding = TextEncoding::Windows1252;
};

} // namespace gc
