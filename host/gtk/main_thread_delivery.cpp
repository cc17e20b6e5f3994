#include "main_thread_delivery.h"

#include <atomic>
#include <utility>

namespace korvane::host::gtk {

struct MainThreadDelivery::State {
  explicit State(GMainContext* given)
      : context(g_main_context_ref(given != nullptr ? given : g_main_context_default())) {}
  ~State() { g_main_context_unref(context); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  GMainContext* context;
  std::atomic<bool> ended{false};
};

namespace {

struct Pending {
  std::shared_ptr<const std::atomic<bool>> ended;  // shares ownership of the whole state
  std::function<void()> work;
};

gboolean run(gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  // Checked again here: a source attached just before the loop ended may still be
  // dispatched by a later iteration of the context.
  if (!pending->ended->load()) pending->work();
  return G_SOURCE_REMOVE;
}

void destroy(gpointer data) { delete static_cast<Pending*>(data); }

}  // namespace

MainThreadDelivery::MainThreadDelivery(GMainContext* context)
    : state_(std::make_shared<State>(context)) {}

void MainThreadDelivery::deliver(std::function<void()> work) const {
  if (state_->ended.load()) return;
  // An idle source, unlike g_main_context_invoke, never runs on the calling thread: with
  // no loop running, invoke would run the work right here on the worker.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run, new Pending{{state_, &state_->ended}, std::move(work)},
                        destroy);
  g_source_attach(source, state_->context);
  g_source_unref(source);
}

void MainThreadDelivery::loop_ended() const { state_->ended.store(true); }

}  // namespace korvane::host::gtk
