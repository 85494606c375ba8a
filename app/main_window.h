#pragma once

#include "app/file_dialog.h"
#include "app/save_state.h"
#include "app/string_grid.h"
#include "document/address_document.h"
#include "files/file_layout.h"
#include "files/text_encoding.h"
#include "files/waypoint_rows.h"
#include "run/row_classes.h"
#include "run/run_browser.h"
#include "run/run_service.h"
#include "run/run_state.h"
#include "run/run_table.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace gc {

class ClassFilterButton;
class RerunButton;
class RunController;
enum class ReplaceAnswer;
struct GeocodeAnswer;
class WebBrowser;
namespace preview {
class ListMapWindow;
class MapPreview;
struct MapCandidate;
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

    // The address of the built-in geocoding service's map page, which the run's
    // requests and resets go to; the service dialog chooses what answers behind it.
    QString ServiceBaseAddress;

    // The state of the geocoding run, as its loop and extraction left it.
    const RunState &runState() const;
    // Save state: edits not saved as delimited text; run results not saved as GPX.
    const SaveState &saveState() const { return m_saveState; }
    SaveState &saveState() { return m_saveState; }

    // How many runs are under way (a Start click during a run nests a run).
    int runDepth() const;

    // Starts the web engine with the browser's page, so that a first run
    // need not wait for it.
    void startEngine();

signals:
    // The window has agreed to close: the program ends.
    void closed();
    // The window has been drawn on screen for the first time.
    void firstDrawn();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Handlers, one per control event.
    void prepareOnFirstShow();                                     // window first shown
    void askToClose(bool &canClose);                               // window asked to close
    void handleTableClick(Qt::MouseButton button, int x, int y);   // mouse released on the table
    void noteCellEdit(int column, int row, const QString &text);   // cell editor text set
    void stopRun();                                                // Stop
    void showPageSource();                                         // page-source probe
    void startRun();                                               // Start
    void rerunRows();                                              // Relancer
    void extractResult();                                          // result extraction
    void loadDelimitedText();                                      // load delimited text
    void saveGpx();                                                // save GPX
    void clearTable();                                             // clear the table
    void saveDelimitedText();                                      // save delimited text
    void moveRowToMarker(const preview::MarkerPosition &position); // map marker dropped
    void chooseService();                                          // service dialog
    void openListMap();                                            // map of the list
    void selectRowToCheck(bool forward);                           // F3, Shift+F3
    void showOnlyRowsToCheck(bool on);                             // "À vérifier seulement"
    void appendRow();                                              // Enter on the last row
    void removeSelectedRows();                                     // Delete
    void showCurrentRowOnMap();                                    // Ctrl+Entrée
    void showOtherResults();                                       // F4
    void recalculateRows();                                        // Ctrl+R
    void chooseClasses(RowClasses classes);                        // the filter's classes

    // The map of the list (app/main_window_list_map.cpp): its shortcut and
    // its watch on the table, set up once the controls are there.
    void setupListMap();
    // The rows from `first` to `last` have changed: their markers follow
    // with the next batch.
    void noteListMapRows(int first, int last);
    // Every marker follows with the next batch, the view fitted to them.
    void refreshWholeListMap();
    void sendListMapBatch();
    // Selects `row` of the table and scrolls to it, as a click would.
    void selectTableRow(int row);
    // Writes a position placed by hand on a map into `row`.
    void placeRowByHand(int row, const preview::MarkerPosition &position);

    // The page source of the main window's browser; none when the window
    // has closed while it waited; throws when the document cannot be read.
    std::optional<QString> pageSource();

    void createControls();
    // The row under the table: the filter of rows to check, the summary,
    // and at its right end the buttons that act on the whole list.
    void createStatusRow();
    // The run controller, with its pacing timer, wired to the controls.
    void createRun();
    // Relancer and the notice of an outage of the online service, wired to
    // the run (app/main_window_rerun.cpp).
    void wireRerun();
    // The rows Relancer runs again, as its choice stands.
    QList<int> rowsToRerun() const;
    void wireHandlers();
    void wireRowsToCheck();
    // The shortcuts of the buttons and of the map preview.
    void wireKeyboard();
    // Brings the summary and the filter up to date once the table's
    // current change is over.
    void scheduleTableReview();
    void reviewTable();
    // Data rows `first` to `last` may have changed class: the next review
    // counts them again and shows or hides them as the filter asks.
    void noteChangedRows(int first, int last);
    // Brings the classes counted and the rows the filter shows up to date:
    // the rows changed since, or every row when the table changed as a
    // whole or the filter did.
    void applyRowFilter();
    // The first row of the filter's classes after (or before) `from`, round
    // the end; 0 when there is none.
    int nextRowToCheck(int from, bool forward) const;
    // The classes of a data row, as the summary and the filter count them.
    RowClasses rowClasses(int row) const;
    // The classes the filter shows and F3 goes to: those the user chose,
    // else the classes to check for the service chosen.
    RowClasses filterClasses() const;
    // True when the geocoding service chosen answers offline only.
    bool serviceIsOffline() const;
    // Finds the rows that repeat an address of a row above, when an
    // address has changed since; the map's markers of rows that become or
    // stop being such a row follow.
    void findDuplicates();

