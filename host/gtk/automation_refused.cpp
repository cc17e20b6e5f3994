#include "automation.h"

namespace korvane::host::gtk {

bool automation_enabled() noexcept { return false; }

void allow_automation(WebKitWebContext*, WebKitWebView*) {}

}  // namespace korvane::host::gtk
