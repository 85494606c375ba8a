/*
 * Defines the gc.run logging category, which lets through warnings and above by default.
 */
#include "run/run_logging.h"

Q_LOGGING_CATEGORY(lcRun, "gc.run", QtWarningMsg)
