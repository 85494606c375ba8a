/*
 * Defines a log category that by default lets through only warnings and worse.
 */
#include "download/download_logging.h"

Q_LOGGING_CATEGORY(lcDownload, "gc.download", QtWarningMsg)
