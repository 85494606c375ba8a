/*
 * Defines the file code's logging category, which by default shows warnings and above.
 */
#include "files/files_logging.h"

Q_LOGGING_CATEGORY(lcFiles, "gc.files", QtWarningMsg)
