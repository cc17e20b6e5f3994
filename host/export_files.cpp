#include "export_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "page_download.h"

namespace korvane::host {
namespace {

std::string base_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// 128 random bits as hex: a handle the page can only have from the dialog's answer.
std::string random_hex(std::size_t bytes) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::random_device device;
  std::string text;
  for (std::size_t i = 0; i < bytes; ++i) {
    const auto byte = static_cast<unsigned>(device()) & 0xFFu;
    text += HEX[byte >> 4];
    text += HEX[byte & 0xFu];
  }
  return text;
}

std::string failure(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

const std::string NOT_OPEN = "no export file is open under this handle";

}  // namespace

// An open file. Once it is handed to the writer only the writer touches `fd`, so a write under way
// ends before a finish or an abort asked for after it closes the file.
struct ExportFiles::File {
  std::string path;     // as chosen
  std::string partial;  // the hidden file beside it
  int fd = -1;
  std::uint64_t pieces = 0;            // the calling thread's count of the pieces asked for
  std::atomic<bool> dropped{false};    // set by the writer once a failed write removed the file

  // On the writer: closes and removes the hidden file, if that is not done already.
  void drop() {
    if (fd < 0) return;
    ::close(fd);
    fd = -1;
    ::unlink(partial.c_str());
  }

  // On the writer: `bytes` at the end of the file; or the file dropped, and why.
  std::optional<std::string> write(std::string_view bytes) {
    if (fd < 0) return NOT_OPEN;  // an earlier write failed and dropped it
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) {
        const int error = errno;
        drop();
        dropped.store(true);
        return failure(path, error);
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
  }
};

ExportFiles::ExportFiles() : writer_([this] { run_writer(); }) {}

ExportFiles::~ExportFiles() {
  // Queued after the work already asked for: a write in flight ends before its file goes.
  for (const auto& open : files_) post([file = open.second] { file->drop(); });
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  writer_.join();
}

void ExportFiles::post(std::function<void()> work) {
  {
    const std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
  }
  wake_.notify_one();
}

void ExportFiles::run_writer() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return ending_ || !work_.empty(); });
      if (work_.empty()) return;  // ending, and nothing left to do
      work = std::move(work_.front());
      work_.pop_front();
    }
    // Outside the lock: the calling thread never waits for the disk.
    work();
  }
}

std::shared_ptr<ExportFiles::File> ExportFiles::find(std::string_view handle) {
  const auto found = files_.find(handle);
  if (found == files_.end()) return nullptr;
  if (found->second->dropped.load()) {
    files_.erase(found);
    return nullptr;
  }
  return found->second;
}

std::shared_ptr<ExportFiles::File> ExportFiles::take(std::string_view handle) {
  std::shared_ptr<File> file = find(handle);
  if (file) files_.erase(files_.find(handle));
  return file;
}

ExportFiles::Opened ExportFiles::open(const std::string& path) {
  const std::string folder = folder_of(path);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string partial = folder + "/.korvane-export-" + random_hex(4) + ".part";
    // O_EXCL: never a file that is there already, nor one a link points to.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return {"", failure(path, errno)};
    std::string handle = random_hex(16);
    auto file = std::make_shared<File>();
    file->path = path;
    file->partial = partial;
    file->fd = fd;
    files_.emplace(handle, std::move(file));
    return {std::move(handle), ""};
  }
  return {"", failure(path, EEXIST)};
}

void ExportFiles::append(std::string_view handle, std::uint64_t piece, std::string bytes,
                         Answered answered) {
  const std::shared_ptr<File> file = find(handle);
  if (!file) return answered(NOT_OPEN);
  if (piece != file->pieces) {
    return answered("piece " + std::to_string(piece) + " comes out of order (expected " +
                    std::to_string(file->pieces) + ")");
  }
  ++file->pieces;
  post([file, bytes = std::move(bytes), answered = std::move(answered)]() mutable {
    std::optional<std::string> error = file->write(bytes);
    std::string().swap(bytes);  // the piece is not held while the page is answered
    answered(std::move(error));
  });
}

