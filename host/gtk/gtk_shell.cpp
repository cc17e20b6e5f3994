#include "gtk_shell.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "automation.h"
#include "context_menu_filter.h"
#include "gobject_ptr.h"
#include "gtk_call_reply.h"
#include "main_thread_delivery.h"
#include "origin.h"
#include "page_download.h"
#include "response_headers.h"
#include "save_download.h"
#include "start_script.h"

namespace korvane::host::gtk {
namespace {

class GtkShell;

// One open window and its web view; lives until the window is destroyed.
struct WindowState {
  GtkShell* shell;
  GtkWidget* window;
  WebKitWebView* view;
  WebKitUserContentManager* content;
};

class GtkShell final : public Shell {
 public:
  GtkShell();
  ~GtkShell() override;

  void serve_own_origin(SchemeHandler handler) override { scheme_handler_ = std::move(handler); }
  void add_start_script(std::string source) override {
    start_scripts_.push_back(std::move(source));
  }
  void add_bridge_script(std::string source) override {
    bridge_scripts_.push_back(std::move(source));
  }
  void on_call(CallHandler handler) override { call_handler_ = std::move(handler); }
  void choose_save_path(std::string_view name,
                        std::function<void(std::optional<std::string>)> answered) override {
    downloads_->choose(calling_window_, name, std::move(answered));
  }
  void open_window(const WindowSettings& settings, const WindowIcon& icon) override;
  void run() override;

 private:
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer state);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                  WebKitHitTestResult*, gpointer);
  static void on_window_destroyed(GtkWidget*, gpointer state);

  GObjectPtr<WebKitWebContext> context_;
  std::unique_ptr<SaveDownloads> downloads_;  // before the context ends
  SchemeHandler scheme_handler_;
  CallHandler call_handler_;
  std::vector<std::string> start_scripts_;
  std::vector<std::string> bridge_scripts_;
  MainThreadDelivery delivery_;
  int open_windows_ = 0;
  // The window whose page made the call being handled, for the dialogs a command opens.
  GtkWindow* calling_window_ = nullptr;
};

GtkShell::GtkShell() {
  // Nothing of the web view reaches the disk: cookies, caches and storage live in memory.
  GObjectPtr<WebKitWebsiteDataManager> data = adopt(webkit_website_data_manager_new_ephemeral());
  context_ = adopt(webkit_web_context_new_with_website_data_manager(data.get()));
  // The page's files come from memory and it is the only page: no resource cache is needed.
  webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context_.get(), std::string(OWN_SCHEME).c_str(),
                                         on_scheme_request, this, nullptr);
  // CORS-enabled for module scripts, and deliberately not secure: the page talks to
  // plain-http endpoints, which a secure origin would block as mixed content.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(
      webkit_web_context_get_security_manager(context_.get()), std::string(OWN_SCHEME).c_str());
  downloads_ = std::make_unique<SaveDownloads>(context_.get());
}

GtkShell::~GtkShell() = default;

