#pragma once

#include <QStringList>

namespace gc {

// The geocoding service as a run steers it besides the browser: it keeps
// the online answers while a run is under way, and resolves the rows ahead
// of the one shown, so that each row's own page finds its answer waiting.
class RunLookAhead {
public:
    virtual ~RunLookAhead() = default;

    // A run begins (true) or ends (false); a run started inside another
    // one counts too. Answers are kept from the first begin to the last end.
    virtual void runUnderWay(bool underWay) = 0;
    // The request addresses of the rows the run reaches next, nearest
    // first: the service may ask for them now, within its pace. Each call
    // replaces the list before; an empty list asks for nothing more.
    virtual void resolveAhead(const QStringList &requestAddresses) = 0;
};

} // namespace gc
