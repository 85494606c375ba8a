#pragma once

#include "preview/map_candidates.h"

#include <QDialog>

class QListWidget;

namespace gc {

// "Autres résultats – ligne N": the places the service proposed for a row,
// one a line with its number, label, score, class and distance from the
// row's point (the one taken says "retenu"). The arrows and Enter, or the
// keys 1 to 5, choose one; Échap closes without a choice.
class CandidatesDialog : public QDialog {
    Q_OBJECT
public:
    CandidatesDialog(int row, const QList<preview::MapCandidate> &candidates,
                     QWidget *parent = nullptr);

    // The number of the candidate chosen (from 1); 0 for none.
    int chosenNumber() const { return m_chosen; }

    // The line of a candidate: "2. 12 Rue de la Paix 75002 Paris – score
    // 0,91 – rue – à 1,2 km".
    static QString lineOf(const preview::MapCandidate &candidate);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Chooses the candidate of `number`, when there is one.
    void choose(int number);

    QList<preview::MapCandidate> m_candidates;
    QListWidget *m_list;
    int m_chosen = 0;
};

} // namespace gc
