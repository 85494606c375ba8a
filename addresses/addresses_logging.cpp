/*
 * Defines the address code's logging category, with messages below warning off by default.
 */
#include "addresses/addresses_logging.h"

Q_LOGGING_CATEGORY(lcAddresses, "gc.addresses", QtWarningMsg)