    // The candidates of `row` as the maps and the list of other results
    // show them, numbered from 1, with their distance from the row's point.
    QList<preview::MapCandidate> rowCandidates(int row) const;
    // Sets `row` to its candidate `index` (from 0), as the user chose it:
    // its coordinates, that candidate's class, "choisi parmi N"; the maps
    // showing the row follow.
    void chooseCandidate(int row, int index);
    // Writes what the service answered to a recalculation of `row`, asked
    // with `requestAddress`, as a run writes its result; nothing when the
    // row's address has changed since.
    void writeRecalculated(int row, const QString &requestAddress, const GeocodeAnswer &answer);
    // "N positions venues du fichier ou saisies et M placées à la main
    // seront remplacées." with Oui, Non and Annuler.
    static ReplaceAnswer askToReplace(int elsewhere, int byHand);
    // Shows `row` in the map preview as a left click on it does.
    void previewRow(int row);
    void showRunReport(const QString &text);
    // Handles events, sleeping between them, until `done` holds; false once
    // the window has closed under the wait.
    bool waitUntil(const std::function<bool()> &done);
    void writeRowCount();
    // Puts a file's rows into the table, once the user has confirmed how
    // its columns are read when its header asks for it.
    void loadAddressFile(const QString &path, const QByteArray &bytes);
    // Shows a row in the map preview and remembers it as the row shown;
    // false, and no row remembered, when its coordinates are no position or
    // when its page could not be written (which a message then tells).
    // `again`: the row shown once more after its marker moved, at the zoom
    // the user chose.
    bool showRowOnMap(int row, bool again = false);
    // The table as a document, for a save: the data rows 1 to RowCount() - 1
    // with their cells, kept cells and marks, and the shape and encoding of
    // the file loaded.
    AddressDocument document() const;
    // The save handlers' common steps: the file dialog, the overwrite question
    // and the atomic write of what `contents` makes for the path chosen, named
    // by `format` in a failure message. Returns the path written, or an empty
    // path when nothing was.
    QString saveThroughDialog(FileDialog &dialog,
                              const std::function<QString(const QString &)> &format,
                              const std::function<QByteArray(const QString &)> &contents);

    // Controls, named by role; each keeps its form name as its objectName
    // (app/form_names.h).
    QCheckBox *m_noRetryCheck;
    QCheckBox *m_noRecalculationCheck;
    QCheckBox *m_noMapCheck;
    QFrame *m_settingsBevel;
    QLabel *m_delayLabel;
    QLineEdit *m_delayEdit;
    QLabel *m_retryCountLabel;
    QLineEdit *m_retryCountEdit;
    QLabel *m_retryMark;
    QPushButton *m_loadButton;
    QPushButton *m_saveTextButton;
    QLabel *m_stoppingLabel;
    QPushButton *m_startButton;
    QPushButton *m_stopButton;
    QPushButton *m_saveGpxButton;
    QLabel *m_rowCountLabel;
    QLineEdit *m_rowCountEdit;
    QLabel *m_requestedLabel;
    QLineEdit *m_requestedEdit;
    QLabel *m_extractedLabel;
    QLineEdit *m_extractedEdit;
    QProgressBar *m_progressBar;
    StringGrid *m_table;
    WebBrowser *m_browser;
    QPlainTextEdit *m_pageSourceMemo;
    QPushButton *m_extractButton;
    QPushButton *m_pageSourceButton;
    QPushButton *m_clearButton;
    QPushButton *m_serviceButton;
    QPushButton *m_listMapButton;
    QCheckBox *m_toCheckOnlyCheck;
    ClassFilterButton *m_classesButton;
    QLabel *m_shownRowsLabel;
    QLabel *m_outageLabel;
    QLabel *m_summaryLabel;
    RerunButton *m_rerunButton;
    // The status row's layout; buttons added to it line up at its right end.
    QHBoxLayout *m_statusRow;

    FileDialog *m_openDialog;
    FileDialog *m_gpxSaveDialog;
    FileDialog *m_textSaveDialog;

    preview::MapPreview *m_preview = nullptr;
    int m_previewRow = 0; // the row the map preview shows; 0 for none
    // The map of the list, made when first opened, and the rows whose
    // markers wait for the next batch.
    preview::ListMapWindow *m_listMap = nullptr;
    QTimer *m_listMapBatch = nullptr;
    QSet<int> m_listMapRows;
    bool m_listMapWhole = false;
    bool m_shown = false;
    bool m_drawn = false; // painted once
    bool m_reviewPending = false;
    // The classes of the rows as the summary and the filter last counted
    // them; the data rows changed since, or the whole table.
    ClassTally m_tally;
    QSet<int> m_changedRows;
    bool m_tallyStale = true;
    // The filter as the rows shown last followed it: only the chosen
    // classes, or every row, and those classes; unset before the first.
    std::optional<std::pair<bool, RowClasses>> m_appliedFilter;
    // The classes the user chose for the filter; unset: the classes to check.
    std::optional<RowClasses> m_chosenClasses;
    // Data rows that repeat the address of a row above: that row, by row.
    QHash<int, int> m_duplicates;
    bool m_duplicatesStale = true; // an address may have changed since they were found
    bool m_closing = false;
    // The geocoding run and its views of the table and the browser.
    std::unique_ptr<RunTable> m_runTable;
    std::unique_ptr<RunBrowser> m_runBrowser;
    std::unique_ptr<RunService> m_runService;
    RunController *m_run = nullptr;
    SaveState m_saveState;
    // The encoding of the last file loaded; saves write in it when they can.
    TextEncoding m_fileEncoding = TextEncoding::Windows1252;
    // The shape of the last file loaded, when it is not the table's own.
    std::optional<FileLayout> m_fileLayout;
};

} // namespace gc
