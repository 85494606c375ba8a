#include "geocoding/geocode_query.h"

#include "geocoding/postcode.h"

namespace gc {

QString GeocodeQuery::key() const
{
    // Blanks and letter case do not change the question.
    const auto part = [](const QString &text) { return text.simplified().toCaseFolded(); };
    return part(number) + u'\x1f' + part(street) + u'\x1f' + part(city) + u'\x1f' +
           part(normalPostcode(postcode));
}

bool GeocodeQuery::isEmpty() const
{
    return street.trimmed().isEmpty() && number.trimmed().isEmpty() && city.trimmed().isEmpty() &&
           postcode.trimmed().isEmpty();
}

} // namespace gc
