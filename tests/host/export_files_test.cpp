// Writing an export to the file its save dialog returned, through the page's commands.
#include "export_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "command_dispatch.h"

namespace korvane::host {
namespace {

namespace fs = std::filesystem;

struct Answer {
  bool rejected = false;
  std::string text;
};

class RecordingReply : public CallReply {
 public:
  explicit RecordingReply(Answer& answer) : answer_(answer) {}
  void resolve(std::string envelope) override { answer_ = {false, std::move(envelope)}; }
  void reject(std::string message) override { answer_ = {true, std::move(message)}; }

 private:
  Answer& answer_;
};

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ExportFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("korvane-export-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  Answer call(std::string_view name, const nlohmann::json& args) {
    Answer answer;
    dispatch_.dispatch(name, args.dump(), std::make_unique<RecordingReply>(answer));
    return answer;
  }

  // Chooses `path` in the dialog (nothing: Cancel); the handle, or "" when none was given.
  std::string choose(std::optional<std::string> path, const std::string& proposed = "Article-2027-01-04.csv") {
    chosen_ = std::move(path);
    const Answer answer = call("export_file_choose", {{"name", proposed}});
    EXPECT_FALSE(answer.rejected) << answer.text;
    const auto value = nlohmann::json::parse(answer.text).at("value");
    return value.is_null() ? "" : value.at("file").get<std::string>();
  }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
  std::optional<std::string> chosen_;
  std::string proposed_;
  ExportFiles files_;
  CommandDispatch dispatch_{export_file_commands(files_, [this](std::string name, auto answered) {
    proposed_ = std::move(name);
    answered(chosen_);
  })};
};

TEST_F(ExportFilesTest, WritesThePiecesInOrderAndNamesTheFileOnlyWhenComplete) {
  const std::string path = folder_ / "out.csv";
  {
    std::ofstream old(path);
    old << "the file that was there";
  }
  chosen_ = path;
  const Answer chosen = call("export_file_choose", {{"name", "../Article-2027-01-04.csv"}});
  ASSERT_FALSE(chosen.rejected) << chosen.text;
  const auto value = nlohmann::json::parse(chosen.text).at("value");
  EXPECT_EQ(value.at("name"), "out.csv");
  EXPECT_EQ(proposed_, "Article-2027-01-04.csv");  // the proposal is a plain file name
  const std::string file = value.at("file");
  EXPECT_EQ(file.size(), 32u);

  EXPECT_FALSE(call("export_file_write", {{"file", file}, {"piece", 0}, {"text", "id,title\r\n"}}).rejected);
  EXPECT_FALSE(call("export_file_write", {{"file", file}, {"piece", 1}, {"text", "1,Grüße 🎉\r\n"}}).rejected);
  EXPECT_EQ(read(path), "the file that was there");  // replaced only by the whole new file
  EXPECT_EQ(entries().size(), 2u);                   // the hidden partial beside it
  EXPECT_FALSE(call("export_file_finish", {{"file", file}}).rejected);
  EXPECT_EQ(read(path), "id,title\r\n1,Grüße 🎉\r\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"out.csv"});
  // Once finished, the handle writes nothing more.
  const Answer late = call("export_file_write", {{"file", file}, {"piece", 2}, {"text", "more"}});
  EXPECT_TRUE(late.rejected);
  EXPECT_EQ(read(path), "id,title\r\n1,Grüße 🎉\r\n");
}

TEST_F(ExportFilesTest, CancelInTheDialogGivesNoFileAndWritesNothing) {
  EXPECT_EQ(choose(std::nullopt), "");
  EXPECT_TRUE(entries().empty());
}

TEST_F(ExportFilesTest, RefusesWritesThatAreNotTheNextPieceOfAnOpenFile) {
  const std::string file = choose((folder_ / "a.jsonl").string());
  ASSERT_FALSE(call("export_file_write", {{"file", file}, {"piece", 0}, {"text", "{}\n"}}).rejected);
  const std::pair<nlohmann::json, std::string> refused[] = {
      {{{"file", file}, {"piece", 0}, {"text", "again"}}, "piece 0 comes out of order (expected 1)"},
      {{{"file", file}, {"piece", 2}, {"text", "skipped"}}, "piece 2 comes out of order (expected 1)"},
      {{{"file", "0123456789abcdef0123456789abcdef"}, {"piece", 1}, {"text", "x"}}, "no export file is open under this handle"},
      {{{"file", file}, {"piece", -1}, {"text", "x"}}, "\"piece\" must be a whole number"},
      {{{"file", file}, {"piece", 1}}, "\"text\" must be a string"},
      {{{"path", "/tmp/x"}, {"piece", 1}, {"text", "x"}}, "\"file\" must be a string"},
  };
  for (const auto& [args, message] : refused) {
    const Answer answer = call("export_file_write", args);
    EXPECT_TRUE(answer.rejected) << args;
    EXPECT_NE(answer.text.find(message), std::string::npos) << answer.text;
  }
  EXPECT_FALSE(call("export_file_write", {{"file", file}, {"piece", 1}, {"text", "[]\n"}}).rejected);
  EXPECT_FALSE(call("export_file_finish", {{"file", file}}).rejected);
  EXPECT_EQ(read(folder_ / "a.jsonl"), "{}\n[]\n");
}

TEST_F(ExportFilesTest, AnAbortedOrUnfinishedExportLeavesNothing) {
  const std::string file = choose((folder_ / "b.csv").string());
  ASSERT_FALSE(call("export_file_write", {{"file", file}, {"piece", 0}, {"text", "id\r\n"}}).rejected);
  EXPECT_FALSE(call("export_file_abort", {{"file", file}}).rejected);
  EXPECT_TRUE(entries().empty());
  EXPECT_TRUE(call("export_file_finish", {{"file", file}}).rejected);
  EXPECT_TRUE(entries().empty());
  {
    ExportFiles ending;
    ASSERT_TRUE(ending.open((folder_ / "c.csv").string()).error.empty());
    EXPECT_EQ(entries().size(), 1u);
  }
  EXPECT_TRUE(entries().empty());  // the program ended before the export did
}

TEST_F(ExportFilesTest, AFolderThatCannotBeWrittenIsRefusedWithItsReason) {
  chosen_ = (folder_ / "missing" / "d.csv").string();
  const Answer answer = call("export_file_choose", {{"name", "d.csv"}});
  EXPECT_TRUE(answer.rejected);
  EXPECT_NE(answer.text.find("The file could not be saved: "), std::string::npos) << answer.text;
  EXPECT_NE(answer.text.find("No such file or directory"), std::string::npos) << answer.text;
}

}  // namespace
}  // namespace korvane::host
