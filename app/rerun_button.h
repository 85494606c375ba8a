#pragma once

#include <QToolButton>

class QAction;

namespace gc {

// Which rows "Relancer" runs again.
enum class RerunChoice {
    Offline,  // placed offline because the online service failed
    ToCheck,  // the rows of the classes to check (classesToCheck)
    Selected, // the rows selected in the table
};

// "Relancer": a click runs again the rows of the choice shown; its menu
// changes the choice, which its hint names with the shortcut.
class RerunButton : public QToolButton {
    Q_OBJECT
public:
    // `shortcut` is named in the hint, as the user reads it ("Maj+F5").
    RerunButton(const QString &shortcut, QWidget *parent = nullptr);

    RerunChoice choice() const { return m_choice; }
    void setChoice(RerunChoice choice);

signals:
    // The user asks to run again the rows of the choice.
    void rerunAsked();

private:
    QAction *actionFor(RerunChoice choice) const;

    QString m_shortcut;
    RerunChoice m_choice = RerunChoice::ToCheck;
};

} // namespace gc
