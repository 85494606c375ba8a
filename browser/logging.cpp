#include "browser/logging.h"

// Defines the logging categories; gc.browser starts at warnings, so its debug lines stay silent by
// default.
Q_LOGGING_CATEGORY(lcBrowser, "gc.browser", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPage, "gc.page")
