#include "save_download.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "automation.h"
#include "gobject_ptr.h"
#include "page_download.h"
#include "save_dialog.h"

namespace korvane::host::gtk {

// One download of the page: its dialog, then its file. WebKit writes into a hidden file beside
// the chosen one, which takes the chosen name only once it is complete: an existing file is
// replaced only by a whole new one, and a failed or dropped save leaves nothing behind.
class SaveDownloads::Save {
 public:
  Save(SaveDownloads& owner, WebKitDownload* download);
  ~Save();
  Save(const Save&) = delete;
  Save& operator=(const Save&) = delete;

 private:
  static gboolean on_decide_destination(WebKitDownload*, gchar* suggested, gpointer self);
  static void on_created_destination(WebKitDownload*, gchar*, gpointer self);
  static void on_failed(WebKitDownload*, GError* error, gpointer self);
  static void on_finished(WebKitDownload*, gpointer self);

  void ask(const char* suggested);
  // Ends in a call to WebKit that may end this object: nothing may follow it.
  void answered(SaveAnswer answer);
  void remove_partial();
  // Why WebKit could not write the file, in the user's words where they can be found.
  std::string write_failure(const GError* error) const;
  void tell_failure(std::string_view reason) const;

  SaveDownloads& owner_;
  GObjectPtr<WebKitDownload> download_;
  std::unique_ptr<SaveDialog> dialog_;
  std::string path_;     // the file the user chose
  std::string partial_;  // the hidden file WebKit writes, beside it
  bool partial_exists_ = false;
  bool cancelled_ = false;
  bool failed_ = false;
  bool finished_ = false;
};

namespace {

GtkWindow* window_of(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (view == nullptr) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// A name no save of this program is likely to have chosen, hidden and marked as unfinished.
std::string partial_name(const std::string& folder) {
  char suffix[9];
  g_snprintf(suffix, sizeof suffix, "%08x", g_random_int());
  return folder + "/.korvane-save-" + suffix + ".part";
}

}  // namespace

SaveDownloads::Save::Save(SaveDownloads& owner, WebKitDownload* download)
    : owner_(owner), download_(retain(download)) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), this);
  g_signal_connect(download, "created-destination", G_CALLBACK(on_created_destination), this);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), this);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), this);
}

SaveDownloads::Save::~Save() {
  g_signal_handlers_disconnect_by_data(download_.get(), this);
  if (!finished_) webkit_download_cancel(download_.get());  // the program is ending
  dialog_.reset();
  remove_partial();
}

gboolean SaveDownloads::Save::on_decide_destination(WebKitDownload*, gchar* suggested,
                                                    gpointer self) {
  static_cast<Save*>(self)->ask(suggested);
  return TRUE;  // the destination follows once the user has answered
}

void SaveDownloads::Save::ask(const char* suggested) {
  dialog_ = std::make_unique<SaveDialog>(window_of(download_.get()), owner_.next_folder(),
                                         save_file_name(suggested ? suggested : ""),
                                         [this](SaveAnswer answer) { answered(std::move(answer)); });
}

void SaveDownloads::Save::answered(SaveAnswer answer) {
  if (!answer) {
    cancelled_ = true;
    webkit_download_cancel(download_.get());  // Cancel: nothing is written
    return;
  }
  path_ = std::move(*answer);
  const std::string folder = folder_of(path_);
  owner_.last_folder_ = folder;
  if (g_access(folder.c_str(), W_OK) != 0) {
    // WebKit would only say that the load was cancelled; the folder's own reason is clearer.
    tell_failure(std::strerror(errno));
    cancelled_ = true;
    webkit_download_cancel(download_.get());
    return;
  }
  partial_ = partial_name(folder);
  webkit_download_set_allow_overwrite(download_.get(), FALSE);
  webkit_download_set_destination(download_.get(), partial_.c_str());
}

void SaveDownloads::Save::on_created_destination(WebKitDownload*, gchar*, gpointer self) {
  static_cast<Save*>(self)->partial_exists_ = true;
}

void SaveDownloads::Save::on_failed(WebKitDownload*, GError* error, gpointer self) {
  auto* save = static_cast<Save*>(self);
  save->failed_ = true;
  save->remove_partial();
  if (!save->cancelled_) save->tell_failure(save->write_failure(error));
}

