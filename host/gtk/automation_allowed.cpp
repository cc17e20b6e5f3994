#include <cstdlib>
#include <fstream>
#include <iterator>

#include "automation.h"
#include "gobject_ptr.h"
#include "korvane/text/json_string.h"

namespace korvane::host::gtk {
namespace {

constexpr const char* SAVE_DIALOG_FOLDER = "KORVANE_TEST_SAVE_DIALOG";

std::optional<std::string> save_dialog_folder() {
  const char* folder = std::getenv(SAVE_DIALOG_FOLDER);
  if (folder == nullptr || *folder == '\0') return std::nullopt;
  return std::string(folder);
}

void append_line(const std::string& file, std::string_view line) {
  std::ofstream(file, std::ios::app) << line << '\n';
}

std::string json(std::string_view text) {
  return text::json_string(text, text::BackspaceFormFeed::unicode_escapes);
}

std::string_view or_empty(const char* text) { return text == nullptr ? "" : text; }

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

std::optional<SaveAnswer> scripted_save_answer(GtkFileChooserNative* dialog,
                                               std::string_view folder) {
  const std::optional<std::string> answers = save_dialog_folder();
  if (!answers) return std::nullopt;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  GCharPtr name(gtk_file_chooser_get_current_name(chooser));
  GtkWindow* parent = gtk_native_dialog_get_transient_for(GTK_NATIVE_DIALOG(dialog));
  const bool saves = gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE;
  append_line(
      *answers + "/asked",
      "{\"name\":" + json(or_empty(name.get())) + ",\"folder\":" + json(folder) +
          ",\"save\":" + (saves ? "true" : "false") + ",\"confirmsOverwrite\":" +
          (gtk_file_chooser_get_do_overwrite_confirmation(chooser) ? "true" : "false") +
          ",\"accept\":" + json(or_empty(gtk_file_chooser_native_get_accept_label(dialog))) +
          ",\"modal\":" +
          (gtk_native_dialog_get_modal(GTK_NATIVE_DIALOG(dialog)) ? "true" : "false") +
          ",\"parent\":" + json(or_empty(parent ? gtk_window_get_title(parent) : nullptr)) + "}");
  std::ifstream answer(*answers + "/answer");
  std::string path((std::istreambuf_iterator<char>(answer)), std::istreambuf_iterator<char>());
  if (path.empty()) return SaveAnswer();
  return SaveAnswer(std::move(path));
}

bool kept_save_failure_for_test(std::string_view notice) {
  const std::optional<std::string> folder = save_dialog_folder();
  if (!folder) return false;
  append_line(*folder + "/failed", notice);
  return true;
}

}  // namespace korvane::host::gtk
