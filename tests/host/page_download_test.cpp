// Which downloads are the page's own, and the names their save dialog proposes.
#include "page_download.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane::host {
namespace {

constexpr const char* PAGE = "korvane://localhost/index.html";
constexpr const char* BLOB = "blob:korvane://localhost/5f58a9f8-c360-4400-8f95-608181832203";

TEST(PageDownload, OnlyObjectUrlsOfTheOwnOriginAreThePagesOwn) {
  const std::pair<const char*, bool> cases[] = {
      {BLOB, true},
      {"BLOB:KORVANE://LOCALHOST/5f58a9f8", true},
      {"blob:korvane://localhost/", false},  // no object id
      {"blob:korvane://localhost", false},
      {"blob:korvane://localhost?x/5f58a9f8", false},
      {"blob:korvane://localhost.evil/5f58a9f8", false},
      {"blob:korvane://localhost:1/5f58a9f8", false},
      {"blob:http://127.0.0.1:8080/5f58a9f8", false},
      {"blob:null/5f58a9f8", false},
      {"blob:", false},
      {"korvane://localhost/korvane-ui/favicon.svg", false},  // own files are not downloads
      {"data:text/plain,hello", false},
      {"http://127.0.0.1/x.txt", false},
      {"blobkorvane://localhost/5f58a9f8", false},
      {"", false},
  };
  for (const auto& [uri, own] : cases) {
    EXPECT_EQ(is_own_blob_url(uri), own) << uri;
    EXPECT_EQ(is_page_download(uri, PAGE), own) << uri;
  }
}

TEST(PageDownload, AViewThatShowsNoOwnPageMakesNone) {
  for (const char* page : {"", "about:blank", "http://127.0.0.1/", "blob:korvane://localhost/x"}) {
    EXPECT_FALSE(is_page_download(BLOB, page)) << page;
  }
}

TEST(PageDownload, ProposedNamesAreOneSegmentWithoutLeadingDotsOrControls) {
  const std::pair<std::string, std::string> cases[] = {
      {"Article-2027-01-02.jsonl", "Article-2027-01-02.jsonl"},
      {"Wörter Café-2027-01-02.csv", "Wörter Café-2027-01-02.csv"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"C:\\Users\\x\\evil.csv", "evil.csv"},
      {"dir/", "export"},
      {".hidden.json", "hidden.json"},
      {". . .x", "x"},
      {"..", "export"},
      {"  padded.csv  ", "padded.csv"},
      {"line\nbreak\t.csv", "linebreak.csv"},
      {std::string("nul\0byte.csv", 12), "nulbyte.csv"},
      {"del\x7F.csv", "del.csv"},
      {"bad\xFF.csv", "bad\xEF\xBF\xBD.csv"},
      {"", "export"},
      {"   ", "export"},
  };
  for (const auto& [suggested, proposed] : cases) {
    EXPECT_EQ(save_file_name(suggested), proposed) << suggested;
  }
}

TEST(PageDownload, LongNamesAreCutToTheFileSystemsLimitKeepingTheExtension) {
  const std::string long_class(300, 'A');
  const std::string proposed = save_file_name(long_class + "-2027-01-02.jsonl");
  EXPECT_EQ(proposed, std::string(MAX_SAVE_NAME_BYTES - 6, 'A') + ".jsonl");

  // A cut never splits a character: "é" is two bytes, and 127 of them fit in 255.
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "é";
  EXPECT_EQ(save_file_name(accented), accented.substr(0, 254));

  // A long tail after the last dot is no extension: the name is cut like any other.
  const std::string dotted = "a." + std::string(300, 'b');
  EXPECT_EQ(save_file_name(dotted), dotted.substr(0, MAX_SAVE_NAME_BYTES));
  EXPECT_EQ(save_file_name(std::string(MAX_SAVE_NAME_BYTES, 'c')),
            std::string(MAX_SAVE_NAME_BYTES, 'c'));
}


// Where the next dialog opens and where a save's hidden partial goes.
TEST(PageDownload, TheFolderOfAChosenPathIsAllBeforeItsLastSlash) {
  EXPECT_EQ(folder_of("/home/ada/exports/Article.csv"), "/home/ada/exports");
  EXPECT_EQ(folder_of("/Article.csv"), "/");
  EXPECT_EQ(folder_of("Article.csv"), ".");
}

}  // namespace
}  // namespace korvane::host
