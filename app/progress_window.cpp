/*
 * Runs a long piece of work behind a dialog: runShown() starts it and turns a nested event loop
 * until workEnded() quits that loop. A cancel request passes through reject() to the derived
 * class's cancelWork(), and the window stays up until the work reports its end. m_ended and m_loop
 * tie these steps together.
 */
#include "app/progress_window.h"

#include "app/framework.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace gc {

QString timeLeftText(int seconds)
{
    if (seconds < 0)
        return QString();
    if (seconds < 60)
        return QStringLiteral("environ %1 s restantes").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("environ %1 min %2 s restantes").arg(seconds / 60).arg(seconds % 60);
    // Minutes come from what is left after whole hours: 3725 s gives 1 h, then 125 / 60 = 2 min.
    return QStringLiteral("environ %1 h %2 min restantes")
        .arg(seconds / 3600)
        .arg(seconds % 3600 / 60);
}

ProgressWindow::ProgressWindow(const Names &names, const QString &title, const QString &barName,
                               const QString &firstStage, QWidget *parent)
    : QDialog(parent)
    , m_stage(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_figures(new QLabel(this))
    , m_cancel(new QPushButton(QStringLiteral("Annuler"), this))
{
    setObjectName(QLatin1String(names.window));
    standInFrontOfTheMaps(this);
    setWindowTitle(title);
    m_stage->setObjectName(QLatin1String(names.stage));
    m_stage->setTextFormat(Qt::PlainText);
    m_stage->setText(firstStage);
    m_bar->setObjectName(QLatin1String(names.bar));
    m_bar->setRange(0, 1000);
    m_bar->setAccessibleName(barName);
    m_figures->setObjectName(QLatin1String(names.figures));
    m_figures->setTextFormat(Qt::PlainText);
    m_figures->setMinimumWidth(420);
    m_cancel->setObjectName(QLatin1String(names.cancel));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    connect(m_cancel, &QPushButton::clicked, this, &ProgressWindow::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_stage);
    layout->addWidget(m_bar);
    layout->addWidget(m_figures);
    layout->addWidget(buttons);
}

void ProgressWindow::runShown(const std::function<void()> &start)
{
    QEventLoop loop;
    m_loop = &loop;
    // open() returns at once, unlike exec(), so the work can be started with the window already
    // up.
    open();
    start();
    // `start` may call workEnded() before the loop runs. quit() has no effect on a loop not yet
    // running, so exec() would then wait for an end already past.
    if (!m_ended)
        loop.exec();
    // The loop is local: a later workEnded() must not reach it through this pointer.
    m_loop = nullptr;
    m_ended = true;
    hide();
}

void ProgressWindow::workEnded()
{
    m_ended = true;
    if (m_loop)
        m_loop->quit();
}

void ProgressWindow::showStage(const QString &stage)
{
    // The disabled button doubles as the "being cancelled" flag, so a late stage cannot replace
    // "Annulation…".
    if (m_cancel->isEnabled())
        m_stage->setText(stage);
}

void ProgressWindow::showFraction(double fraction)
{
    // Out-of-range fractions are clamped: 0.5 gives 500, 1.7 gives 1000.
    m_bar->setValue(int(qBound(0.0, fraction, 1.0) * 1000));
}

void ProgressWindow::showFigures(const QString &figures)
{
    m_figures->setText(figures);
}

void ProgressWindow::reject()
{
    if (m_ended) {
        QDialog::reject();
        return;
    }
    m_cancel->setEnabled(false);
    m_stage->setText(QStringLiteral("Annulation…"));
    cancelWork();
}

} // namespace gc
