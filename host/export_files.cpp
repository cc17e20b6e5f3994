#include "export_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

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

}  // namespace

ExportFiles::~ExportFiles() {
  for (auto& [handle, file] : files_) drop(file);
}

void ExportFiles::drop(File& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  ::unlink(file.partial.c_str());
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
    files_.emplace(handle, File{path, partial, fd, 0});
    return {std::move(handle), ""};
  }
  return {"", failure(path, EEXIST)};
}

std::optional<std::string> ExportFiles::append(std::string_view handle, std::uint64_t piece,
                                               std::string_view bytes) {
  const auto found = files_.find(handle);
  if (found == files_.end()) return "no export file is open under this handle";
  File& file = found->second;
  if (piece != file.pieces) {
    return "piece " + std::to_string(piece) + " comes out of order (expected " +
           std::to_string(file.pieces) + ")";
  }
  while (!bytes.empty()) {
    const ssize_t written = ::write(file.fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      const int error = errno;
      drop(file);
      const std::string path = file.path;
      files_.erase(found);
      return failure(path, error);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  ++file.pieces;
  return std::nullopt;
}

std::optional<std::string> ExportFiles::finish(std::string_view handle) {
  const auto found = files_.find(handle);
  if (found == files_.end()) return "no export file is open under this handle";
  File file = std::move(found->second);
  files_.erase(found);
  // The data must be on the disk before the name says the file is complete.
  int error = ::fsync(file.fd) == 0 ? 0 : errno;
  if (::close(file.fd) != 0 && error == 0) error = errno;
  file.fd = -1;
  if (error == 0 && std::rename(file.partial.c_str(), file.path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(file.partial.c_str());
    return failure(file.path, error);
  }
  return std::nullopt;
}

bool ExportFiles::abort(std::string_view handle) {
  const auto found = files_.find(handle);
  if (found == files_.end()) return false;
  drop(found->second);
  files_.erase(found);
  return true;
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
    const auto text = file ? text_member(*args, "text", "export_file_write", done) : std::nullopt;
    if (!text) return;
    const auto piece = args->find("piece");
    if (piece == args->end() || !piece->is_number_unsigned()) {
      done({true, "export_file_write: \"piece\" must be a whole number"});
      return;
    }
    if (auto error = files.append(*file, piece->get<std::uint64_t>(), *text)) {
      done({true, "The file could not be saved: " + *error});
      return;
    }
    done({false, NULL_RESULT});
  };
  CommandStarter finish = [&files](std::string args_json, Done done) {
    const auto args = arguments(args_json, "export_file_finish", done);
    if (!args) return;
    const auto file = text_member(*args, "file", "export_file_finish", done);
    if (!file) return;
    if (auto error = files.finish(*file)) {
      done({true, "The file could not be saved: " + *error});
      return;
    }
    done({false, NULL_RESULT});
  };
  CommandStarter abort = [&files](std::string args_json, Done done) {
    const auto args = arguments(args_json, "export_file_abort", done);
    if (!args) return;
    const auto file = text_member(*args, "file", "export_file_abort", done);
    if (!file) return;
    files.abort(*file);
    done({false, NULL_RESULT});
  };
  return {{"export_file_choose", std::move(choose_file)},
          {"export_file_write", std::move(write)},
          {"export_file_finish", std::move(finish)},
          {"export_file_abort", std::move(abort)}};
}

}  // namespace korvane::host
