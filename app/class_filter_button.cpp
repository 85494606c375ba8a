/*
 * Builds a menu with a checkable action per row class, stored in m_actions at the class's number,
 * and reports the user's ticks as signals. classesChosen hangs on triggered, which a click emits
 * and setChecked() does not, so setClasses() can show a state without a signal coming back.
 * m_counts remembers the numbers on show, which lets setCounts() skip the labels that are still
 * right.
 */
#include "app/class_filter_button.h"

#include "app/precision_look.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace gc {

namespace {

// A menu that stays open when one of its boxes is ticked, with the mouse
// or with Enter or Space, so that several can be ticked in a row.
class StayingMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QAction *action = actionAt(event->position().toPoint());
        if (toggle(action))
            return;
        QMenu::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
            toggle(activeAction()))
            return;
        QMenu::keyPressEvent(event);
    }

private:
    // Returns true when the event is used up; the callers then skip QMenu's own handling, which
    // would close the menu. No action under the mouse, a separator, a disabled entry or the
    // uncheckable "Classes à vérifier" gives false, and the menu behaves as usual.
    bool toggle(QAction *action)
    {
        if (!action || !action->isCheckable() || !action->isEnabled())
            return false;
        // Flips the box and emits triggered, as an ordinary click on the entry would.
        action->trigger();
        return true;
    }
};

QIcon classIcon(RowClass c)
{
    return QIcon(rowClassMarker(c, 16));
}

} // namespace

ClassFilterButton::ClassFilterButton(QWidget *parent)
    : QToolButton(parent)
{
    // No real count is -1, so the first setCounts() writes a label even for a class with 0 rows.
    m_counts.fill(-1);
    setText(QStringLiteral("Classes"));
    setToolTip(QStringLiteral("Classes de lignes affichées par le filtre et parcourues par F3"));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *menu = new StayingMenu(this);
    menu->setToolTipsVisible(true);
    for (const RowClass c : kRowClasses) {
        QAction *action = menu->addAction(classIcon(c), rowClassWord(c));
        action->setCheckable(true);
        // The box already has its new state when triggered is emitted, so classes() includes this
        // tick.
        connect(action, &QAction::triggered, this, [this] { emit classesChosen(classes()); });
        m_actions[int(c)] = action;
    }
    menu->addSeparator();
    m_toCheck = menu->addAction(QStringLiteral("Classes à vérifier"));
    connect(m_toCheck, &QAction::triggered, this, &ClassFilterButton::classesToCheckAsked);
    setMenu(menu);
}

QAction *ClassFilterButton::actionFor(RowClass c) const
{
    return m_actions[int(c)];
}

RowClasses ClassFilterButton::classes() const
{
    RowClasses ticked;
    for (const RowClass c : kRowClasses)
        ticked.set(c, actionFor(c)->isChecked());
    return ticked;
}

void ClassFilterButton::setClasses(RowClasses classes)
{
    for (const RowClass c : kRowClasses)
        actionFor(c)->setChecked(classes.has(c));
}

void ClassFilterButton::setCounts(const ClassCounts &counts)
{
    // A run changes one count a row: only that box is written again.
    for (const RowClass c : kRowClasses) {
        // A reference, so that the assignment below also records what the box now shows.
        int &shown = m_counts[size_t(c)];
        if (shown == counts.count(c))
            continue;
        shown = counts.count(c);
        actionFor(c)->setText(rowClassWord(c) + QStringLiteral(" (%1)").arg(shown));
    }
}

} // namespace gc
