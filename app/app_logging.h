#pragma once

#include <QLoggingCategory>

// The main window's category, "gc.app": warnings and above by default.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
