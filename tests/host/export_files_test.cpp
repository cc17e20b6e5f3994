// Writing an export to the file its save dialog returned, through the page's commands.
#include "export_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "command_dispatch.h"

namespace korvane::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Bounds each wait, so that an answer that never comes fails the test instead of hanging it; waits
// that succeed end as soon as they are notified.
constexpr auto PATIENCE = 10s;

// The text is the envelope of a resolved call or the message of a rejected one.
struct Answer {
  bool rejected = false;
  std::string text;
};

// One call's answer, which may come on the writer thread. A held answer keeps the thread that gives
// it waiting until released, as a slow disk keeps the writer: the work asked for after it waits too.
class Pending {
 public:
  Pending(bool held, std::atomic<int>& given) : held_(held), given_(given) {}

  // The answer is stored and announced before the thread blocks, so wait() returns while the giver
  // is still held. Waiting on the condition variable lets go of the mutex, which release() and the
  // readers need.
  void give(Answer answer) {
    std::unique_lock lock(mutex_);
    answer_ = std::move(answer);
    // The counter is shared by the calls of one test, so these numbers give the order of answers
    // across different calls.
    order_ = ++given_;
    thread_ = std::this_thread::get_id();
    changed_.notify_all();
    changed_.wait_for(lock, PATIENCE, [this] { return !held_; });
  }
  void release() {
    const std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  bool answered() {
    const std::lock_guard lock(mutex_);
    return answer_.has_value();
  }
  // The answer once given (waited for, within PATIENCE).
  Answer wait() {
    std::unique_lock lock(mutex_);
    // A timeout is turned into a rejected answer, so a test that expects success fails with this
    // text.
    if (!changed_.wait_for(lock, PATIENCE, [this] { return answer_.has_value(); })) {
      return {true, "no answer came"};
    }
    return *answer_;
  }
  // Which answer this was (1 for the first of the test), and the thread that gave it.
  int order() {
    wait();
    const std::lock_guard lock(mutex_);
    return order_;
  }
  std::thread::id thread() {
    wait();
    const std::lock_guard lock(mutex_);
    return thread_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_;
  std::atomic<int>& given_;
  std::optional<Answer> answer_;
  int order_ = 0;
  std::thread::id thread_;
};

// Shares the Pending with the test: the reply is handed over to the dispatch, and the answer must
// outlive it.
class RecordingReply : public CallReply {
 public:
  explicit RecordingReply(std::shared_ptr<Pending> pending) : pending_(std::move(pending)) {}
  void resolve(std::string envelope) override { pending_->give({false, std::move(envelope)}); }
  void reject(std::string message) override { pending_->give({true, std::move(message)}); }

 private:
  std::shared_ptr<Pending> pending_;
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
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders; what an earlier run left under the same name is removed first.
    folder_ = fs::temp_directory_path() / ("korvane-export-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Starts a call without waiting for its answer; `held`: the answer keeps its thread until released.
  std::shared_ptr<Pending> start(std::string_view name, const nlohmann::json& args, bool held = false,
                                 const CommandDispatch* dispatch = nullptr) {
    // The test keeps one reference and the reply the other, so either may go first.
    auto pending = std::make_shared<Pending>(held, given_);
    (dispatch != nullptr ? *dispatch : dispatch_).dispatch(name, args.dump(), std::make_unique<RecordingReply>(pending));
    return pending;
  }

  // Blocks until the answer is in, so steps written with call() run strictly one after another.
  Answer call(std::string_view name, const nlohmann::json& args) { return start(name, args)->wait(); }

  // Chooses `path` in the dialog (nothing: Cancel); the handle, or "" when none was given.
  std::string choose(std::optional<std::string> path, const std::string& proposed = "Article-2027-01-04.csv",
                     const CommandDispatch* dispatch = nullptr) {
    // Set before the call, because the chooser reads it when the command runs. The envelope's
    // "value" is null after Cancel, and otherwise an object whose "file" is the handle.
    chosen_ = std::move(path);
    const Answer answer = start("export_file_choose", {{"name", proposed}}, false, dispatch)->wait();
    EXPECT_FALSE(answer.rejected) << answer.text;
    const auto value = nlohmann::json::parse(answer.text).at("value");
    return value.is_null() ? "" : value.at("file").get<std::string>();
  }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename());
    // Directory iteration has no fixed order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Stands in for the dialog and answers within the call itself. It captures the fixture, so a
  // dispatch made from it must not be used after the fixture is gone.
  SaveChooser chooser() {
    return [this](std::string name, auto answered) {
      proposed_ = std::move(name);
      answered(chosen_);
    };
  }

  fs::path folder_;
  std::optional<std::string> chosen_;
  std::string proposed_;
  // Declared before files_, and so destroyed after it: answers given while files_ shuts down still
  // count here.
  std::atomic<int> given_{0};
  ExportFiles files_;
  // Built from files_, so it must be declared after it; it is then also destroyed first.
  CommandDispatch dispatch_{export_file_commands(files_, chooser())};
};

TEST_F(ExportFilesTest, WritesThePiecesInOrderAndNamesTheFileOnlyWhenComplete) {
  const std::string path = folder_ / "out.csv";
  {
    std::ofstream old(path);
    old << "the file that was there";
  }
  // The chosen name differs from the proposed one on purpose: the answer must carry the name from
  // the dialog, not the proposal.
  chosen_ = path;
  const Answer chosen = call("export_file_choose", {{"name", "../Article-2027-01-04.csv"}});
  ASSERT_FALSE(chosen.rejected) << chosen.text;
  const auto value = nlohmann::json::parse(chosen.text).at("value");
  EXPECT_EQ(value.at("name"), "out.csv");
  EXPECT_EQ(proposed_, "Article-2027-01-04.csv");  // the proposal is a plain file name
  const std::string file = value.at("file");
  // The page gets a handle of 32 characters and names the file by it in later calls, not by its
  // path.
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

// The null value in the answer comes back from choose() as "", so no handle exists to write to.
TEST_F(ExportFilesTest, CancelInTheDialogGivesNoFileAndWritesNothing) {
  EXPECT_EQ(choose(std::nullopt), "");
  EXPECT_TRUE(entries().empty());
}

TEST_F(ExportFilesTest, RefusesWritesThatAreNotTheNextPieceOfAnOpenFile) {
  const std::string file = choose((folder_ / "a.jsonl").string());
  ASSERT_FALSE(call("export_file_write", {{"file", file}, {"piece", 0}, {"text", "{}\n"}}).rejected);
  // Each entry breaks one rule, after piece 0 has been accepted: a repeated piece, a skipped one,
  // an unknown handle, a negative number, a missing text and a missing handle. The negative piece
  // is refused as a value, before its order is considered.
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
  // Piece 1 is still the next one, so the refused calls neither moved the count nor closed the
  // file; the content read at the end shows that none of their text was written.
  EXPECT_FALSE(call("export_file_write", {{"file", file}, {"piece", 1}, {"text", "[]\n"}}).rejected);
  EXPECT_FALSE(call("export_file_finish", {{"file", file}}).rejected);
  EXPECT_EQ(read(folder_ / "a.jsonl"), "{}\n[]\n");
}

TEST_F(ExportFilesTest, AnAbortedOrUnfinishedExportLeavesNothing) {
  const std::string file = choose((folder_ / "b.csv").string());
  ASSERT_FALSE(call("export_file_write", {{"file", file}, {"piece", 0}, {"text", "id\r\n"}}).rejected);
  EXPECT_FALSE(call("export_file_abort", {{"file", file}}).rejected);
  EXPECT_TRUE(entries().empty());
  // The abort closed the handle, so a later finish can't bring the file back.
  EXPECT_TRUE(call("export_file_finish", {{"file", file}}).rejected);
  EXPECT_TRUE(entries().empty());
  {
    // Opened directly, without the commands, so that leaving the scope destroys the ExportFiles
    // while its export is still open. The one entry seen before that is the partial file.
    ExportFiles ending;
    ASSERT_TRUE(ending.open((folder_ / "c.csv").string()).error.empty());
    EXPECT_EQ(entries().size(), 1u);
  }
  EXPECT_TRUE(entries().empty());  // the program ended before the export did
}

TEST_F(ExportFilesTest, AFolderThatCannotBeWrittenIsRefusedWithItsReason) {
  // The parent folder does not exist, so the choice itself is refused: the partial file is created
  // when the name is chosen, not at the first piece.
  chosen_ = (folder_ / "missing" / "d.csv").string();
  const Answer answer = call("export_file_choose", {{"name", "d.csv"}});
  EXPECT_TRUE(answer.rejected);
  EXPECT_NE(answer.text.find("The file could not be saved: "), std::string::npos) << answer.text;
  EXPECT_NE(answer.text.find("No such file or directory"), std::string::npos) << answer.text;
}

// Writes past `bytes` into any file of this process fail with EFBIG while this lives, as they do
// on a disk that cannot take more.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // By default this signal ends the process. Ignored, it lets the write return EFBIG instead.
    // The previous handler is kept for the destructor.
    ignored_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered; the hard limit stays, so the destructor may raise the soft
    // one again without privileges.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, ignored_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*ignored_)(int) = SIG_DFL;
};

// Compared as the whole message, so a refusal for another reason does not pass.
const std::string NOT_OPEN = "The file could not be saved: no export file is open under this handle";

nlohmann::json piece(const std::string& file, int number, const std::string& text) {
  return {{"file", file}, {"piece", number}, {"text", text}};
}

TEST_F(ExportFilesTest, CallsReturnWhileTheWriterIsBusyAndTheWorkKeepsItsOrder) {
  const fs::path path = folder_ / "ordered.csv";
  const std::string file = choose(path.string());
  // The first piece's answer holds the writer, as a slow disk would.
  const auto first = start("export_file_write", piece(file, 0, "id\r\n"), true);
  // The answer is in, yet the writer is still inside give(), so whatever is asked for from here on
  // queues behind it.
  ASSERT_FALSE(first->wait().rejected) << first->wait().text;
  const auto second = start("export_file_write", piece(file, 1, "1\r\n"));
  const auto finished = start("export_file_finish", {{"file", file}});
  // Both calls came back without waiting for the disk, and nothing has the chosen name yet.
  EXPECT_FALSE(second->answered());
  // These checks don't wait. Had either call run on the calling thread, its answer would be there
  // already.
  EXPECT_FALSE(finished->answered());
  EXPECT_FALSE(fs::exists(path));
  first->release();
  EXPECT_FALSE(second->wait().rejected) << second->wait().text;
  EXPECT_FALSE(finished->wait().rejected) << finished->wait().text;
  // Both numbers come from the shared counter: with the first piece as the second or later answer
  // of this test, the write must still get a lower number than the finish.
  EXPECT_LT(second->order(), finished->order());  // the finish waited for the write asked before it
  // The answer comes from the writer, not from the thread that made the call.
  EXPECT_NE(second->thread(), std::this_thread::get_id());
  EXPECT_EQ(read(path), "id\r\n1\r\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"ordered.csv"});
}

TEST_F(ExportFilesTest, AnAbortWhileAWriteIsUnderWayRemovesTheFileAfterIt) {
  const std::string file = choose((folder_ / "dropped.csv").string());
  const auto first = start("export_file_write", piece(file, 0, "id\r\n"), true);
  ASSERT_FALSE(first->wait().rejected) << first->wait().text;
  const auto aborted = start("export_file_abort", {{"file", file}});
  EXPECT_FALSE(aborted->answered());
  // The abort has been accepted, but the partial file has to stay until the write ahead of it is
  // over.
  EXPECT_EQ(entries().size(), 1u);  // not closed nor removed under the write
  // The handle is refused at once from now on, as it is once the file is gone.
  const std::pair<std::string, nlohmann::json> refused[] = {
      {"export_file_write", piece(file, 1, "1\r\n")},
      {"export_file_finish", {{"file", file}}},
  };
  // call() waits for each answer while the writer is still held, so these refusals can't have been
  // queued behind the write.
  for (const auto& [name, args] : refused) {
    const Answer answer = call(name, args);
    EXPECT_TRUE(answer.rejected) << name;
    EXPECT_EQ(answer.text, NOT_OPEN) << name;
  }
  first->release();
  EXPECT_FALSE(aborted->wait().rejected) << aborted->wait().text;
  // Checked after the abort's answer, which therefore has to come after the removal.
  EXPECT_TRUE(entries().empty());
}

TEST_F(ExportFilesTest, AFailedWriteDropsTheFileAndTheWorkQueuedBehindItIsRefused) {
  const fs::path path = folder_ / "large.csv";
  // The first piece, "id\r\n", is exactly 4 bytes and fits. The second starts at offset 4, already
  // at the limit, so none of its 18 bytes can be written.
  const FileSizeLimit limit(4);
  // Both kinds of work are tried behind the failing write. The second turn can reuse the path
  // because the first has to leave nothing there.
  for (const std::string behind_it : {"export_file_write", "export_file_finish"}) {
    SCOPED_TRACE(behind_it);
    const std::string file = choose(path.string());
    // Holding the writer here ensures that the failing piece and the work behind it are both
    // queued before the failure happens.
    const auto first = start("export_file_write", piece(file, 0, "id\r\n"), true);
    ASSERT_FALSE(first->wait().rejected) << first->wait().text;
    const auto failing = start("export_file_write", piece(file, 1, "1,more than fits\r\n"));
    const auto behind = start(behind_it, behind_it == "export_file_write" ? piece(file, 2, "2\r\n")
                                                                          : nlohmann::json{{"file", file}});
    first->release();
    EXPECT_TRUE(failing->wait().rejected);
    EXPECT_EQ(failing->wait().text, "The file could not be saved: " + path.string() + ": File too large");
    EXPECT_TRUE(behind->wait().rejected);
    // The work behind was accepted when it was asked for, but by its turn the failure has closed
    // the file, so it gets the refusal for a closed handle and not the disk's error.
    EXPECT_EQ(behind->wait().text, NOT_OPEN);
    EXPECT_TRUE(entries().empty());
    // Once the failure is answered the handle is closed, whichever piece comes.
    EXPECT_EQ(call("export_file_write", piece(file, 1, "1\r\n")).text, NOT_OPEN);
  }
}

TEST_F(ExportFilesTest, AFinishThatCannotNameTheFileDropsItWithItsReason) {
  const fs::path taken = folder_ / "taken.csv";
  // A directory that isn't empty sits under the chosen name. Choosing and writing still work,
  // since they use the partial file's own name; only giving it the final name fails.
  fs::create_directories(taken / "inside");
  const std::string file = choose(taken.string());
  ASSERT_FALSE(call("export_file_write", piece(file, 0, "id\r\n")).rejected);
  const Answer answer = call("export_file_finish", {{"file", file}});
  EXPECT_TRUE(answer.rejected);
  EXPECT_EQ(answer.text, "The file could not be saved: " + taken.string() + ": Is a directory");
  // The partial file is gone, and the directory that was in the way is untouched.
  EXPECT_EQ(entries(), std::vector<std::string>{"taken.csv"});
  EXPECT_TRUE(fs::is_directory(taken));
}

TEST_F(ExportFilesTest, ClosingTheProgramFinishesTheWorkUnderWayAndLeavesNoHiddenFile) {
  // Held by pointer, so the test decides when the program "ends". The dispatch below refers to
  // this object and is not used after the reset.
  auto files = std::make_unique<ExportFiles>();
  const CommandDispatch dispatch(export_file_commands(*files, chooser()));
  const std::string open = choose((folder_ / "open.csv").string(), "open.csv", &dispatch);
  const std::string done = choose((folder_ / "done.csv").string(), "done.csv", &dispatch);
  const auto first = start("export_file_write", piece(open, 0, "id\r\n"), true, &dispatch);
  ASSERT_FALSE(first->wait().rejected) << first->wait().text;
  // Work for two exports waits behind the held write: another piece for the one that stays open,
  // and a piece and the finish for the one that completes.
  const std::shared_ptr<Pending> queued[] = {
      start("export_file_write", piece(open, 1, "1\r\n"), false, &dispatch),
      start("export_file_write", piece(done, 0, "2\r\n"), false, &dispatch),
      start("export_file_finish", {{"file", done}}, false, &dispatch),
  };
  for (const auto& pending : queued) EXPECT_FALSE(pending->answered());
  // The destructor has to wait for the writer, which this test holds, so it runs on a thread of
  // its own; here it would keep release() from being reached.
  std::thread ending([&files] { files.reset(); });
  // Lets the end get under way while the writer is held; the checks below hold either way.
  std::this_thread::sleep_for(50ms);
  first->release();
  ending.join();
  for (const auto& pending : queued) {
    // Checked without waiting: the destructor has returned, so the queued work must have been
    // answered before it did.
    EXPECT_TRUE(pending->answered());
    EXPECT_FALSE(pending->wait().rejected) << pending->wait().text;
  }
  // Both pieces of the open export were accepted, but without a finish its partial file is removed
  // at the end, while the finished one keeps its name and content.
  EXPECT_EQ(entries(), std::vector<std::string>{"done.csv"});  // the open export left nothing
  EXPECT_EQ(read(folder_ / "done.csv"), "2\r\n");
}

}  // namespace
}  // namespace korvane::host
