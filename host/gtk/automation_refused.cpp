#include "automation.h"

namespace korvane::host::gtk {

bool automation_enabled() noexcept { return false; }

void allow_automation(WebKitWebContext*, WebKitWebView*) {}

std::optional<SaveAnswer> scripted_save_answer(GtkFileChooserNative*, std::string_view) {
  return std::nullopt;
}

bool kept_save_failure_for_test(std::string_view) { return false; }

}  // namespace korvane::host::gtk
