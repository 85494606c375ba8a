#pragma once

#include "app/form_names.h"
#include "app/string_grid.h"

#include <QStringList>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

// The form names, as tests spell them: form::kStartButton.
namespace form = gc::form;

// A control of `window` found by its form name, as automation finds it; a
// test that names a control the window lacks stops at once.
template <typename Control> Control *control(const QWidget &window, const char *formName)
{
    auto *found = window.findChild<Control *>(QLatin1String(formName));
    if (!found) {
        std::fprintf(stderr, "no control named %s\n", formName);
        std::abort();
    }
    return found;
}

// The work table, the control the tests reach most.
inline gc::StringGrid *table(const QWidget &window)
{
    return control<gc::StringGrid>(window, form::kTable);
}

// Makes `rows` the table's data rows: each row's cells from the street on
// (street, city, postcode, description, latitude, longitude), the cells it
// does not give left empty.
inline void fillTable(const QWidget &window, const QList<QStringList> &rows)
{
    gc::StringGrid *grid = table(window);
    grid->setRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList &cells = rows.at(i);
        for (int c = 0; c < 6; ++c)
            grid->setCells(c, i + 1, cells.value(c));
    }
}
