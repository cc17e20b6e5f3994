#pragma once
// Hands work from any thread to the thread that runs the main loop, never running it inline
// on the calling thread. Once the loop has ended, work is dropped instead: nothing is
// delivered to a web engine that is shutting down, and nothing runs on a worker.
#include <glib.h>

#include <functional>
#include <memory>

namespace korvane::host::gtk {

// Copies share one state: the shell keeps one and every pending answer a copy.
class MainThreadDelivery {
 public:
  // `context` is the one the main loop runs; nullptr is the default context.
  explicit MainThreadDelivery(GMainContext* context = nullptr);

  // From any thread: `work` runs later on the loop's thread, unless the loop has ended by
  // then. Dropped work is destroyed unrun, on whichever thread drops it, so it must own
  // nothing that only the main thread may release.
  void deliver(std::function<void()> work) const;

  // On the loop's thread, once the loop has returned: from now on, work is dropped.
  void loop_ended() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace korvane::host::gtk
