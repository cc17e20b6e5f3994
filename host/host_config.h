#pragma once
// The host's built-in configuration, fixed at build time and built once at start.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "window_settings.h"

namespace korvane::host {

struct WindowIcon {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgba;  // width * height pixels, 8 bits per channel
};

// What pages in the matching windows may call besides the host's own command.
struct HostCapability {
  std::string_view identifier;
  std::vector<std::string_view> windows;  // window labels the grant applies to
  bool own_origin_only = true;            // pages from any other origin get nothing
  std::vector<std::string_view> permissions;
};

struct HostConfig {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::string_view description;
  std::vector<std::string_view> authors;
  std::vector<WindowSettings> windows;
  WindowIcon window_icon;
  HostCapability permission_grant;
  std::optional<std::string_view> content_security_policy;  // none: pages are served unchanged
};

HostConfig build_host_config();

// The program icon's 32-pixel image, rendered from the brand logo at build time.
std::span<const std::uint8_t, 32 * 32 * 4> window_icon_rgba() noexcept;

}  // namespace korvane::host
