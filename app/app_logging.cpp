/*
 * Defines the single lcApp category object shared by the code that includes the header.
 */
#include "app/app_logging.h"

Q_LOGGING_CATEGORY(lcApp, "gc.app", QtWarningMsg)
