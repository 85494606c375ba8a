#pragma once

// The program's own URL scheme, the hosts it serves and the addresses built
// from them, defined once. Plain constants with no Qt type in them, so that
// every library may include this header without linking the web engine.

#include <cstddef>

namespace gc {

namespace detail {

template <std::size_t N> struct JoinedText {
    char text[N];
};

// The texts one after another, as one NUL-terminated character array,
// computed at compile time.
template <std::size_t... N>
constexpr JoinedText<(N + ...) - sizeof...(N) + 1> joined(const char (&...parts)[N])
{
    JoinedText<(N + ...) - sizeof...(N) + 1> whole{};
    std::size_t at = 0;
    const auto append = [&](const char *part, std::size_t size) {
        for (std::size_t i = 0; i + 1 < size; ++i)
            whole.text[at++] = part[i];
    };
    (append(parts, N), ...);
    return whole;
}

inline constexpr char kSchemeSeparator[] = "://";

} // namespace detail

// The custom URL scheme under which the program serves its own pages (the
// geocoding page, the maps layer) inside the process, without any socket.
inline constexpr char kSchemeName[] = "geocollecteur";

// The host that serves the geocoding page and its lookups.
inline constexpr char kGeocoderHost[] = "geocodeur";

// The host that serves the maps API to the map page.
inline constexpr char kMapsHost[] = "cartes";

namespace detail {
inline constexpr auto kServiceBase = joined(kSchemeName, kSchemeSeparator, kGeocoderHost, "/");
inline constexpr auto kMapsApiBase = joined(kSchemeName, kSchemeSeparator, kMapsHost);
} // namespace detail

// The address of the geocoding service's map page: "geocollecteur://geocodeur/".
inline constexpr auto &kServiceBaseAddress = detail::kServiceBase.text;

// Where the map page loads the maps API from: a scheme and a host, no
// closing "/" ("geocollecteur://cartes").
inline constexpr auto &kMapsApiBaseAddress = detail::kMapsApiBase.text;

} // namespace gc
