#include "app/framework.h"

#include <QMessageBox>
#include <QPushButton>

namespace gc {

namespace {

QString titleFor(DialogKind kind)
{
    return kind == DialogKind::Warning ? QStringLiteral("Avertissement")
                                       : QStringLiteral("Information");
}

} // namespace

DialogResult MessageDlg(const QString &text, DialogKind kind, DialogButtons buttons)
{
    QMessageBox box(kind == DialogKind::Warning ? QMessageBox::Warning : QMessageBox::Information,
                    titleFor(kind), text);
    box.setTextFormat(Qt::PlainText);
    QPushButton *ok = nullptr;
    QPushButton *yes = nullptr;
    QPushButton *no = nullptr;
    QPushButton *cancel = nullptr;
    if (buttons & ButtonYes)
        yes = box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    if (buttons & ButtonNo)
        no = box.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
    if (buttons & ButtonOk)
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    if (buttons & ButtonCancel)
        cancel = box.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    box.setDefaultButton(ok ? ok : yes);
    if (cancel)
        box.setEscapeButton(cancel);
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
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
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kApplicationTitle), text);
    box.setTextFormat(Qt::PlainText);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

void Abort()
{
    throw SilentAbort{};
}

void WaitForMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void ShowException(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle), message);
    box.setTextFormat(Qt::PlainText);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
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
