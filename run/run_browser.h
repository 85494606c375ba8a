#pragma once

#include <QString>

namespace gc {

// The embedded browser as a geocoding run drives it.
class RunBrowser {
public:
    virtual ~RunBrowser() = default;

    // Starts loading `address` and returns at once.
    virtual void navigate(const QString &address) = 0;
    // The address the page shows now, including what its own scripts wrote
    // into it (the service writes its answer there).
    virtual QString location() const = 0;
    // True once the last navigation asked for has loaded without error.
    virtual bool hasLoaded() const = 0;
};

} // namespace gc
