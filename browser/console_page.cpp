/*
 * Passes a web page's console messages to the logging category chosen at construction: the engine
 * calls the override, which builds one bounded line with loggedLine() and picks the log level.
 */
#include "browser/console_page.h"

namespace gc {

ConsolePage::ConsolePage(Category category, QObject *parent)
    : QWebEnginePage(parent)
    , m_category(category)
{
}

namespace {

// `text`, or its first `longest` characters and a mark that says how many
// more there were.
QString cutToLog(const QString &text, qsizetype longest)
{
    if (text.size() <= longest)
        return text;
    qsizetype size = longest;
    // A character outside the basic plane takes two UTF-16 units, so a cut between them keeps one
    // unit less. A message of 5000 units then reports 905 more instead of 904.
    if (text.at(size - 1).isHighSurrogate())
        --size; // never half a character
    return text.left(size) + QStringLiteral(" [\u2026 %1 more characters]").arg(text.size() - size);
}

} // namespace

QString ConsolePage::loggedLine(const QString &source, int line, const QString &message)
{
    return cutToLog(source, kLongestSource) + QLatin1Char(':') + QString::number(line) +
           QLatin1String(": ") + cutToLog(message, kLongestMessage);
}

void ConsolePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                           const QString &message, int line, const QString &source)
{
    const QString text = loggedLine(source, line, message);
    switch (level) {
    case InfoMessageLevel:
        qCInfo(m_category).noquote() << text;
        break;
    case WarningMessageLevel:
        qCWarning(m_category).noquote() << text;
        break;
    case ErrorMessageLevel:
        // Logged at the same level as a warning, so the prefix is what sets an error apart.
        qCWarning(m_category).noquote() << "error:" << text;
        break;
    }
}

} // namespace gc
