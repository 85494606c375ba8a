/*
 * Defines the service's logging category, which shows warnings and worse by default.
 */
#include "service/service_logging.h"

Q_LOGGING_CATEGORY(lcService, "gc.service", QtWarningMsg)
