#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace gc {

// A file open or save dialog as the windows use it: filter, title and
// default extension set once, Execute() shows it and leaves the chosen path
// in FileName. Neither kind asks before overwriting or insists that the
// file exists: the handlers ask their own questions. Choosing a type makes
// its extension the one added to a typed name; a save dialog comes up again
// on the type chosen last. A window's dialogs are its children, found by
// their form names like its controls.
class FileDialog : public QObject {
    Q_OBJECT
public:
    enum class Mode { Open, Save };

    explicit FileDialog(Mode mode, QObject *parent = nullptr)
        : QObject(parent)
        , m_mode(mode)
    {
    }

    QString Filter;     // "Description|*.ext|Other|*.*"
    QString Title;      // empty: the system's default title
    QString DefaultExt; // added to a typed name without extension
    QString FileName;
    int FilterIndex = 0; // which of the filter's types was chosen, from 0

    bool Execute(QWidget *parent);

private:
    Mode m_mode;
};

} // namespace gc
