#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

namespace gc {

// The application's title, used as the caption of plain message boxes.
inline constexpr char kApplicationTitle[] = "Geocollecteur";

enum class DialogKind { Warning, Information };

enum DialogButton { ButtonOk = 0x1, ButtonCancel = 0x2, ButtonYes = 0x4, ButtonNo = 0x8 };
using DialogButtons = int;

// The answer of a message dialog: the button pressed, Cancel for Escape and
// for the box's own close button.
enum class DialogResult { Ok, Cancel, Yes, No };

// A message dialog centred on the screen, with a French title by kind
// ("Avertissement", "Information") and French buttons ("OK", "Annuler",
// "&Oui", "&Non"). Enter answers OK when the box has it, else Yes.
DialogResult MessageDlg(const QString &text, DialogKind kind, DialogButtons buttons);

// A plain message box: the application's title, no icon, one "OK" button.
void ShowMessage(const QString &text);

// The map preview stays on top of every window: a box or a dialog the
// program opens is put in front of it too, or the user would not see it.
// Before the window is first shown.
void standInFrontOfTheMaps(QWidget *window);

// Ends the current handler without any message, however many waits deep it
// is thrown: thrown by Abort(), swallowed where events and signals are
// dispatched. Only for unwinding nested waits; a handler that the user
// cancels simply returns.
struct SilentAbort {};
[[noreturn]] void Abort();

// Shows an error that escaped a handler in an error box; the program goes on.
void ShowException(const QString &message);

// Runs `handler`, swallowing a silent abort and showing any other exception
// in the error box, so that no exception ever unwinds through Qt.
void runHandler(const std::function<void()> &handler);

// The application object: no exception thrown while an event is delivered
// ever reaches Qt's own code.
class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace gc
