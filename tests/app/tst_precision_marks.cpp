#include "app/main_window.h"
#include "files/table_columns.h"
#include "geocoding/precision.h"
#include "support/test_main.h"
#include "support/window_controls.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

using gc::MainWindow;
using gc::Precision;

namespace {

} // namespace

// The precision mark of a row shows in its coordinate cells: a background,
// a glyph, a tooltip and an accessible description, as the table shows them.
class TestPrecisionMarks : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> w;

    QRect cellRect(int row, int column) const
    {
        return table(*w)->visualRect(table(*w)->model()->index(row - 1, column));
    }

    // The tooltip the table shows for a pointer resting on a cell.
    QString toolTipAt(int row, int column) const
    {
        QToolTip::hideText();
        QWidget *viewport = table(*w)->viewport();
        const QPoint at = cellRect(row, column).center();
        QHelpEvent event(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        if (!QToolTip::isVisible())
            return QString();
        // A mark's tooltip is rich text: what it shows is its rendering.
        const QString text = QToolTip::text();
        if (!Qt::mightBeRichText(text))
            return text;
        QTextDocument shown;
        shown.setHtml(text);
        return shown.toPlainText();
    }

    // What assistive technology reads after the cell's text.
    QString accessibleDescription(int row, int column) const
    {
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(::table(*w));
        if (!table || !table->tableInterface())
            return QStringLiteral("<no table>");
        QAccessibleInterface *cell = table->tableInterface()->cellAt(row - 1, column);
        return cell ? cell->text(QAccessible::Description) : QStringLiteral("<no cell>");
    }

    // The colour painted in a corner of the cell, clear of text and glyph.
    QColor backgroundOf(const QImage &shot, int row, int column) const
    {
        const QRect cell = cellRect(row, column);
        return shot.pixelColor(cell.right() - 3, cell.top() + 3);
    }

    QImage glyphOf(int row, int column) const
    {
        const QIcon icon =
            table(*w)->model()->index(row - 1, column).data(Qt::DecorationRole).value<QIcon>();
        return icon.isNull() ? QImage() : icon.pixmap(12, 12).toImage();
    }

    void setRow(int row, Precision precision)
    {
        table(*w)->setCells(gc::ColDescription, row, QStringLiteral("Point %1").arg(row));
        table(*w)->setCells(gc::ColLatitude, row, QStringLiteral("48.11172"));
        table(*w)->setCells(gc::ColLongitude, row, QStringLiteral("-1.68004"));
        table(*w)->setPrecision(row, precision);
    }

private slots:
    void init()
    {
        w = std::make_unique<MainWindow>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        table(*w)->setRowCount(10);
        table(*w)->clearSelection();
    }
    void cleanup() { w.reset(); }

    void markOfARow_data()
    {
        QTest::addColumn<Precision>("precision");
        QTest::addColumn<QString>("text"); // tooltip and description; empty: no mark
        QTest::newRow("house number") << Precision::HouseNumber << "Précision : numéro";
        QTest::newRow("street") << Precision::Street << "Précision : rue";
        QTest::newRow("locality") << Precision::Locality << "Précision : lieu-dit";
        QTest::newRow("commune") << Precision::Municipality << "Précision : commune";
        QTest::newRow("postcode") << Precision::Postcode << "Précision : code postal";
        QTest::newRow("to check") << Precision::Check << "Précision : à vérifier";
        QTest::newRow("not found") << Precision::NotFound << "Précision : Adresse introuvable";
        QTest::newRow("by hand") << Precision::Manual << "Précision : manuelle";
        QTest::newRow("no mark") << Precision::None << "";
    }
    void markOfARow()
    {
        QFETCH(Precision, precision);
        QFETCH(QString, text);
        setRow(3, precision);
        const QImage shot = table(*w)->viewport()->grab().toImage();
        const QColor plain = backgroundOf(shot, 3, gc::ColDescription);
        const bool marked = !text.isEmpty();
        for (int column : {gc::ColLatitude, gc::ColLongitude}) {
            // Unmarked cells show the table's own hint.
            QCOMPARE(toolTipAt(3, column), marked ? text : table(*w)->toolTip());
            QCOMPARE(accessibleDescription(3, column), text);
            QCOMPARE(backgroundOf(shot, 3, column) != plain, marked);
            // The glyph stands in the longitude cell, leaving the narrow
            // latitude column to its eight characters.
            QCOMPARE(!glyphOf(3, column).isNull(), marked && column == gc::ColLongitude);
        }
        // The other cells of the row carry no mark.
        QCOMPARE(toolTipAt(3, gc::ColDescription), table(*w)->toolTip());
        QCOMPARE(accessibleDescription(3, gc::ColDescription), QString());
        QVERIFY(glyphOf(3, gc::ColDescription).isNull());
    }

    // Each of the eight classes has a colour and a glyph of its own.
    void classesLookApart()
    {
        const QList<Precision> rows(std::begin(gc::kMarkedPrecisions),
                                    std::end(gc::kMarkedPrecisions));
        QCOMPARE(rows.size(), 8);
        for (int i = 0; i < rows.size(); ++i)
            setRow(i + 1, rows.at(i));
        const QImage shot = table(*w)->viewport()->grab().toImage();
        const auto look = [&](int row) {
            return std::make_pair(backgroundOf(shot, row, gc::ColLatitude).rgb(),
                                  glyphOf(row, gc::ColLongitude));
        };
        for (int a = 1; a <= rows.size(); ++a) {
            QVERIFY(backgroundOf(shot, a, gc::ColLatitude) != Qt::white);
            for (int b = a + 1; b <= rows.size(); ++b) {
                QVERIFY2(look(a).first != look(b).first,
                         qPrintable(QString("%1 %2").arg(a).arg(b)));
                QVERIFY2(look(a).second != look(b).second,
                         qPrintable(QString("%1 %2").arg(a).arg(b)));
            }
        }
    }

    // Typing into a coordinate cell takes the mark off the row.
    void editingACoordinateClearsTheMark()
    {
        setRow(2, Precision::Street);
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        table(*w)->setFocus();
        table(*w)->setCurrentIndex(table(*w)->model()->index(1, gc::ColLongitude));
        QSignalSpy changes(table(*w)->model(), &QAbstractItemModel::dataChanged);
        // Each key pressed, then released where the focus is by then.
        for (const char key : {'2', '.', '5', '\r'}) {
            const Qt::Key code = key == '\r' ? Qt::Key_Return : Qt::Key(key);
            QTest::keyPress(QApplication::focusWidget(), code, {});
            QCoreApplication::processEvents();
            QTest::keyRelease(QApplication::focusWidget(), code, {});
            QCoreApplication::processEvents();
        }
        QCOMPARE(table(*w)->Cells(gc::ColLongitude, 2), QStringLiteral("2.5"));
        QCOMPARE(toolTipAt(2, gc::ColLatitude), table(*w)->toolTip());
        QCOMPARE(accessibleDescription(2, gc::ColLatitude), QString());
        // The other coordinate cell is repainted without its mark too.
        const QModelIndex latitude = table(*w)->model()->index(1, gc::ColLatitude);
        const bool latitudeRepainted =
            std::any_of(changes.cbegin(), changes.cend(), [&](const auto &args) {
                const auto from = args.at(0).template value<QModelIndex>();
                const auto to = args.at(1).template value<QModelIndex>();
                return from.row() <= latitude.row() && latitude.row() <= to.row() &&
                       from.column() <= gc::ColLatitude && gc::ColLatitude <= to.column();
            });
        QVERIFY(latitudeRepainted);
    }
};

GC_WEB_TEST_MAIN(TestPrecisionMarks)
#include "tst_precision_marks.moc"
