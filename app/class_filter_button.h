#pragma once

#include "run/row_classes.h"

#include <QToolButton>

#include <array>

class QAction;

namespace gc {

// The choice of the classes of rows the filter shows: a button whose menu
// has one box per class, saying how many rows it holds ("commune (180)"),
// and "Classes à vérifier", which goes back to the classes worth a look.
// The menu stays open while boxes are ticked.
class ClassFilterButton : public QToolButton {
    Q_OBJECT
public:
    explicit ClassFilterButton(QWidget *parent = nullptr);

    // The classes ticked.
    RowClasses classes() const;
    // Ticks `classes`, and only them.
    void setClasses(RowClasses classes);
    // Writes how many rows each class holds.
    void setCounts(const ClassCounts &counts);

    // The box of a class, and the entry that goes back to the classes to
    // check.
    QAction *actionFor(RowClass c) const;
    QAction *toCheckAction() const { return m_toCheck; }

signals:
    // The user ticked or unticked a class: `classes` are ticked now.
    void classesChosen(RowClasses classes);
    // The user asked for the classes worth a look.
    void classesToCheckAsked();

private:
    QAction *m_actions[kRowClassCount] = {};
    QAction *m_toCheck = nullptr;
    // The count each box shows; -1 before the first.
    std::array<int, kRowClassCount> m_counts;
};

} // namespace gc
