#pragma once

#include "geocoding/geocode_answer.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace gc {

// The geocoding service as a run uses it besides the browser: it resolves
// the rows ahead of the one shown, so that each row's own page finds its
// answer waiting, and it gives the typed answer behind each request the
// page answered, by the request's token.
class RunService {
public:
    virtual ~RunService() = default;

    // A run begins (true) or ends (false); a run started inside another one
    // counts too.
    virtual void runUnderWay(bool underWay) = 0;
    // The request addresses of the rows the run reaches next, nearest
    // first: the service may ask for them now, within its pace. Each call
    // replaces the list before; an empty list asks for nothing more.
    virtual void resolveAhead(const QStringList &requestAddresses) = 0;
    // The answer given to the request of token `token`; none when the
    // service has given none (yet).
    virtual std::optional<GeocodeAnswer> answerFor(const QString &token) const = 0;
    // While the service is still working on the request of token `token`,
    // the longest it may take still, in ms; -1 when it is not working on it.
    virtual int timeLeftFor(const QString &token) const = 0;
};

} // namespace gc
