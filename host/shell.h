#pragma once
// The desktop web-view shell: the only part of the host that knows the window system and
// the web engine. One backend per platform implements it (gtk/ for GTK 3 + WebKitGTK).
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "call_reply.h"
#include "host_config.h"
#include "resolve_asset.h"
#include "window_settings.h"

namespace korvane::host {

// A start-up failure of the shell (no display, no web view); ends the process with 101.
class ShellError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Answers one request to the host's own origin; gets the URL's path with query and fragment.
using SchemeHandler = std::function<AssetResponse(std::string_view url_path)>;
// Gets a call of the page; the shell passes on only calls of the top-level document of the
// host's own origin, made through the bridge script.
using CallHandler = std::function<void(std::string_view command, std::string args_json,
                                       std::unique_ptr<CallReply>)>;

class Shell {
 public:
  virtual ~Shell() = default;
  // Requests to the host's own origin; called on the main thread.
  virtual void serve_own_origin(SchemeHandler handler) = 0;
  // Runs `source` before any page script, in the top frame of pages of the own origin only.
  virtual void add_start_script(std::string source) = 0;
  // Like add_start_script, but in the bridge's own script world, the only one that can post
  // to the host's message handler; the page's scripts cannot reach into it.
  virtual void add_bridge_script(std::string source) = 0;
  virtual void on_call(CallHandler handler) = 0;
  // Asks the user where a file proposed as `name` goes, over the window whose page made the call
  // being handled; `answered` gets the chosen path, or nothing for Cancel. Main thread only.
  virtual void choose_save_path(std::string_view name,
                                std::function<void(std::optional<std::string>)> answered) = 0;
  // Opens a window showing `settings.content` from the own origin; throws ShellError.
  virtual void open_window(const WindowSettings& settings, const WindowIcon& icon) = 0;
  // Runs the event loop until the last window has closed.
  virtual void run() = 0;
};

}  // namespace korvane::host
