// korvane-ui: opens the workbench window, serves it the page's files from inside the
// executable and answers its command calls. Takes no arguments and reads no settings.
#include <exception>
#include <iostream>
#include <optional>

#include "commands.h"
#include "embedded_assets.h"
#include "export_files.h"
#include "gtk/gtk_shell.h"
#include "host_config.h"
#include "resolve_asset.h"
#include "start_script.h"
#include "startup_thread.h"

namespace {

// Exit code for both kinds of failure: a start-up that never reached the shell, and an exception
// out of the shell's set-up or its event loop.
constexpr int kStartFailed = 101;

struct BuiltIns {
  korvane::host::HostConfig config;
  korvane::assets::AssetSet assets;
};

}  // namespace

int main() {
  using namespace korvane::host;
  // Declared outside both try blocks so that it outlives the shell, whose asset handler keeps a
  // reference into it; optional because the startup thread fills it.
  std::optional<BuiltIns> built;
  try {
    run_on_startup_thread([&built] {
      built.emplace(BuiltIns{build_host_config(), korvane::assets::embedded_asset_set()});
    });
  } catch (const StartupThreadError& e) {
    // This handler must stand before the next one, since StartupThreadError is itself a
    // std::exception.
    std::cerr << e.what() << '\n';
    return kStartFailed;
  } catch (const std::exception& e) {
    std::cerr << "creating the built-in configuration failed: " << e.what() << '\n';
    return kStartFailed;
  }

  try {
    std::unique_ptr<Shell> shell =
        gtk::create_gtk_shell(built->config.identifier, built->config.product_name);
    ExportFiles export_files;
    Shell& window_system = *shell;
    const CommandDispatch commands = make_command_dispatch(export_file_commands(
        export_files, [&window_system](std::string name, auto answered) {
          window_system.choose_save_path(name, std::move(answered));
        }));
    const korvane::assets::AssetSet& assets = built->assets;
    // Handlers and scripts are registered before any window opens, so the first page load already
    // finds them.
    shell->serve_own_origin(
        [&assets](std::string_view path) { return resolve_asset(path, assets); });
    shell->add_start_script(bridge_start_script());
    shell->add_bridge_script(bridge_relay_script());
    shell->on_call([&commands](std::string_view name, std::string args, auto reply) {
      commands.dispatch(name, std::move(args), std::move(reply));
    });
    for (const WindowSettings& window : built->config.windows) {
      if (window.create_at_start) shell->open_window(window, built->config.window_icon);
    }
    // Blocks until the last window has closed, which keeps the locals captured by reference above
    // alive while calls come in.
    shell->run();
  } catch (const std::exception& e) {
    std::cerr << "running the application failed: " << e.what() << '\n';
    return kStartFailed;
  }
  return 0;
}