std::string SaveDownloads::Save::write_failure(const GError* error) const {
  // A write that stops part-way (a full disk) reaches WebKit's signal as a cancelled load.
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION)) {
    return error->message;
  }
  WebKitURIResponse* response = webkit_download_get_response(download_.get());
  const guint64 size = response == nullptr ? 0 : webkit_uri_response_get_content_length(response);
  GObjectPtr<GFile> folder = adopt(g_file_new_for_path(folder_of(path_).c_str()));
  GObjectPtr<GFileInfo> info = adopt(g_file_query_filesystem_info(
      folder.get(), G_FILE_ATTRIBUTE_FILESYSTEM_FREE, nullptr, nullptr));
  if (info &&
      size > g_file_info_get_attribute_uint64(info.get(), G_FILE_ATTRIBUTE_FILESYSTEM_FREE)) {
    return "there is not enough free space on the disk";
  }
  return std::string("the file could not be written (") + error->message + ")";
}

void SaveDownloads::Save::on_finished(WebKitDownload*, gpointer self) {
  auto* save = static_cast<Save*>(self);
  save->finished_ = true;
  // "finished" follows "failed" too; only a complete file takes the chosen name.
  if (!save->failed_ && save->partial_exists_) {
    if (g_rename(save->partial_.c_str(), save->path_.c_str()) == 0) {
      save->partial_exists_ = false;
    } else {
      save->tell_failure(std::strerror(errno));
      save->remove_partial();
    }
  }
  save->owner_.forget(save);
}

void SaveDownloads::Save::remove_partial() {
  if (!partial_exists_) return;
  g_unlink(partial_.c_str());
  partial_exists_ = false;
}

void SaveDownloads::Save::tell_failure(std::string_view reason) const {
  GCharPtr shown(g_filename_display_name(path_.c_str()));
  const std::string detail = std::string(shown.get()) + ": " + std::string(reason);
  if (kept_save_failure_for_test(detail)) return;
  // Not modal: the page stays usable, and the notice closes with its button.
  GtkWidget* notice =
      gtk_message_dialog_new(window_of(download_.get()), GTK_DIALOG_DESTROY_WITH_PARENT,
                             GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "The file could not be saved");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(notice), "%s", detail.c_str());
  g_signal_connect(notice, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(notice);
}

SaveDownloads::SaveDownloads(WebKitWebContext* context) : context_(context) {
  g_signal_connect(context_, "download-started", G_CALLBACK(on_download_started), this);
}

SaveDownloads::~SaveDownloads() { g_signal_handlers_disconnect_by_data(context_, this); }

void SaveDownloads::on_download_started(WebKitWebContext*, WebKitDownload* download,
                                        gpointer self) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  const char* page = view == nullptr ? nullptr : webkit_web_view_get_uri(view);
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  if (page == nullptr || uri == nullptr || !is_page_download(uri, page)) {
    webkit_download_cancel(download);  // the page asks for no other download; none may start
    return;
  }
  auto* owner = static_cast<SaveDownloads*>(self);
  auto save = std::make_unique<Save>(*owner, download);
  Save* key = save.get();
  owner->saves_.emplace(key, std::move(save));
}

void SaveDownloads::forget(Save* save) { saves_.erase(save); }

std::string SaveDownloads::next_folder() const {
  return last_folder_.empty() ? g_get_home_dir() : last_folder_;
}

void SaveDownloads::choose(GtkWindow* parent, std::string_view suggested,
                           std::function<void(SaveAnswer)> answered) {
  const unsigned id = ++asked_;
  asks_.emplace(id, std::make_unique<SaveDialog>(
                        parent, next_folder(), save_file_name(suggested),
                        [this, id, answered = std::move(answered)](SaveAnswer answer) {
                          if (answer) last_folder_ = folder_of(*answer);
                          // The dialog ends once its answer is passed on.
                          const auto found = asks_.find(id);
                          const std::unique_ptr<SaveDialog> ending = std::move(found->second);
                          asks_.erase(found);
                          answered(std::move(answer));
                        }));
}

}  // namespace korvane::host::gtk
