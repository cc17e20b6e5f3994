#pragma once
// A call reply that answers the page's pending postMessage promise on the GTK main thread.
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include "call_reply.h"
#include "main_thread_delivery.h"

namespace korvane::host::gtk {

class GtkCallReply final : public CallReply {
 public:
  // Takes references of its own to `reply` and `context`; called on the main thread.
  GtkCallReply(WebKitScriptMessageReply* reply, JSCContext* context, MainThreadDelivery delivery);
  ~GtkCallReply() override;
  GtkCallReply(const GtkCallReply&) = delete;
  GtkCallReply& operator=(const GtkCallReply&) = delete;

  void resolve(std::string envelope) override;
  void reject(std::string message) override;

 private:
  void answer(std::string envelope);

  WebKitScriptMessageReply* reply_;  // nullptr once answered
  JSCContext* context_;
  MainThreadDelivery delivery_;
};

}  // namespace korvane::host::gtk
