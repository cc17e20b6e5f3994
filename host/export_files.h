#pragma once
// Exports the page writes to a file while it reads the objects: the save dialog of the export gives
// the file, and its pieces are appended in order. The page can write only to a file a dialog of this
// program returned, only through the handle that dialog's answer carried, and only piece after piece;
// every other call is refused. The pieces go into a hidden file beside the chosen one, which takes the
// chosen name only once the export is complete: a failed or dropped export leaves nothing behind.
// The disk work runs on a writer thread of its own, in the order it was asked for: a slow disk
// (a USB stick, a network share) delays the answers, never the window.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "command_dispatch.h"

namespace korvane::host {

class ExportFiles {
 public:
  ExportFiles();
  // Waits for the work already asked for, then drops the files still open: their hidden files
  // are removed. No work outlives the object.
  ~ExportFiles();
  ExportFiles(const ExportFiles&) = delete;
  ExportFiles& operator=(const ExportFiles&) = delete;

  // Starts the file the user chose as `path`; the handle, or why it cannot be written.
  struct Opened {
    std::string handle;
    std::string error;
  };
  Opened open(const std::string& path);

  // The error text, or nothing when done. A call that is refused is answered at once on the
  // calling thread; the others on the writer thread once their work is done. The calls below
  // are made on one thread (the window's).
  using Answered = std::function<void(std::optional<std::string> error)>;
  // Appends piece number `piece` (0 for the first).
  void append(std::string_view handle, std::uint64_t piece, std::string bytes, Answered answered);
  // Gives the complete file its chosen name, once its data is on the disk.
  void finish(std::string_view handle, Answered answered);
  // Drops the file: nothing of it stays. A handle that is not open is answered at once.
  void abort(std::string_view handle, std::function<void()> answered);

 private:
  struct File;
  // The open file under `handle`, or nothing; a file whose write failed is forgotten here.
  std::shared_ptr<File> find(std::string_view handle);
  // The same, no longer open under `handle` from now on.
  std::shared_ptr<File> take(std::string_view handle);
  void post(std::function<void()> work);
  void run_writer();

  std::map<std::string, std::shared_ptr<File>, std::less<>> files_;  // the calling thread's only
  std::mutex mutex_;  // guards work_ and ending_
  std::condition_variable wake_;
  std::deque<std::function<void()>> work_;  // in the order asked for; the page waits for each write
  bool ending_ = false;
  std::thread writer_;  // last: it starts once the members above are ready
};

// Asks the user where to save a file proposed as `name`; answers the path, or nothing for Cancel.
using SaveChooser =
    std::function<void(std::string name, std::function<void(std::optional<std::string>)> answered)>;

// "export_file_choose" {"name"} -> {"file", "name"} or null (Cancel); "export_file_write" {"file",
// "piece", "text"} -> null; "export_file_finish" {"file"} -> null; "export_file_abort" {"file"} -> null.
// Writes, finishes and aborts answer from the writer thread once done. `files` must outlive the
// commands.
std::vector<std::pair<std::string, CommandStarter>> export_file_commands(ExportFiles& files,
                                                                        SaveChooser choose);

}  // namespace korvane::host
