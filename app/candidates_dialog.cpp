/*
 * Shows the proposed places as rows of a list and records the number of the one picked. A row
 * carries its candidate's number in Qt::UserRole, and double click, keys and the "Choisir" button
 * end in choose(), which alone sets m_chosen and accepts the dialog. Closing it another way leaves
 * the number at 0. Key presses on the list go through eventFilter() first, so digits and Enter are
 * handled before the list or the dialog sees them.
 */
#include "app/candidates_dialog.h"

#include "app/framework.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace gc {

namespace {

constexpr char16_t kKeysHint[] =
    u"Flèches et Entrée, ou les touches 1 à 5 : choisir. Échap : fermer sans choisir.";

// What follows the label: score, class, then "retenu" or the distance.
QStringList detailsOf(const preview::MapCandidate &candidate)
{
    QStringList details;
    if (!candidate.score.isEmpty())
        details << QStringLiteral("score ") + candidate.score;
    if (!candidate.type.isEmpty())
        details << candidate.type;
    if (candidate.taken)
        details << QStringLiteral("retenu");
    else if (!candidate.distance.isEmpty())
        details << candidate.distance;
    return details;
}

} // namespace

// Empty details add no part, so no dash is left hanging: number 2, label "Rue A" and just a score
// of "0,91" give "2. Rue A – score 0,91".
QString CandidatesDialog::lineOf(const preview::MapCandidate &candidate)
{
    return (QStringList{QString::number(candidate.number) + QStringLiteral(". ") +
                        candidate.label} +
            detailsOf(candidate))
        .join(QStringLiteral(" – "));
}

CandidatesDialog::CandidatesDialog(int row, const QList<preview::MapCandidate> &candidates,
                                   QWidget *parent)
    : QDialog(parent)
    , m_candidates(candidates)
    , m_list(new QListWidget(this))
{
    const QString title = QStringLiteral("Autres résultats – ligne %1").arg(row);
    setWindowTitle(title);
    setAccessibleName(title);
    standInFrontOfTheMaps(this);
    setObjectName(QStringLiteral("AutresResultats"));

    auto *hint = new QLabel(QString::fromUtf16(kKeysHint), this);
    hint->setWordWrap(true);
    m_list->setAccessibleName(QStringLiteral("Résultats de la ligne %1").arg(row));
    m_list->setAccessibleDescription(QString::fromUtf16(kKeysHint));
    m_list->setObjectName(QStringLiteral("ListeResultats"));
    int first = -1;
    for (const preview::MapCandidate &candidate : m_candidates) {
        auto *item = new QListWidgetItem(lineOf(candidate), m_list);
        item->setData(Qt::UserRole, candidate.number);
        // Spoken form of the row: "Résultat 2 :" and commas replace the "2." and the dashes of the
        // text on screen.
        item->setData(Qt::AccessibleTextRole,
                      QStringLiteral("Résultat %1 : %2")
                          .arg(candidate.number)
                          .arg((QStringList{candidate.label} + detailsOf(candidate))
                                   .join(QStringLiteral(", "))));
        item->setToolTip(candidate.label);
        // The item joined the end of the list when it was built with m_list as parent, so count()
        // - 1 is its row.
        if (first < 0 && !candidate.taken)
            first = m_list->count() - 1;
    }
    // Starts on the first place not already taken, so that Enter alone picks another one. When all
    // are taken, first is still -1 and row 0 is used.
    m_list->setCurrentRow(qMax(first, 0));
    m_list->installEventFilter(this);
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { choose(item->data(Qt::UserRole).toInt()); });

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *chooseButton =
        buttons->addButton(QStringLiteral("Choisir"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Fermer"), QDialogButtonBox::RejectRole);
    chooseButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // There is no current item when the list is empty; the button then does nothing and the
        // dialog stays open.
        if (const QListWidgetItem *item = m_list->currentItem())
            choose(item->data(Qt::UserRole).toInt());
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    resize(560, 120 + 24 * int(m_candidates.size()));
    m_list->setFocus();
}

// A number that no candidate has, such as key 7 with three places listed, changes nothing and
// leaves the dialog open.
void CandidatesDialog::choose(int number)
{
    for (const preview::MapCandidate &candidate : std::as_const(m_candidates)) {
        if (candidate.number == number) {
            m_chosen = number;
            accept();
            return;
        }
    }
}

bool CandidatesDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift and the keypad's modifier are let through: a French keyboard needs Shift for its
        // digits, and keypad digits carry a modifier of their own.
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && key->key() >= Qt::Key_1 && key->key() <= Qt::Key_9) {
            choose(key->key() - Qt::Key_0);
            // Used up even when no candidate has the number, which keeps the digit out of the
            // list's search by typing.
            return true;
        }
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (const QListWidgetItem *item = m_list->currentItem())
                choose(item->data(Qt::UserRole).toInt());
            // Stops Enter here, so that it neither activates the row a second time nor presses the
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace gc
