#pragma once
// Downloads: the page's own (its object URLs, while it shows an own page) go where the user
// chooses in the desktop's save dialog; every other download is cancelled before it writes
// anything.
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

namespace korvane::host::gtk {

class SaveDownloads {
 public:
  // Takes every download of `context`, which must outlive this object.
  explicit SaveDownloads(WebKitWebContext* context);
  // Saves still open are dropped: their dialogs close and their unfinished files are removed.
  ~SaveDownloads();
  SaveDownloads(const SaveDownloads&) = delete;
  SaveDownloads& operator=(const SaveDownloads&) = delete;

 private:
  class Save;
  static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
  void forget(Save* save);

  WebKitWebContext* context_;
  // The folder of the last save, where the next dialog opens; kept for the program's life only.
  std::string last_folder_;
  std::map<Save*, std::unique_ptr<Save>> saves_;
};

}  // namespace korvane::host::gtk
