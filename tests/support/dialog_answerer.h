#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

// Answers the modal boxes that a handler opens while the test waits for it:
// each box's title and text are recorded, then the button whose text is
// given is clicked; a box with no answer left gets its default button, or
// is rejected when it has none.
class DialogAnswerer : public QObject {
public:
    struct Seen {
        QString title;
        QString text;
        QStringList buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };

    explicit DialogAnswerer(QStringList answers = {}, QObject *parent = nullptr)
        : QObject(parent)
        , m_answers(std::move(answers))
    {
        connect(&m_poll, &QTimer::timeout, this, &DialogAnswerer::poll);
        m_poll.start(10);
    }

    // Runs while a box is open, before it is answered (e.g. to click Stop).
    std::function<void(const Seen &)> onBox;
    // Runs when some other modal dialog (a file dialog) is open.
    std::function<void(QWidget *)> onOtherDialog;

    QList<Seen> seen;

    void addAnswer(const QString &button) { m_answers << button; }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_handled)
            return;
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            if (onOtherDialog) {
                m_handled = modal;
                onOtherDialog(modal);
            }
            return;
        }
        m_handled = box;
        Seen s{box->windowTitle(), box->text(), {}, box->icon()};
        for (QAbstractButton *b : box->buttons())
            s.buttons << b->text();
        seen << s;
        if (onBox)
            onBox(s);
        const QString answer = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        QPointer<QMessageBox> guard(box);
        QTimer::singleShot(0, box, [guard, answer] {
            if (!guard)
                return;
            for (QAbstractButton *b : guard->buttons()) {
                if (!answer.isEmpty() && b->text() == answer) {
                    b->click();
                    return;
                }
            }
            if (answer.isEmpty() && guard->defaultButton()) {
                guard->defaultButton()->click();
                return;
            }
            guard->reject();
        });
    }

    QStringList m_answers;
    QTimer m_poll;
    QPointer<QWidget> m_handled;
};

// Checks that `box` was a warning asking `question` with the buttons
// `expected`, in any order.
inline void compareWarningBox(const DialogAnswerer::Seen &box, const QString &question,
                              QStringList expected)
{
    QCOMPARE(box.title, QStringLiteral("Avertissement"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.text, question);
    QStringList buttons = box.buttons;
    buttons.sort();
    expected.sort();
    QCOMPARE(buttons, expected);
}

// Checks that `box` was the unsaved-work question `question`: a warning
// with OK and Annuler.
inline void compareUnsavedWorkBox(const DialogAnswerer::Seen &box, const QString &question)
{
    compareWarningBox(box, question, {"Annuler", "OK"});
}
