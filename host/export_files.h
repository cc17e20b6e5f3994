#pragma once
// Exports the page writes to a file while it reads the objects: the save dialog of the export gives
// the file, and its pieces are appended in order. The page can write only to a file a dialog of this
// program returned, only through the handle that dialog's answer carried, and only piece after piece;
// every other call is refused. The pieces go into a hidden file beside the chosen one, which takes the
// chosen name only once the export is complete: a failed or dropped export leaves nothing behind.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command_dispatch.h"

namespace korvane::host {

class ExportFiles {
 public:
  ExportFiles() = default;
  // Files still open are dropped: their hidden files are removed.
  ~ExportFiles();
  ExportFiles(const ExportFiles&) = delete;
  ExportFiles& operator=(const ExportFiles&) = delete;

  // Starts the file the user chose as `path`; the handle, or why it cannot be written.
  struct Opened {
    std::string handle;
    std::string error;
  };
  Opened open(const std::string& path);
  // Appends piece number `piece` (0 for the first); the error text, or nothing when written.
  std::optional<std::string> append(std::string_view handle, std::uint64_t piece,
                                    std::string_view bytes);
  // Gives the complete file its chosen name; the error text, or nothing.
  std::optional<std::string> finish(std::string_view handle);
  // Drops the file: nothing of it stays. False for a handle that is not open.
  bool abort(std::string_view handle);

 private:
  struct File {
    std::string path;     // as chosen
    std::string partial;  // the hidden file beside it
    int fd = -1;
    std::uint64_t pieces = 0;
  };
  void drop(File& file);
  std::map<std::string, File, std::less<>> files_;
};

// Asks the user where to save a file proposed as `name`; answers the path, or nothing for Cancel.
using SaveChooser =
    std::function<void(std::string name, std::function<void(std::optional<std::string>)> answered)>;

// "export_file_choose" {"name"} -> {"file", "name"} or null (Cancel); "export_file_write" {"file",
// "piece", "text"} -> null; "export_file_finish" {"file"} -> null; "export_file_abort" {"file"} -> null.
// `files` must outlive the commands.
std::vector<std::pair<std::string, CommandStarter>> export_file_commands(ExportFiles& files,
                                                                        SaveChooser choose);

}  // namespace korvane::host
