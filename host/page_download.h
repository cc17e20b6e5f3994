#pragma once
// Which downloads are the page's own, and the file name their save dialog proposes. Every other
// download is refused; nothing is written without the user choosing where.
#include <cstddef>
#include <string>
#include <string_view>

namespace korvane::host {

// The name proposed when the page gives none, or none that is left after clean-up.
inline constexpr std::string_view FALLBACK_SAVE_NAME = "export";

// The longest file name most Linux file systems take, in bytes.
inline constexpr std::size_t MAX_SAVE_NAME_BYTES = 255;

// True for an object URL made by a page of the own origin: "blob:" (any case) followed by an
// address of the own origin with a path (the object's id). Other pages' blobs carry their own
// origin, so none of them passes.
bool is_own_blob_url(std::string_view uri);

// True when a download of `request_uri`, started by a web view that shows `page_uri`, is one the
// page made itself: one of its own object URLs, while the view still shows an own page.
bool is_page_download(std::string_view request_uri, std::string_view page_uri);

// The file name to propose for a download the page suggests as `suggested`: its last segment
// after "/" or "\", invalid UTF-8 repaired, control characters removed, spaces trimmed and leading
// dots dropped (no hidden files, no "..") and cut to MAX_SAVE_NAME_BYTES keeping a short
// extension; FALLBACK_SAVE_NAME when nothing is left.
std::string save_file_name(std::string_view suggested);

// The folder of a path a save dialog chose: all before its last "/" ("/" for a file at the root,
// "." for a bare name).
std::string folder_of(const std::string& path);

}  // namespace korvane::host
