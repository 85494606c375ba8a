/*
 * Defines the lcPreview category, whose default threshold drops debug and info messages.
 */
#include "preview/preview_logging.h"

Q_LOGGING_CATEGORY(lcPreview, "gc.preview", QtWarningMsg)
