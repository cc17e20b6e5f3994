#pragma once
// The script the host runs in its own pages before any of theirs: it places the bridge
// object `__KORVANE_HOST__` whose invoke(command, args) posts to the host's message handler.
#include <string>
#include <string_view>

namespace korvane::host {

inline constexpr std::string_view MESSAGE_HANDLER = "korvane";

std::string bridge_start_script();

}  // namespace korvane::host
