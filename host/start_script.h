#pragma once
// The scripts the host runs in the top frame of its own pages before any of theirs.
//
// The message handler lives in a script world of the host's own, so only scripts of that
// world can post to it, and the engine puts such scripts nowhere but the top frame of own
// pages: no frame, sandboxed or not, can reach the handler. The page's world gets the bridge
// object `__KORVANE_HOST__`, whose invoke(command, args) hands the call to the relay script
// of the bridge world through events on the shared document, carrying JSON text.
#include <string>
#include <string_view>

namespace korvane::host {

inline constexpr std::string_view MESSAGE_HANDLER = "korvane";
inline constexpr std::string_view BRIDGE_WORLD = "korvane-bridge";

// Runs in the page's world: places `__KORVANE_HOST__`.
std::string bridge_start_script();

// Runs in BRIDGE_WORLD: posts each call to the message handler and returns its answer.
std::string bridge_relay_script();

}  // namespace korvane::host
