#include "browser/console_page.h"

namespace gc {

ConsolePage::ConsolePage(Category category, QObject *parent)
    : QWebEnginePage(parent)
    , m_category(category)
{
}

void ConsolePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                           const QString &message, int line, const QString &source)
{
    const QString text =
        source + QLatin1Char(':') + QString::number(line) + QLatin1String(": ") + message;
    switch (level) {
    case InfoMessageLevel:
        qCInfo(m_category).noquote() << text;
        break;
    case WarningMessageLevel:
        qCWarning(m_category).noquote() << text;
        break;
    case ErrorMessageLevel:
        qCWarning(m_category).noquote() << "error:" << text;
        break;
    }
}

} // namespace gc
