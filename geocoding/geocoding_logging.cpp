/*
 * Defines the geocoding log category, which drops messages below warning by default.
 */
#include "geocoding/geocoding_logging.h"

Q_LOGGING_CATEGORY(lcGeocoding, "gc.geocoding", QtWarningMsg)
