#include "content_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

namespace korvane::host {
namespace {

using Bytes = std::span<const std::uint8_t>;
using namespace std::string_view_literals;

bool bytes_at(Bytes body, std::size_t offset, std::string_view expected) {
  if (body.size() < offset + expected.size()) return false;
  return std::equal(expected.begin(), expected.end(), body.begin() + offset,
                    [](char e, std::uint8_t b) { return static_cast<std::uint8_t>(e) == b; });
}

bool looks_like_html(Bytes body) {
  static constexpr std::array<std::string_view, 17> kOpenings = {"<!DOCTYPE HTML",
                                                                 "<HTML",
                                                                 "<HEAD",
                                                                 "<SCRIPT",
                                                                 "<IFRAME",
                                                                 "<H1",
                                                                 "<DIV",
                                                                 "<FONT",
                                                                 "<TABLE",
                                                                 "<A",
                                                                 "<STYLE",
                                                                 "<TITLE",
                                                                 "<B",
                                                                 "<BODY",
                                                                 "<BR",
                                                                 "<P",
                                                                 "<!--"};
  std::size_t start = 0;
  while (start < body.size() &&
         (body[start] == '\t' || body[start] == '\n' || body[start] == '\f' ||
          body[start] == '\r' || body[start] == ' ')) {
    ++start;
  }
  for (std::string_view opening : kOpenings) {
    const std::size_t end = start + opening.size();
    if (body.size() <= end) continue;
    const bool same = std::equal(
        opening.begin(), opening.end(), body.begin() + start,
        [](char o, std::uint8_t b) { return o == std::toupper(static_cast<unsigned char>(b)); });
    if (same && (body[end] == '>' || body[end] == ' ')) return true;
  }
  return false;
}

// Containers whose type is told by a brand or chunk name at a fixed place.
std::optional<std::string_view> sniff_container(Bytes body) {
  if (bytes_at(body, 0, "RIFF")) {
    if (bytes_at(body, 8, "WEBP")) return "image/webp";
    if (bytes_at(body, 8, "WAVE")) return "audio/x-wav";
    if (bytes_at(body, 8, "AVI ")) return "video/x-msvideo";
  }
  if (bytes_at(body, 4, "ftyp")) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kBrands = {{
        {"avif", "image/avif"},
        {"heic", "image/heic"},
        {"M4A ", "audio/m4a"},
        {"qt  ", "video/quicktime"},
        {"3gp", "video/3gpp"},
        {"M4V", "video/x-m4v"},
        {"", "video/mp4"},  // isom, mp41, mp42, avc1, dash and the other MPEG-4 brands
    }};
    for (const auto& [brand, type] : kBrands) {
      if (bytes_at(body, 8, brand)) return type;
    }
  }
  if (bytes_at(body, 0, "PK\x03\x04")) {
    if (bytes_at(body, 30, "mimetypeapplication/vnd.oasis.opendocument.text")) {
      return "application/vnd.oasis.opendocument.text";
    }
    if (bytes_at(body, 30, "mimetypeapplication/vnd.oasis.opendocument.spreadsheet")) {
      return "application/vnd.oasis.opendocument.spreadsheet";
    }
    if (bytes_at(body, 30, "mimetypeapplication/vnd.oasis.opendocument.presentation")) {
      return "application/vnd.oasis.opendocument.presentation";
    }
    if (bytes_at(body, 30, "mimetypeapplication/epub+zip")) return "application/epub+zip";
    // Office Open XML: the first part names tell the kind of document.
    const std::string_view head(reinterpret_cast<const char*>(body.data()),
                                std::min<std::size_t>(body.size(), 4096));
    if (head.find("word/") != std::string_view::npos) {
      return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    }
    if (head.find("xl/") != std::string_view::npos) {
      return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    }
    if (head.find("ppt/") != std::string_view::npos) {
      return "application/vnd.openxmlformats-officedocument.presentationml.presentation";
    }
    return "application/zip";
  }
  if (bytes_at(body, 0, "\x1A\x45\xDF\xA3")) {
    const std::string_view head(reinterpret_cast<const char*>(body.data()),
                                std::min<std::size_t>(body.size(), 64));
    return head.find("webm") != std::string_view::npos ? "video/webm" : "video/x-matroska";
  }
  if (bytes_at(body, 257, "ustar")) return "application/x-tar";
  return std::nullopt;
}

struct Signature {
  std::string_view magic;
  std::string_view type;
};

// Checked in order; longer and more specific signatures come before their prefixes.
constexpr std::array<Signature, 42> kSignatures = {{
    // images
    {"\x89PNG\r\n\x1A\n"sv, "image/png"},
    {"\xFF\xD8\xFF"sv, "image/jpeg"},
    {"GIF87a"sv, "image/gif"},
    {"GIF89a"sv, "image/gif"},
    {"II*\0"sv, "image/tiff"},
    {"MM\0*"sv, "image/tiff"},
    {"\0\0\1\0"sv, "image/vnd.microsoft.icon"},
    {"BM"sv, "image/bmp"},
    {"\xFF\x0A"sv, "image/jxl"},
    {"8BPS"sv, "image/vnd.adobe.photoshop"},
    // audio
    {"ID3"sv, "audio/mpeg"},
    {"\xFF\xFB"sv, "audio/mpeg"},
    {"\xFF\xF3"sv, "audio/mpeg"},
    {"\xFF\xF2"sv, "audio/mpeg"},
    {"\xFF\xF1"sv, "audio/aac"},
    {"\xFF\xF9"sv, "audio/aac"},
    {"OggS"sv, "audio/ogg"},
    {"fLaC"sv, "audio/x-flac"},
    {"MThd"sv, "audio/midi"},
    {"#!AMR"sv, "audio/amr"},
    // video
    {"\0\0\1\xBA"sv, "video/mpeg"},
    {"\0\0\1\xB3"sv, "video/mpeg"},
    {"FLV\x01"sv, "video/x-flv"},
    // archives and documents
    {"\x1F\x8B"sv, "application/gzip"},
    {"BZh"sv, "application/x-bzip2"},
    {"\xFD"
     "7zXZ\0"sv,
     "application/x-xz"},
    {"7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    {"Rar!\x1A\x07"sv, "application/vnd.rar"},
    {"\x28\xB5\x2F\xFD"sv, "application/zstd"},
    {"%PDF-"sv, "application/pdf"},
    {"{\\rtf"sv, "application/rtf"},
    {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, "application/x-ole-storage"},
    {"SQLite format 3\0"sv, "application/vnd.sqlite3"},
    {"!<arch>\ndebian"sv, "application/vnd.debian.binary-package"},
    // fonts
    {"wOFF"sv, "font/woff"},
    {"wOF2"sv, "font/woff2"},
    {"\0\1\0\0\0"sv, "font/ttf"},
    {"OTTO"sv, "font/otf"},
    // executables
    {"\x7F"
     "ELF"sv,
     "application/x-executable"},
    {"MZ"sv, "application/vnd.microsoft.portable-executable"},
    {"\0asm"sv, "application/wasm"},
    {"\xCF\xFA\xED\xFE"sv, "application/x-mach-binary"},
}};

}  // namespace

std::string_view sniff_content_type(Bytes body) {
  if (looks_like_html(body)) return "text/html";
  if (auto type = sniff_container(body)) return *type;
  for (const Signature& signature : kSignatures) {
    if (bytes_at(body, 0, signature.magic)) return signature.type;
  }
  return {};
}

std::string_view content_type_for_extension(std::string_view requested_path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes = {{
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"bin", "application/octet-stream"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
  }};
  const std::size_t dot = requested_path.rfind('.');
  const std::string_view extension =
      dot == std::string_view::npos ? requested_path : requested_path.substr(dot + 1);
  for (const auto& [name, type] : kTypes) {
    if (name == extension) return type;
  }
  return "text/html";
}

std::string_view content_type(std::string_view requested_path, Bytes body) {
  if (!requested_path.ends_with(".svg")) {
    if (std::string_view sniffed = sniff_content_type(body); !sniffed.empty()) return sniffed;
  }
  return content_type_for_extension(requested_path);
}

}  // namespace korvane::host
