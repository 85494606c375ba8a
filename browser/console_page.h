#pragma once

#include <QLoggingCategory>
#include <QWebEnginePage>

namespace gc {

// A page of the default profile whose console goes to one of the program's
// logging categories, so that a failing script shows in the program's and
// the tests' output: "source:line: message", errors marked "error:".
class ConsolePage : public QWebEnginePage {
public:
    using Category = const QLoggingCategory &(*)();

    ConsolePage(Category category, QObject *parent);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int line, const QString &source) override;

private:
    Category m_category;
};

} // namespace gc
