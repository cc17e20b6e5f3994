#include "gtk_call_reply.h"

#include <memory>
#include <string>
#include <utility>

#include "korvane/text/json_string.h"

namespace korvane::host::gtk {
namespace {

// Everything the main thread needs to answer one call; released there as well, since
// WebKit and JavaScriptCore objects belong to the main thread.
struct PendingAnswer {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::string envelope;
};

gboolean deliver(gpointer data) {
  auto* answer = static_cast<PendingAnswer*>(data);
  JSCValue* value = jsc_value_new_string(answer->context, answer->envelope.c_str());
  webkit_script_message_reply_return_value(answer->reply, value);
  g_object_unref(value);
  return G_SOURCE_REMOVE;
}

void release(gpointer data) {
  auto* answer = static_cast<PendingAnswer*>(data);
  webkit_script_message_reply_unref(answer->reply);
  g_object_unref(answer->context);
  delete answer;
}

}  // namespace

GtkCallReply::GtkCallReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(static_cast<JSCContext*>(g_object_ref(context))) {}

GtkCallReply::~GtkCallReply() {
  // A command that ended without answering must not leave the page's promise pending.
  if (reply_ != nullptr) reject("the command ended without a result");
}

void GtkCallReply::resolve(std::string json) { answer("{\"ok\":true,\"value\":" + json + "}"); }

void GtkCallReply::reject(std::string message) {
  // Replies have always carried \u0008 and \u000c; the bytes stay as they were.
  answer("{\"ok\":false,\"error\":" +
         text::json_string(message, text::BackspaceFormFeed::unicode_escapes) + "}");
}

void GtkCallReply::answer(std::string envelope) {
  if (reply_ == nullptr) return;
  auto* pending = new PendingAnswer{std::exchange(reply_, nullptr), context_, std::move(envelope)};
  context_ = nullptr;
  // Runs at once when already on the main thread, otherwise from the main loop.
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, deliver, pending, release);
}

}  // namespace korvane::host::gtk
