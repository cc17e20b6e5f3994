// The media type of a served file: HTML and binary signatures first, then the extension.
#include "content_type.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane::host {
namespace {

using namespace std::string_literals;

std::string type_of(const std::string& path, const std::string& body) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.data());
  return std::string(content_type(path, {bytes, body.size()}));
}

std::string bytes(std::initializer_list<int> values, std::string tail = {}) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out + tail;
}

struct Case {
  const char* path;
  std::string body;
  const char* type;
};

TEST(ContentType, HtmlSignaturesWinOverTheExtension) {
  const Case cases[] = {
      {"a.js", "<!DOCTYPE HTML>", "text/html"},
      {"a.js", "<!doctype html>\n<html>", "text/html"},
      {"a.css", " \t\r\n\f<html lang=\"en\">", "text/html"},
      {"a.json", "<HEAD>", "text/html"},
      {"a.txt", "<script src=x>", "text/html"},
      {"a.txt", "<iframe>", "text/html"},
      {"a.txt", "<h1>Title</h1>", "text/html"},
      {"a.txt", "<div class=x>", "text/html"},
      {"a.txt", "<font>", "text/html"},
      {"a.txt", "<table>", "text/html"},
      {"a.txt", "<a href=x>", "text/html"},
      {"a.txt", "<style>", "text/html"},
      {"a.txt", "<title>", "text/html"},
      {"a.txt", "<b>", "text/html"},
      {"a.txt", "<body>", "text/html"},
      {"a.txt", "<br>", "text/html"},
      {"a.txt", "<p>", "text/html"},
      {"a.txt", "<!-- note -->", "text/html"},
      // The opening must end in ">" or a space.
      {"a.txt", "<bx>", "text/plain"},
      {"a.txt", "<p", "text/plain"},
      {"a.txt", "<html\n>", "text/plain"},
      {"a.txt", "<?xml version=\"1.0\"?>", "text/plain"},
      {"a.js", "x<html>", "text/javascript"},
      // ".svg" names are typed by their extension whatever their body.
      {"logo.svg", "<html>", "image/svg+xml"},
      {"logo.svg", "\x89PNG\r\n\x1A\n", "image/svg+xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(type_of(c.path, c.body), c.type) << c.path << " " << c.body;
}

TEST(ContentType, BinarySignaturesWinOverTheExtension) {
  const Case cases[] = {
      {"x.js", "\x89PNG\r\n\x1A\n....", "image/png"},
      {"x.js", bytes({0xFF, 0xD8, 0xFF, 0xE0}), "image/jpeg"},
      {"x.js", "GIF89a....", "image/gif"},
      {"x.js", "GIF87a....", "image/gif"},
      {"x.js", "RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
      {"x.js", "BM....", "image/bmp"},
      {"x.js", bytes({'I', 'I', '*', 0}), "image/tiff"},
      {"x.js", bytes({'M', 'M', 0, '*'}), "image/tiff"},
      {"x.js", bytes({0, 0, 1, 0, 1, 0}), "image/vnd.microsoft.icon"},
      {"x.js", "ID3\x03", "audio/mpeg"},
      {"x.js", "OggS\0"s, "audio/ogg"},
      {"x.js", "fLaC", "audio/x-flac"},
      {"x.js", "RIFF\x10\0\0\0WAVEfmt "s, "audio/x-wav"},
      {"x.js", bytes({0, 0, 0, 0x20}, "ftypisom"), "video/mp4"},
      {"x.js", bytes({0, 0, 0, 0x20}, "ftypqt  "), "video/quicktime"},
      {"x.js", bytes({0x1A, 0x45, 0xDF, 0xA3}, "\x42\x82\x84webm"), "video/webm"},
      {"x.js", "RIFF\x10\0\0\0AVI LIST"s, "video/x-msvideo"},
      {"x.js", "PK\x03\x04\x14\0\0\0"s, "application/zip"},
      {"x.js", std::string("PK\x03\x04", 4) + std::string(26, '\0') + "word/document.xml",
       "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"x.js", bytes({0x1F, 0x8B, 8}), "application/gzip"},
      {"x.js", std::string(257, ' ') + "ustar", "application/x-tar"},
      {"x.js", "%PDF-1.7", "application/pdf"},
      {"x.js", bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}),
       "application/x-ole-storage"},
      {"x.js", "wOF2....", "font/woff2"},
      {"x.js", "wOFF....", "font/woff"},
      {"x.js", bytes({0, 1, 0, 0, 0}), "font/ttf"},
      {"x.js", "OTTO", "font/otf"},
      {"x.js",
       "\x7F"
       "ELF\x02",
       "application/x-executable"},
      {"x.js", "MZ\x90\0"s, "application/vnd.microsoft.portable-executable"},
      {"x.js", bytes({0, 'a', 's', 'm', 1}), "application/wasm"},
  };
  for (const Case& c : cases) EXPECT_EQ(type_of(c.path, c.body), c.type) << c.type;
}

TEST(ContentType, OtherwiseTheExtensionDecides) {
  const Case cases[] = {
      {"a.css", "", "text/css"},
      {"a.less", "", "text/css"},
      {"a.sass", "", "text/css"},
      {"a.styl", "", "text/css"},
      {"a.csv", "a,b", "text/csv"},
      {"a.html", "plain", "text/html"},
      {"a.ico", "x", "image/vnd.microsoft.icon"},
      {"assets/index-AbCd1234.js", "import x", "text/javascript"},
      {"a.mjs", "", "text/javascript"},
      {"a.json", "{}", "application/json"},
      {"a.jsonld", "{}", "application/ld+json"},
      {"a.mp4", "", "video/mp4"},
      {"a.bin", "", "application/octet-stream"},
      {"a.rtf", "", "application/rtf"},
      {"a.svg", "", "image/svg+xml"},
      {"a.txt", "", "text/plain"},
      // Anything else, a name without ".", and text after the last "." only.
      {"a.wasm", "", "text/html"},
      {"korvane-ui", "", "text/html"},
      {"archive.json.gz", "", "text/html"},
      {"dir.json/file", "", "text/html"},
      {"A.CSS", "", "text/html"},
  };
  for (const Case& c : cases) EXPECT_EQ(type_of(c.path, c.body), c.type) << c.path;
}

}  // namespace
}  // namespace korvane::host
