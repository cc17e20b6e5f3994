#pragma once
// How a window of the host looks and behaves. Sizes are logical pixels.
#include <optional>
#include <string_view>

namespace korvane::host {

struct LogicalSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

enum class Theme { FollowSystem, Light, Dark };

struct WindowSettings {
  std::string_view label;
  std::string_view content;  // page loaded from the host's own origin
  std::string_view title;
  LogicalSize inner_size;
  LogicalSize min_inner_size;
  std::optional<LogicalSize> max_inner_size;  // none: unlimited
  bool centered = false;                      // false: the window system places it
  bool keep_inside_work_area = false;
  bool create_at_start = true;
  bool visible = true;
  bool focused = true;
  bool focusable = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool shadow = true;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool on_all_workspaces = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool private_browsing = false;
  bool zoom_hotkeys = false;
  bool browser_extensions = false;
  bool javascript = true;
  bool https_scheme = false;
  Theme theme = Theme::FollowSystem;
};

}  // namespace korvane::host
