#pragma once

#include "app/main_window.h"
#include "preview/map_preview.h"
#include "preview/preview_window.h"

#include <QProcessEnvironment>
#include <QTest>

#include <memory>

// Creates the main window and its map preview, the preview writing its page
// into the folder `temp`, and shows the main window.
inline void openWithPreview(std::unique_ptr<gc::MainWindow> &w,
                            std::unique_ptr<gc::preview::PreviewWindow> &form2,
                            std::unique_ptr<gc::preview::MapPreview> &preview, const QString &temp)
{
    w = std::make_unique<gc::MainWindow>();
    form2 = std::make_unique<gc::preview::PreviewWindow>();
    preview = std::make_unique<gc::preview::MapPreview>(form2.get());
    QProcessEnvironment env;
    env.insert(QStringLiteral("TEMP"), temp);
    preview->setEnvironment(env);
    w->setMapPreview(preview.get());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

// Clicks the middle of a cell of the work table, rows numbered as the grid
// numbers them (1 is the first data row).
inline void clickCell(gc::StringGrid *grid, int row, int column, Qt::MouseButton button)
{
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, column));
    QTest::mouseClick(grid->viewport(), button, {}, cell.center());
}
