// Start-up: the 8 MiB start-up thread, and a start without a display.
#include <gtest/gtest.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "startup_thread.h"

extern char** environ;

namespace korvane::host {
namespace {

TEST(StartupThread, RunsTheWorkOnA8MiBStackAndPassesFailuresOn) {
  // Written on the other thread and read after the call, which relies on run_on_startup_thread
  // returning only once the work is done.
  std::size_t stack = 0;
  bool other_thread = false;
  const pthread_t caller = pthread_self();
  run_on_startup_thread([&] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    other_thread = !pthread_equal(caller, pthread_self());
  });
  EXPECT_TRUE(other_thread);
  // At least 8 MiB, since the system may round a stack size up.
  EXPECT_GE(stack, 8u * 1024 * 1024);
  // An exception leaving a thread's function would end the process, so it has to be carried over
  // and thrown again in the caller.
  EXPECT_THROW(run_on_startup_thread([] { throw std::runtime_error("no config"); }),
               std::runtime_error);
}

// A status of -1 means no exit code: the child was not started or was ended by a signal.
struct ChildRun {
  int status = -1;
  std::string err;
};

// Runs `program` with no display in its environment; arguments are given to show they are ignored.
ChildRun run_without_display(const std::string& program) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // An inherited ASAN_OPTIONS is dropped so that the entry added below is the only one.
    if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
        entry.starts_with("ASAN_OPTIONS=")) {
      continue;
    }
    env_text.push_back(entry);
  }
  env_text.push_back("ASAN_OPTIONS=detect_leaks=0");  // GTK keeps its one-time allocations
  std::vector<char*> env;
  // Pointers are taken only once env_text is complete, because growing the vector may move the
  // strings.
  for (std::string& entry : env_text) env.push_back(entry.data());
  env.push_back(nullptr);
  std::string arg0 = program, arg1 = "--help", arg2 = "--display=:0";
  char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};

  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must be closed before reading, or the read loop would never
  // see the end of the pipe.
  close(pipe_fds[1]);
  ChildRun run;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) run.err.append(buffer, n);
  close(pipe_fds[0]);
  if (spawned != 0) return run;
  int status = 0;
  // Waits only after the pipe is drained; a child blocked on a full pipe would never exit.
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(Startup, WithoutADisplayWritesOneLineAndEndsWith101) {
  for (const char* program : {KORVANE_UI_BIN, KORVANE_UI_AUTOMATION_BIN}) {
    const ChildRun run = run_without_display(program);
    EXPECT_EQ(run.status, 101) << program;
    // Compares everything written to stderr, so an additional warning fails too.
    EXPECT_EQ(run.err, "running the application failed: cannot open display\n") << program;
  }
}

}  // namespace
}  // namespace korvane::host
