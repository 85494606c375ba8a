/*
 * Defines the "gc.browser" logging category, silent below warnings unless logging rules say
 * otherwise.
 */
#include "browser/browser_logging.h"

Q_LOGGING_CATEGORY(lcBrowser, "gc.browser", QtWarningMsg)
