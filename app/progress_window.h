#pragma once

#include <QDialog>

#include <functional>

class QEventLoop;
class QLabel;
class QProgressBar;
class QPushButton;

namespace gc {

// A window that shows how far a long piece of work has gone: what is being
// done, a bar, figures, and "Annuler". Closing the window, Échap and
// "Annuler" all ask the work to stop; the window goes once it has ended.
class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    // The object names of the window and its parts, which tests and
    // automation use.
    struct Names {
        const char *window;
        const char *stage;
        const char *bar;
        const char *figures;
        const char *cancel;
    };

protected:
    ProgressWindow(const Names &names, const QString &title, const QString &barName,
                   const QString &firstStage, QWidget *parent);

    // Shows the window, calls `start`, and turns the event loop until
    // workEnded() is called; the window is hidden then.
    void runShown(const std::function<void()> &start);
    void workEnded();
    // Asks the work to stop; workEnded() follows once it has.
    virtual void cancelWork() = 0;

    // Shown unless the work is being cancelled.
    void showStage(const QString &stage);
    void showFraction(double fraction);
    void showFigures(const QString &figures);

    void reject() override;

private:
    QLabel *m_stage;
    QProgressBar *m_bar;
    QLabel *m_figures;
    QPushButton *m_cancel;
    QEventLoop *m_loop = nullptr;
    bool m_ended = false;
};

// "environ 3 min 20 s restantes"; empty for a time unknown (-1).
QString timeLeftText(int seconds);

} // namespace gc
