#include "app/accessibility.h"

#include "app/form_names.h"
#include "app/main_window.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QQuickRenderControl>
#include <QQuickWindow>

#include <iterator>
#include <utility>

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

// One of the window's controls, found by its form name.
template <typename Control> Control *byName(const MainWindow &w, const char *formName)
{
    return w.findChild<Control *>(QLatin1String(formName), Qt::FindDirectChildrenOnly);
}

// The main window is a plain top-level widget, which assistive technology
// would see as a nameless filler; it is a window, named by its caption.
QAccessibleInterface *mainWindowInterface(const QString &, QObject *object)
{
    if (auto *window = qobject_cast<MainWindow *>(object))
        return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

// The application as assistive technology sees it: its windows, but for
// those a widget draws a scene into and shows inside another window (the web
// engine's views do so, each with a hidden "Offscreen" window of its own),
// which are no windows to the user.
class ApplicationOfShownWindows : public QAccessibleApplication {
public:
    int childCount() const override { return int(windows().size()); }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(windows().indexOf(child->object())) : -1;
    }

    QAccessibleInterface *child(int index) const override
    {
        const QObjectList list = windows();
        return index >= 0 && index < list.size()
                   ? QAccessible::queryAccessibleInterface(list.at(index))
                   : nullptr;
    }

private:
    // As Qt lists the application's windows, less those drawn elsewhere.
    static QObjectList windows()
    {
        QObjectList list;
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow *window : windows) {
            if (window->type() == Qt::Popup || window->type() == Qt::Desktop)
                continue;
            if (auto *scene = qobject_cast<QQuickWindow *>(window);
                scene && QQuickRenderControl::renderWindowFor(scene))
                continue;
            if (QAccessibleInterface *root = window->accessibleRoot(); root && root->object())
                list.append(root->object());
        }
        return list;
    }
};

QAccessibleInterface *applicationInterface(const QString &, QObject *object)
{
    if (object && object == QCoreApplication::instance())
        return new ApplicationOfShownWindows;
    return nullptr;
}

void describeControls(MainWindow &w)
{
    auto *follower = new HintFollower(&w);
    const auto say = [&](const char *formName, const QString &name,
                         const QString &description = QString()) {
        follower->follow(byName<QWidget>(w, formName), Spoken{name, description, false});
    };
    // A check box says its own text.
    const auto box = [&](const char *formName) {
        auto *check = byName<QCheckBox>(w, formName);
        follower->follow(check, Spoken{check->text(), QString(), false});
    };
    // A glyph button is named by its hint; one without a hint by `fallback`.
    const auto glyph = [&](const char *formName, const QString &fallback = QString()) {
        auto *button = byName<QPushButton>(w, formName);
        const QString hint = button->toolTip();
        follower->follow(button, Spoken{hint.isEmpty() ? fallback : hint, QString(), true});
    };
    box(form::kNoRetryCheck);
    box(form::kNoRecalculationCheck);
    box(form::kNoMapCheck);
    say(form::kDelayEdit, QStringLiteral("Délai (mS)"),
        QStringLiteral("Attente après chaque requête, en millisecondes"));
    say(form::kRetryCountEdit, QStringLiteral("Retry"),
        QStringLiteral("Nombre de nouvelles tentatives"));
    say(form::kRetryMark, QStringLiteral("Nouvelle tentative"),
        QStringLiteral("Le dernier résultat sera redemandé"));
    glyph(form::kLoadButton);
    glyph(form::kSaveTextButton);
    say(form::kStoppingLabel, byName<QLabel>(w, form::kStoppingLabel)->text());
    glyph(form::kStartButton);
    glyph(form::kStopButton);
    glyph(form::kSaveGpxButton);
    glyph(form::kServiceButton);
    say(form::kRowCountEdit, QStringLiteral("Nbre Poi"),
        QStringLiteral("Nombre de POI de la liste"));
    say(form::kRequestedEdit, QStringLiteral("Demandé"),
        QStringLiteral("Nombre de coordonnées demandées"));
    say(form::kExtractedEdit, QStringLiteral("Extrait"),
        QStringLiteral("Nombre de coordonnées extraites"));
    say(form::kProgressBar, QStringLiteral("Progression"),
        QStringLiteral("Avancement de l'importation des coordonnées"));
    say(form::kTable, QStringLiteral("Liste des POI"));
    box(form::kToCheckOnlyCheck);
    // The classes' button shows its name; its hint says what it chooses.
    say(form::kClassesButton, QStringLiteral("Classes"));
    // Relancer shows its name; its hint says which rows it runs again.
    say(form::kRerunButton, QStringLiteral("Relancer"));
    // The summary is read out by its text, which changes with the table.
    byName<QLabel>(w, form::kSummaryLabel)
        ->setAccessibleDescription(QStringLiteral("Précision des coordonnées de la liste"));
    say(form::kPageSourceMemo, QStringLiteral("Source de la page"));
    say(form::kBrowser, QStringLiteral("Navigateur du géocodage"));
    glyph(form::kClearButton, QStringLiteral("Vider la liste des POI"));
    say(form::kPageSourceButton, QStringLiteral("Lire la source de la page"));
    say(form::kExtractButton, QStringLiteral("Extraire les coordonnées"));
}

// Each caption label names the box below it: screen readers report the
// relation, and the box's name matches what the eye reads.
void tieLabels(MainWindow &w)
{
    const std::pair<const char *, const char *> captions[]{
        {form::kDelayLabel, form::kDelayEdit},
        {form::kRetryCountLabel, form::kRetryCountEdit},
        {form::kRowCountLabel, form::kRowCountEdit},
        {form::kRequestedLabel, form::kRequestedEdit},
        {form::kExtractedLabel, form::kExtractedEdit},
    };
    for (const auto &[label, box] : captions)
        byName<QLabel>(w, label)->setBuddy(byName<QWidget>(w, box));
}

// The keyboard visits the controls as the eye reads them: the check boxes
// from top to bottom, the top row from left to right (Start and Stop share a
// place, so whichever shows is next), then the work table and the row under
// it. Controls that the window keeps hidden come last.
void orderForKeyboard(MainWindow &w)
{
    const char *const order[]{
        form::kNoRetryCheck,     form::kNoRecalculationCheck, form::kNoMapCheck,
        form::kDelayEdit,        form::kRetryCountEdit,       form::kLoadButton,
        form::kSaveTextButton,   form::kStartButton,          form::kStopButton,
        form::kSaveGpxButton,    form::kServiceButton,        form::kRowCountEdit,
        form::kRequestedEdit,    form::kExtractedEdit,        form::kTable,
        form::kToCheckOnlyCheck, form::kClassesButton,        form::kRerunButton,
        form::kListMapButton,    form::kPageSourceMemo,       form::kClearButton,
        form::kPageSourceButton, form::kExtractButton,
    };
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(byName<QWidget>(w, order[i - 1]), byName<QWidget>(w, order[i]));
}

} // namespace

void describeForAssistiveTechnology(MainWindow &window)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(mainWindowInterface);
        QAccessible::installFactory(applicationInterface);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    describeControls(window);
    tieLabels(window);
    orderForKeyboard(window);
}

} // namespace gc
