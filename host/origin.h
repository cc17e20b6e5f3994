#pragma once
// The host's own origin: the only place whose pages may be shown and may call the host.
#include <string>
#include <string_view>

namespace korvane::host {

inline constexpr std::string_view OWN_SCHEME = "korvane";
inline constexpr std::string_view OWN_HOST = "localhost";
inline constexpr std::string_view OWN_ORIGIN = "korvane://localhost";

// True when `uri` belongs to the host's own origin: scheme and host compared without
// regard to letter case, no user information, no port.
bool is_own_origin(std::string_view uri);

// The address of a page file on the host's own origin, e.g. "index.html".
std::string own_origin_url(std::string_view content);

}  // namespace korvane::host
