/*
 * Decides whether a download belongs to the page, and turns suggested names and chosen paths into
 * what a save dialog needs. The same origin test is applied to the address inside the blob URL and
 * to the page shown. Name clean-up is a chain whose steps each work on the previous result, so
 * their order matters.
 */
#include "page_download.h"

#include <korvane/text/utf8.h>

#include <algorithm>
#include <cctype>

#include "origin.h"

namespace korvane::host {
namespace {

constexpr std::string_view BLOB_SCHEME = "blob:";
// Extensions longer than this are taken for part of the name when a long name is cut.
constexpr std::size_t MAX_KEPT_EXTENSION_BYTES = 16;

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           // The casts matter: std::tolower is undefined for negative values other than EOF, which
           // a signed char holds for bytes from 0x80 up.
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// The longest prefix of `text` of at most `bytes` bytes that ends between two UTF-8 sequences.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[end] is the first byte left out; while it is a continuation byte, the cut would split a
  // character. "é" (2 bytes) cut at 1 gives an empty prefix.
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string without_control_characters(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so multi-byte characters stay whole.
    if (byte >= 0x20 && byte != 0x7F) kept += c;
  }
  return kept;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" .");  // leading dots go too
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

bool is_own_blob_url(std::string_view uri) {
  if (!starts_with_ignoring_case(uri, BLOB_SCHEME)) return false;
  const std::string_view inner = uri.substr(BLOB_SCHEME.size());
  if (!is_own_origin(inner)) return false;
  // The object's id is the path right after the authority: "korvane://localhost/<id>".
  const std::size_t path = inner.find_first_of("/?#", inner.find("//") + 2);
  return path != std::string_view::npos && inner[path] == '/' && path + 1 < inner.size();
}

bool is_page_download(std::string_view request_uri, std::string_view page_uri) {
  return is_own_blob_url(request_uri) && is_own_origin(page_uri);
}

std::string save_file_name(std::string_view suggested) {
  const std::size_t separator = suggested.find_last_of("/\\");
  if (separator != std::string_view::npos) suggested.remove_prefix(separator + 1);
  // Control characters go before trimming, so a leading dot behind one is still dropped. Repair
  // goes before the length check because U+FFFD takes three bytes.
  const std::string clean = without_control_characters(text::repair_utf8(suggested));
  const std::string_view name = trimmed(clean);
  if (name.empty()) return std::string(FALLBACK_SAVE_NAME);
  if (name.size() <= MAX_SAVE_NAME_BYTES) return std::string(name);
  const std::size_t dot = name.rfind('.');
  const std::string_view extension =
      dot != std::string_view::npos && name.size() - dot <= MAX_KEPT_EXTENSION_BYTES
          ? name.substr(dot)
          : std::string_view();
  // A 300-byte name ending in ".csv" keeps those 4 bytes and at most 251 of the other 296, so 255
  // in all.
  std::string cut(utf8_prefix(name.substr(0, name.size() - extension.size()),
                              MAX_SAVE_NAME_BYTES - extension.size()));
  return cut + std::string(extension);
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/a.csv" the substring would be empty, so the root is named explicitly.
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace korvane::host
