#pragma once
// WebDriver automation of the host's web view. Only the test build links the file that
// allows it (automation_allowed.cpp); the product links automation_refused.cpp.
#include <webkit2/webkit2.h>

namespace korvane::host::gtk {

// Whether web views are created as controlled by automation.
bool automation_enabled() noexcept;

// Lets a WebDriver session drive `view`, the window's one web view. Both must outlive the context.
void allow_automation(WebKitWebContext* context, WebKitWebView* view);

}  // namespace korvane::host::gtk
