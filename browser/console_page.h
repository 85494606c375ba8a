#pragma once

#include <QLoggingCategory>
#include <QWebEnginePage>

namespace gc {

// A page of the default profile whose console goes to one of the program's
// logging categories, so that a failing script shows in the program's and
// the tests' output: "source:line: message", errors marked "error:". A long
// line is cut (see loggedLine), so that a page cannot flood the log.
class ConsolePage : public QWebEnginePage {
public:
    using Category = const QLoggingCategory &(*)();

    ConsolePage(Category category, QObject *parent);

    // A console line is logged with at most this many characters of its
    // message, and of its source.
    static constexpr qsizetype kLongestMessage = 4096;
    static constexpr qsizetype kLongestSource = 512;
    // "source:line: message", each part cut to its limit, never within a
    // character, and marked " [… N more characters]" where it was cut.
    static QString loggedLine(const QString &source, int line, const QString &message);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int line, const QString &source) override;

private:
    Category m_category;
};

} // namespace gc