void ExportFiles::finish(std::string_view handle, Answered answered) {
  std::shared_ptr<File> file = take(handle);
  if (!file) return answered(NOT_OPEN);
  post([file = std::move(file), answered = std::move(answered)] {
    // A write queued before it failed: the file is gone already.
    if (file->fd < 0) return answered(NOT_OPEN);
    // The data must be on the disk before the name says the file is complete.
    int error = ::fsync(file->fd) == 0 ? 0 : errno;
    if (::close(file->fd) != 0 && error == 0) error = errno;
    file->fd = -1;
    if (error == 0 && std::rename(file->partial.c_str(), file->path.c_str()) != 0) error = errno;
    if (error != 0) {
      ::unlink(file->partial.c_str());
      return answered(failure(file->path, error));
    }
    answered(std::nullopt);
  });
}

void ExportFiles::abort(std::string_view handle, std::function<void()> answered) {
  std::shared_ptr<File> file = take(handle);
  if (!file) return answered();
  post([file = std::move(file), answered = std::move(answered)] {
    file->drop();
    answered();
  });
}

namespace {

using Done = std::function<void(CommandOutcome)>;

// The arguments as an object, or a rejection already sent.
std::optional<nlohmann::json> arguments(const std::string& args_json, std::string_view command,
                                        const Done& done) {
  nlohmann::json args = nlohmann::json::parse(args_json, nullptr, false);
  if (!args.is_object()) {
    done({true, std::string(command) + ": the arguments are not a JSON object"});
    return std::nullopt;
  }
  return args;
}

std::optional<std::string> text_member(const nlohmann::json& args, const char* name,
                                       std::string_view command, const Done& done) {
  const auto member = args.find(name);
  if (member == args.end() || !member->is_string()) {
    done({true, std::string(command) + ": \"" + name + "\" must be a string"});
    return std::nullopt;
  }
  return member->get<std::string>();
}

const std::string NULL_RESULT = result_envelope("null");

// `done` may be called from the writer thread: the reply hands the answer to the window's thread.
ExportFiles::Answered answer_with(Done done) {
  return [done = std::move(done)](std::optional<std::string> error) {
    if (error) {
      done({true, "The file could not be saved: " + *error});
    } else {
      done({false, NULL_RESULT});
    }
  };
}

}  // namespace

std::vector<std::pair<std::string, CommandStarter>> export_file_commands(ExportFiles& files,
                                                                        SaveChooser choose) {
  CommandStarter choose_file = [&files, choose = std::move(choose)](std::string args_json, Done done) {
    const auto args = arguments(args_json, "export_file_choose", done);
    if (!args) return;
    const auto name = text_member(*args, "name", "export_file_choose", done);
    if (!name) return;
    choose(save_file_name(*name), [&files, done](std::optional<std::string> path) {
      if (!path) {
        done({false, NULL_RESULT});
        return;
      }
      ExportFiles::Opened opened = files.open(*path);
      if (!opened.error.empty()) {
        done({true, "The file could not be saved: " + opened.error});
        return;
      }
      const nlohmann::json result = {{"file", opened.handle}, {"name", base_name(*path)}};
      done({false, result_envelope(result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))});
    });
  };
  CommandStarter write = [&files](std::string args_json, Done done) {
    const auto args = arguments(args_json, "export_file_write", done);
    if (!args) return;
    const auto file = text_member(*args, "file", "export_file_write", done);
    auto text = file ? text_member(*args, "text", "export_file_write", done) : std::nullopt;
    if (!text) return;
    const auto piece = args->find("piece");
    if (piece == args->end() || !piece->is_number_unsigned()) {
      done({true, "export_file_write: \"piece\" must be a whole number"});
      return;
    }
    files.append(*file, piece->get<std::uint64_t>(), std::move(*text), answer_with(done));
  };
  CommandStarter finish = [&files](std::string args_json, Done done) {
    const auto args = arguments(args_json, "export_file_finish", done);
    if (!args) return;
    const auto file = text_member(*args, "file", "export_file_finish", done);
    if (!file) return;
    files.finish(*file, answer_with(done));
  };
  CommandStarter abort = [&files](std::string args_json, Done done) {
    const auto args = arguments(args_json, "export_file_abort", done);
    if (!args) return;
    const auto file = text_member(*args, "file", "export_file_abort", done);
    if (!file) return;
    files.abort(*file, [done] { done({false, NULL_RESULT}); });
  };
  return {{"export_file_choose", std::move(choose_file)},
          {"export_file_write", std::move(write)},
          {"export_file_finish", std::move(finish)},
          {"export_file_abort", std::move(abort)}};
}

}  // namespace korvane::host
