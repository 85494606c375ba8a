#include "app/framework.h"

#include "app/form_names.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace gc {

namespace {

// The window a box belongs to: the dialog or window the user works in, else
// the main window.
QWidget *boxOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && window->objectName() == QLatin1String(form::kWindow))
            return window;
    }
    return nullptr;
}

// Every box of the program: modal, in front of the window that raised it
// and of the maps (the preview stays on top), with the keyboard in it, and
// centred on the screen.
class Box : public QMessageBox {
public:
    Box(Icon icon, const QString &title, const QString &text)
        : QMessageBox(icon, title, text, NoButton, boxOwner())
    {
        // Setting a box's modality sets its window flags again.
        setWindowModality(Qt::ApplicationModal);
        standInFrontOfTheMaps(this);
        setTextFormat(Qt::PlainText);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event); // sizes the box to its text
        const QScreen *screen =
            parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        activateWindow();
        raise();
    }
};

// Holds a box while it is open: its owner may take it along if it goes
// first.
class OpenBox {
public:
    OpenBox(QMessageBox::Icon icon, const QString &title, const QString &text)
        : m_box(new Box(icon, title, text))
    {
    }
    ~OpenBox() { delete m_box.data(); }
    OpenBox(const OpenBox &) = delete;
    OpenBox &operator=(const OpenBox &) = delete;

    Box *operator->() const { return m_box.data(); }
    // Shows the box until it is answered; false when it went with its owner.
    bool exec()
    {
        m_box->exec();
        return !m_box.isNull();
    }

private:
    QPointer<Box> m_box;
};

QString titleFor(DialogKind kind)
{
    return kind == DialogKind::Warning ? QStringLiteral("Avertissement")
                                       : QStringLiteral("Information");
}

} // namespace

DialogResult MessageDlg(const QString &text, DialogKind kind, DialogButtons buttons)
{
    OpenBox box(kind == DialogKind::Warning ? QMessageBox::Warning : QMessageBox::Information,
                titleFor(kind), text);
    QPushButton *ok = nullptr;
    QPushButton *yes = nullptr;
    QPushButton *no = nullptr;
    QPushButton *cancel = nullptr;
    if (buttons & ButtonYes)
        yes = box->addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    if (buttons & ButtonNo)
        no = box->addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
    if (buttons & ButtonOk)
        ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    if (buttons & ButtonCancel)
        cancel = box->addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    box->setDefaultButton(ok ? ok : yes);
    if (cancel)
        box->setEscapeButton(cancel);
    if (!box.exec())
        return DialogResult::Cancel;
    const QAbstractButton *clicked = box->clickedButton();
    if (clicked && clicked == ok)
        return DialogResult::Ok;
    if (clicked && clicked == yes)
        return DialogResult::Yes;
    if (clicked && clicked == no)
        return DialogResult::No;
    if (!cancel && !clicked)
        return ok ? DialogResult::Ok : DialogResult::Cancel;
    return DialogResult::Cancel;
}

void ShowMessage(const QString &text)
{
    OpenBox box(QMessageBox::NoIcon, QString::fromLatin1(kApplicationTitle), text);
    box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

void standInFrontOfTheMaps(QWidget *window)
{
    window->setWindowFlag(Qt::WindowStaysOnTopHint);
}

void Abort()
{
    throw SilentAbort{};
}

void ShowException(const QString &message)
{
    OpenBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle), message);
    box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

void runHandler(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowException(QString());
    }
}

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool result = false;
    runHandler([&] { result = QApplication::notify(receiver, event); });
    return result;
}

} // namespace gc
