// Benchmark build of the host (korvane-ui-probe): the product with no automation, plus a probe
// that prints "rendered" on stdout once the page has painted with WorkbenchApp in #root (the
// engine's first-contentful-paint; the floor waits for the same event).
#include <cstdio>

#include "automation.h"

namespace korvane::host::gtk {
namespace {

constexpr char kAwaitFirstRender[] = R"JS(
  return await new Promise((resolve) => {
    const check = () => document.querySelector("#root > *") &&
        performance.getEntriesByName("first-contentful-paint").length
      ? resolve(true)
      : setTimeout(check, 5);
    check();
  });
)JS";

void on_rendered(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) {
    std::fprintf(stderr, "probe failed: %s\n", error->message);
    g_error_free(error);
    return;
  }
  std::printf("rendered\n");
  std::fflush(stdout);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_call_async_javascript_function(view, kAwaitFirstRender, -1, nullptr, nullptr,
                                                 nullptr, nullptr, on_rendered, nullptr);
}

}  // namespace

bool automation_enabled() noexcept { return false; }

void allow_automation(WebKitWebContext*, WebKitWebView* view) {
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

std::optional<SaveAnswer> scripted_save_answer(GtkFileChooserNative*, std::string_view) {
  return std::nullopt;
}

bool kept_save_failure_for_test(std::string_view) { return false; }

}  // namespace korvane::host::gtk
