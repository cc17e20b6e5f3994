/*
 * Runs the work on a pthread, whose attributes allow a stack size to be set, and carries an
 * exception from it back to the caller through a shared Job.
 */
#include "startup_thread.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <string>

namespace korvane::host {
namespace {

constexpr std::size_t kStackSize = 8 * 1024 * 1024;

struct Job {
  const std::function<void()>* work;
  std::exception_ptr failure;
};

void* run_job(void* data) {
  auto* job = static_cast<Job*>(data);
  try {
    (*job->work)();
  } catch (...) {
    // An exception must not leave a thread's start function, so it is stored here and rethrown
    // after the join.
    job->failure = std::current_exception();
  }
  return nullptr;
}

class ThreadAttributes {
 public:
  ThreadAttributes() { pthread_attr_init(&attr_); }
  // Runs also when fail() throws, so the attributes are released on each path.
  ~ThreadAttributes() { pthread_attr_destroy(&attr_); }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  pthread_attr_t* get() { return &attr_; }

 private:
  pthread_attr_t attr_;
};

[[noreturn]] void fail(int code) {
  throw StartupThreadError("unable to create thread with 8MiB stack: " +
                           std::string(std::strerror(code)));
}

}  // namespace

void run_on_startup_thread(const std::function<void()>& work) {
  ThreadAttributes attributes;
  if (int code = pthread_attr_setstacksize(attributes.get(), kStackSize)) fail(code);
  // Lives on the caller's stack; the join below keeps it valid for the thread and makes reading
  // failure free of a race.
  Job job{&work, nullptr};
  pthread_t thread;
  if (int code = pthread_create(&thread, attributes.get(), run_job, &job)) fail(code);
  pthread_join(thread, nullptr);
  if (job.failure) std::rethrow_exception(job.failure);
}

}  // namespace korvane::host
