#pragma once
// Runs a piece of start-up work on a thread of its own with an 8 MiB stack and waits for it.
#include <functional>
#include <stdexcept>

namespace korvane::host {

class StartupThreadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws StartupThreadError when the thread cannot be created; exceptions thrown by
// `work` are passed on to the caller.
void run_on_startup_thread(const std::function<void()>& work);

}  // namespace korvane::host
