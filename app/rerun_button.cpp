/*
 * Offers the three kinds of rerun in a drop-down menu, while a click on the button itself emits
 * rerunAsked(). Both the menu and the tooltip are built from kChoices. A menu entry goes through
 * setChoice(), which changes the choice without starting a run; the receiver of rerunAsked() can
 * read choice().
 */
#include "app/rerun_button.h"

#include <QActionGroup>
#include <QMenu>

namespace gc {

namespace {

struct ChoiceText {
    RerunChoice choice;
    const char16_t *item; // the menu's entry
    const char16_t *hint; // what a click does
};

// A RerunChoice without a row here would get no menu entry, and setChoice() would leave the old
// check mark and hint.
constexpr ChoiceText kChoices[] = {
    {RerunChoice::Offline, u"Lignes placées hors ligne", u"Relancer les lignes placées hors ligne"},
    {RerunChoice::ToCheck, u"Lignes à vérifier", u"Relancer les lignes à vérifier"},
    {RerunChoice::Selected, u"Lignes sélectionnées", u"Relancer les lignes sélectionnées"},
};

} // namespace

RerunButton::RerunButton(const QString &shortcut, QWidget *parent)
    : QToolButton(parent)
    , m_shortcut(shortcut)
{
    setText(QStringLiteral("Relancer"));
    setPopupMode(QToolButton::MenuButtonPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *menu = new QMenu(this);
    auto *group = new QActionGroup(menu);
    for (const ChoiceText &c : kChoices) {
        QAction *action = menu->addAction(QString::fromUtf16(c.item));
        action->setCheckable(true);
        action->setData(int(c.choice));
        // The group is exclusive by default: checking one entry unchecks the others.
        group->addAction(action);
        // triggered() does not fire on setChecked(), so setChoice() does not call itself again.
        connect(action, &QAction::triggered, this,
                [this, choice = c.choice] { setChoice(choice); });
    }
    setMenu(menu);
    connect(this, &QToolButton::clicked, this, &RerunButton::rerunAsked);
    // Comes after setMenu(), because actionFor() searches menu().
    setChoice(RerunChoice::ToCheck);
}

QAction *RerunButton::actionFor(RerunChoice choice) const
{
    const QList<QAction *> actions = menu()->actions();
    for (QAction *action : actions) {
        if (action->data().toInt() == int(choice))
            return action;
    }
    return nullptr;
}

void RerunButton::setChoice(RerunChoice choice)
{
    m_choice = choice;
    if (QAction *action = actionFor(choice))
        action->setChecked(true);
    for (const ChoiceText &c : kChoices) {
        if (c.choice == choice)
            setToolTip(QString::fromUtf16(c.hint) + QStringLiteral(" (") + m_shortcut +
                       QLatin1Char(')'));
    }
}

} // namespace gc
