/*
 * Defines the batch's logging category; by default it lets warnings through but not debug lines.
 */
#include "batch/batch_logging.h"

Q_LOGGING_CATEGORY(lcBatch, "gc.batch", QtWarningMsg)
