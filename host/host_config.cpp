/*
 * Fills a HostConfig from literals; whatever is not set here, such as the content security policy,
 * keeps its default.
 */
#include "host_config.h"

namespace korvane::host {
namespace {

WindowSettings main_window() {
  WindowSettings window;
  window.label = "main";
  window.content = "index.html";
  window.title = "Korvane DB";
  window.inner_size = {1280, 800};
  window.min_inner_size = {960, 600};
  return window;
}

}  // namespace

HostConfig build_host_config() {
  HostConfig config;
  config.product_name = "korvane-ui";
  config.version = "1.2.1";
  config.identifier = "com.korvane.ui";
  config.description = "Korvane DB \u2013 Desktop workbench for Weaviate vector database";
  config.windows = {main_window()};
  // The pixel span has a fixed extent of 32 * 32 * 4 = 4096 bytes, so both sizes must match it.
  config.window_icon = {32, 32, window_icon_rgba()};
  // The "main" below has to equal the label set in main_window().
  config.permission_grant = {
      "default",
      {"main"},
      true,
      {"app:default", "event:default", "window:default", "webview:default", "path:default",
       "image:default", "menu:default", "tray:default", "resources:default"},
  };
  return config;
}

}  // namespace korvane::host
