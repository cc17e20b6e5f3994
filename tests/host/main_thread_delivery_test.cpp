// Handing results to the main loop: run on the loop's thread, never on the thread that hands
// them over, and dropped once the loop has ended.
#include "main_thread_delivery.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

namespace korvane::host::gtk {
namespace {

// The default context, as in the program, driven by the test's thread as the program's main
// thread drives it. Nobody owns it while no loop runs, as after the program's loop returned:
// then any thread may acquire it, and g_main_context_invoke would run work right there.
class Loop {
 public:
  Loop()
      : context_(g_main_context_ref(g_main_context_default())),
        loop_(g_main_loop_new(context_, FALSE)) {}
  ~Loop() {
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  GMainLoop* loop() const { return loop_; }

  // Runs until something quits the loop; a bound ends a run that nothing would end.
  void run() {
    GSource* bound = g_timeout_source_new_seconds(30);
    g_source_set_callback(
        bound,
        [](gpointer loop) {
          ADD_FAILURE() << "nothing ended the loop";
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_, nullptr);
    g_source_attach(bound, context_);
    g_main_loop_run(loop_);
    g_source_destroy(bound);
    g_source_unref(bound);
  }

  // Dispatches whatever is ready, as a stray iteration after the loop's end would.
  void dispatch_ready() {
    while (g_main_context_iteration(context_, FALSE)) {
    }
  }

 private:
  GMainContext* context_;
  GMainLoop* loop_;
};

// What became of one piece of work: the thread it ran on, and whether it is gone.
struct Trace {
  std::optional<std::thread::id> ran_on;
  bool destroyed = false;
};

// Work that records where it runs and, through what it owns, when it is destroyed.
std::function<void()> traced(Trace& trace, GMainLoop* quit = nullptr) {
  auto owned = std::shared_ptr<Trace>(&trace, [](Trace* t) { t->destroyed = true; });
  return [owned, quit] {
    owned->ran_on = std::this_thread::get_id();
    if (quit != nullptr) g_main_loop_quit(quit);
  };
}

void from_worker(const std::function<void()>& hand_over) { std::thread(hand_over).join(); }

TEST(MainThreadDelivery, RunsWorkFromAWorkerOnTheLoopsThread) {
  Loop loop;
  const MainThreadDelivery delivery;
  Trace trace;
  std::thread worker([&] { delivery.deliver(traced(trace, loop.loop())); });
  loop.run();
  worker.join();
  EXPECT_EQ(trace.ran_on, std::this_thread::get_id());
  EXPECT_TRUE(trace.destroyed);
}

TEST(MainThreadDelivery, NeverRunsWorkOnTheThreadThatHandsItOver) {
  Loop loop;
  const MainThreadDelivery delivery;
  Trace from_main;
  Trace from_other;
  // No loop runs: work waits for the loop's thread, also when handed over from that thread.
  delivery.deliver(traced(from_main));
  from_worker([&] { delivery.deliver(traced(from_other)); });
  EXPECT_FALSE(from_main.ran_on.has_value());
  EXPECT_FALSE(from_other.ran_on.has_value());

  loop.dispatch_ready();
  EXPECT_EQ(from_main.ran_on, std::this_thread::get_id());
  EXPECT_EQ(from_other.ran_on, std::this_thread::get_id());
}

TEST(MainThreadDelivery, DropsWorkOnceTheLoopHasEnded) {
  Loop loop;
  const MainThreadDelivery delivery;
  Trace waiting;  // handed over while the loop ran, not yet dispatched when it ended
  Trace late;     // handed over by a worker after the loop ended
  Trace late_on_main;
  delivery.deliver([&] {
    delivery.deliver(traced(waiting));
    g_main_loop_quit(loop.loop());
  });
  loop.run();
  delivery.loop_ended();
  from_worker([&] { delivery.deliver(traced(late)); });
  delivery.deliver(traced(late_on_main));

  loop.dispatch_ready();
  for (const Trace* trace : {&waiting, &late, &late_on_main}) {
    EXPECT_FALSE(trace->ran_on.has_value());
    EXPECT_TRUE(trace->destroyed);
  }
}

}  // namespace
}  // namespace korvane::host::gtk
