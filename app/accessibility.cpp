#include "app/accessibility.h"

#include "app/main_window.h"
#include "browser/web_browser.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace gc {

namespace {

// What assistive technology says of one control.
struct Spoken {
    QString name;        // read out as the control's name
    QString description; // read out after it, when the control has no hint
    bool nameFromHint;   // a glyph button: its hint is its name too
};

// Keeps each control's accessible name and description in step with its
// hint: the description is the hint, and a glyph button, which shows only a
// picture, is named by its hint as well. A control without a hint keeps the
// texts it was given.
class HintFollower : public QObject {
public:
    using QObject::QObject;

    void follow(QWidget *control, const Spoken &spoken)
    {
        m_spoken.insert(control, spoken);
        control->installEventFilter(this);
        apply(control);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTipChange && watched->isWidgetType())
            apply(static_cast<QWidget *>(watched));
        return false;
    }

private:
    void apply(QWidget *control) const
    {
        const auto found = m_spoken.constFind(control);
        if (found == m_spoken.constEnd())
            return;
        const QString hint = control->toolTip();
        const bool hinted = !hint.isEmpty();
        control->setAccessibleName(hinted && found->nameFromHint ? hint : found->name);
        control->setAccessibleDescription(hinted ? hint : found->description);
    }

    QHash<QWidget *, Spoken> m_spoken;
};

// The main window is a plain top-level widget, which assistive technology
// would see as a nameless filler; it is a window, named by its caption.
QAccessibleInterface *mainWindowInterface(const QString &, QObject *object)
{
    if (auto *window = qobject_cast<MainWindow *>(object))
        return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

void describeControls(MainWindow &w)
{
    auto *follower = new HintFollower(&w);
    const auto box = [](QCheckBox *check) { return Spoken{check->text(), QString(), false}; };
    // A glyph button is named by its hint; one without a hint by `fallback`.
    const auto glyph = [](QPushButton *button, const QString &fallback = QString()) {
        const QString hint = button->toolTip();
        return Spoken{hint.isEmpty() ? fallback : hint, QString(), true};
    };
    const QList<QPair<QWidget *, Spoken>> controls{
        {w.CheckBox1, box(w.CheckBox1)},
        {w.CheckBox2, box(w.CheckBox2)},
        {w.CheckBox3, box(w.CheckBox3)},
        {w.Edit1,
         {QStringLiteral("Délai (mS)"),
          QStringLiteral("Attente après chaque requête, en millisecondes"), false}},
        {w.Edit5,
         {QStringLiteral("Retry"), QStringLiteral("Nombre de nouvelles tentatives"), false}},
        {w.Image1,
         {QStringLiteral("Nouvelle tentative"),
          QStringLiteral("Le dernier résultat sera redemandé"), false}},
        {w.BitBtn5, glyph(w.BitBtn5)},
        {w.BitBtn8, glyph(w.BitBtn8)},
        {w.Label5, {w.Label5->text(), QString(), false}},
        {w.BitBtn3, glyph(w.BitBtn3)},
        {w.BitBtn1, glyph(w.BitBtn1)},
        {w.BitBtn6, glyph(w.BitBtn6)},
        {w.Edit6, {QStringLiteral("Nbre Poi"), QStringLiteral("Nombre de POI de la liste"), false}},
        {w.Edit3,
         {QStringLiteral("Demandé"), QStringLiteral("Nombre de coordonnées demandées"), false}},
        {w.Edit4,
         {QStringLiteral("Extrait"), QStringLiteral("Nombre de coordonnées extraites"), false}},
        {w.ProgressBar1,
         {QStringLiteral("Progression"),
          QStringLiteral("Avancement de l'importation des coordonnées"), false}},
        {w.SG1, {QStringLiteral("Liste des POI"), QString(), false}},
        {w.Memo1, {QStringLiteral("Source de la page"), QString(), false}},
        {w.CppWebBrowser1, {QStringLiteral("Navigateur du géocodage"), QString(), false}},
        {w.BitBtn7, glyph(w.BitBtn7, QStringLiteral("Vider la liste des POI"))},
        {w.BitBtn2, {QStringLiteral("Lire la source de la page"), QString(), false}},
        {w.BitBtn4, {QStringLiteral("Extraire les coordonnées"), QString(), false}},
    };
    for (const auto &[control, spoken] : controls)
        follower->follow(control, spoken);
}

// Each caption label names the box below it: screen readers report the
// relation, and the box's name matches what the eye reads.
void tieLabels(MainWindow &w)
{
    w.Label1->setBuddy(w.Edit1);
    w.Label2->setBuddy(w.Edit5);
    w.Label6->setBuddy(w.Edit6);
    w.Label3->setBuddy(w.Edit3);
    w.Label4->setBuddy(w.Edit4);
}

// The keyboard visits the controls as the eye reads them: the check boxes
// from top to bottom, the top row from left to right (Start and Stop share a
// place, so whichever shows is next), then the work table. Controls that the
// window keeps hidden come last.
void orderForKeyboard(MainWindow &w)
{
    const QList<QWidget *> order{
        w.CheckBox1, w.CheckBox2, w.CheckBox3, w.Edit1,   w.Edit5,   w.BitBtn5,
        w.BitBtn8,   w.BitBtn3,   w.BitBtn1,   w.BitBtn6, w.Edit6,   w.Edit3,
        w.Edit4,     w.SG1,       w.Memo1,     w.BitBtn7, w.BitBtn2, w.BitBtn4,
    };
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

} // namespace

void describeForAssistiveTechnology(MainWindow &window)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(mainWindowInterface);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    describeControls(window);
    tieLabels(window);
    orderForKeyboard(window);
}

} // namespace gc