void GtkShell::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  if (!is_own_origin(uri) || !shell->scheme_handler_) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown origin"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  // The path begins after "scheme://authority".
  const std::size_t authority = uri.find("//") + 2;
  const std::size_t path_start = uri.find_first_of("/?#", authority);
  const std::string_view url_path =
      path_start == std::string_view::npos ? std::string_view("/") : uri.substr(path_start);

  AssetResponse response;
  try {
    response = shell->scheme_handler_(url_path);
  } catch (const std::exception& e) {
    // Exceptions must not cross WebKit's C callback; the request fails instead.
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, e.what()));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  // The stream reads the body in place; the bytes own it and free it with the stream.
  auto* body = new std::vector<std::uint8_t>(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(),
      [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body);
  GObjectPtr<GInputStream> stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);

  GObjectPtr<WebKitURISchemeResponse> answer =
      adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body->size())));
  webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status), nullptr);
  webkit_uri_scheme_response_set_content_type(answer.get(), response.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const ResponseHeader& header : response_headers(response)) {
    soup_message_headers_append(headers, header.name.c_str(), header.value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

gboolean GtkShell::on_message(WebKitUserContentManager*, JSCValue* message,
                              WebKitScriptMessageReply* reply, gpointer state) {
  auto* window = static_cast<WindowState*>(state);
  auto answer = std::make_unique<GtkCallReply>(reply, jsc_value_get_context(message),
                                               window->shell->delivery_);
  // Only the bridge world can post here, and its script runs only in the top frame of own
  // pages; the window's address is checked as well, in case that ever stops holding.
  const char* page = webkit_web_view_get_uri(window->view);
  if (page == nullptr || !is_own_origin(page)) {
    answer->reject("calls are accepted only from " + std::string(OWN_ORIGIN));
    return TRUE;
  }
  std::string command;
  std::string args;
  if (jsc_value_is_object(message)) {
    GObjectPtr<JSCValue> name = adopt(jsc_value_object_get_property(message, "command"));
    GCharPtr name_text(jsc_value_to_string(name.get()));
    if (name_text) command = name_text.get();
    // The relay hands on the page's JSON text of the arguments; the command parses it.
    GObjectPtr<JSCValue> arguments = adopt(jsc_value_object_get_property(message, "args"));
    GCharPtr json(jsc_value_is_string(arguments.get()) ? jsc_value_to_string(arguments.get()) : nullptr);
    if (!json) {
      answer->reject("the arguments of " + command + " are not JSON");
      return TRUE;
    }
    args = json.get();
  }
  if (window->shell->call_handler_) {
    window->shell->calling_window_ = GTK_WINDOW(window->window);
    window->shell->call_handler_(command, std::move(args), std::move(answer));
    window->shell->calling_window_ = nullptr;
  }
  return TRUE;
}

gboolean GtkShell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);  // the host opens no other window
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // The page makes no frames: a document for any frame but the top one is refused, own
    // pages included, whatever the page's policy says.
    if (webkit_response_policy_decision_is_main_frame_main_resource(
            WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
      return FALSE;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string_view uri =
      webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Links, redirects and scripts may move the view only within the own origin. The page
  // makes no frames: about:blank and about:srcdoc are refused here, and own pages in a frame
  // by the page's content-security policy and again at their response.
  if (is_own_origin(uri)) return FALSE;
  // The page's own object URLs are downloaded, never shown: the page stays, and the user
  // chooses where the file goes.
  if (is_own_blob_url(uri)) {
    webkit_policy_decision_download(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean GtkShell::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                   WebKitHitTestResult*, gpointer) {
  filter_context_menu(menu);
  return webkit_context_menu_get_n_items(menu) == 0;  // TRUE: no menu at all
}

void GtkShell::on_window_destroyed(GtkWidget*, gpointer state) {
  auto* window = static_cast<WindowState*>(state);
  g_signal_handlers_disconnect_by_data(window->content, window);
  if (--window->shell->open_windows_ == 0) gtk_main_quit();
  delete window;
}

void GtkShell::open_window(const WindowSettings& settings, const WindowIcon& icon) {
  GObjectPtr<WebKitUserContentManager> content = adopt(webkit_user_content_manager_new());
  const std::string own_pages = std::string(OWN_ORIGIN) + "/*";
  const char* allow_list[] = {own_pages.c_str(), nullptr};
  for (const std::string& source : start_scripts_) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content.get(), script);
    webkit_user_script_unref(script);
  }
  const std::string world(BRIDGE_WORLD);
  for (const std::string& source : bridge_scripts_) {
    WebKitUserScript* script = webkit_user_script_new_for_world(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), allow_list, nullptr);
    webkit_user_content_manager_add_script(content.get(), script);
    webkit_user_script_unref(script);
  }

  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager", content.get(),
      "is-controlled-by-automation", automation_enabled() ? TRUE : FALSE, nullptr));
  WebKitSettings* web_settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_javascript(web_settings, settings.javascript);
  webkit_settings_set_javascript_can_open_windows_automatically(web_settings, FALSE);
  // No compositing: WebKitGTK 2.50 composites every page under "on demand" too, and the layer tree
  // with its GL buffers is about half of the web process once the workbench has drawn (measured:
  // 210 MiB with it, 102 MiB without). The page draws no 3D or video that would need it.
  webkit_settings_set_hardware_acceleration_policy(web_settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* state = new WindowState{this, window, view, content.get()};
  ++open_windows_;
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), state);

  const std::string handler(MESSAGE_HANDLER);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content.get(), handler.c_str(), world.c_str());
  g_signal_connect(content.get(), ("script-message-with-reply-received::" + handler).c_str(),
                   G_CALLBACK(on_message), state);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);

  GtkWindow* gtk_window = GTK_WINDOW(window);
  gtk_window_set_title(gtk_window, std::string(settings.title).c_str());
  gtk_window_set_default_size(gtk_window, settings.inner_size.width, settings.inner_size.height);
  GdkGeometry limits{};
  limits.min_width = settings.min_inner_size.width;
  limits.min_height = settings.min_inner_size.height;
  auto hints = GDK_HINT_MIN_SIZE;
  if (settings.max_inner_size) {
    limits.max_width = settings.max_inner_size->width;
    limits.max_height = settings.max_inner_size->height;
    hints = static_cast<GdkWindowHints>(hints | GDK_HINT_MAX_SIZE);
  }
  gtk_window_set_geometry_hints(gtk_window, nullptr, &limits, hints);
  gtk_window_set_position(gtk_window, settings.centered ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  gtk_window_set_resizable(gtk_window, settings.resizable);
  gtk_window_set_decorated(gtk_window, settings.decorations);
  gtk_window_set_deletable(gtk_window, settings.closable);
  gtk_window_set_keep_above(gtk_window, settings.always_on_top);
  gtk_window_set_keep_below(gtk_window, settings.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(gtk_window, settings.skip_taskbar);
  gtk_window_set_accept_focus(gtk_window, settings.focusable);
  if (settings.on_all_workspaces) gtk_window_stick(gtk_window);
  if (settings.maximized) gtk_window_maximize(gtk_window);
  if (settings.fullscreen) gtk_window_fullscreen(gtk_window);
  if (!icon.rgba.empty()) {
    GObjectPtr<GdkPixbuf> pixbuf =
        adopt(gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                       icon.height, icon.width * 4, nullptr, nullptr));
    gtk_window_set_icon(gtk_window, pixbuf.get());
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  allow_automation(context_.get(), view);
  webkit_web_view_load_uri(view, own_origin_url(settings.content).c_str());
  if (settings.visible) gtk_widget_show_all(window);
  if (settings.visible && settings.focused) gtk_window_present(gtk_window);
}

void GtkShell::run() {
  if (open_windows_ == 0) return;
  gtk_main();
  // Commands still running answer into a window that is gone: their results are dropped.
  delivery_.loop_ended();
}

}  // namespace

std::unique_ptr<Shell> create_gtk_shell(std::string_view identifier, std::string_view name) {
  g_set_prgname(std::string(identifier).c_str());
  g_set_application_name(std::string(name).c_str());
  // No command-line arguments reach GTK: the host reads none.
  if (!gtk_init_check(nullptr, nullptr)) throw ShellError("cannot open display");
  // The program stores nothing of what the user does: without this, GTK's file chooser adds every
  // saved file to the desktop's shared list of recent files (~/.local/share/recently-used.xbel).
  g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);
  return std::make_unique<GtkShell>();
}

}  // namespace korvane::host::gtk
