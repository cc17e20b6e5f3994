#pragma once
// Downloads: the page's own (its object URLs, while it shows an own page) go where the user
// chooses in the desktop's save dialog; every other download is cancelled before it writes
// anything.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "automation.h"

namespace korvane::host::gtk {

class SaveDialog;

class SaveDownloads {
 public:
  // Takes every download of `context`, which must outlive this object.
  explicit SaveDownloads(WebKitWebContext* context);
  // Saves still open are dropped: their dialogs close and their unfinished files are removed.
  ~SaveDownloads();
  SaveDownloads(const SaveDownloads&) = delete;
  SaveDownloads& operator=(const SaveDownloads&) = delete;

  // Asks where a file the page writes itself goes (an export streamed to its file), in the same
  // dialog as a download, opening where the last save went. `answered` is called once, unless the
  // program ends first.
  void choose(GtkWindow* parent, std::string_view suggested, std::function<void(SaveAnswer)> answered);

 private:
  class Save;
  static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
  void forget(Save* save);
  std::string next_folder() const;

  WebKitWebContext* context_;
  // The folder of the last save, where the next dialog opens; kept for the program's life only.
  std::string last_folder_;
  std::map<Save*, std::unique_ptr<Save>> saves_;
  // Declared after the folder, which their answers write.
  std::map<unsigned, std::unique_ptr<SaveDialog>> asks_;
  unsigned asked_ = 0;
};

}  // namespace korvane::host::gtk
