#include "automation.h"

namespace korvane::host::gtk {
namespace {

WebKitWebView* existing_view(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "korvane-ui");
  webkit_application_info_set_version(info, 1, 2, 1);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // The session drives the window's own web view instead of opening another one.
  g_signal_connect(session, "create-web-view", G_CALLBACK(existing_view), view);
}

// WebDriver closes the window by asking the view to close; the program ends with it.
void close_window(WebKitWebView* view, gpointer) {
  gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(view)));
}

}  // namespace

bool automation_enabled() noexcept { return true; }

void allow_automation(WebKitWebContext* context, WebKitWebView* view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
  g_signal_connect(view, "close", G_CALLBACK(close_window), nullptr);
}

}  // namespace korvane::host::gtk
