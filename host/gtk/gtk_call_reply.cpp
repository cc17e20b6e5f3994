#include "gtk_call_reply.h"

#include <string>
#include <utility>

#include "korvane/text/json_string.h"

namespace korvane::host::gtk {

GtkCallReply::GtkCallReply(WebKitScriptMessageReply* reply, JSCContext* context,
                           MainThreadDelivery delivery)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(static_cast<JSCContext*>(g_object_ref(context))),
      delivery_(std::move(delivery)) {}

GtkCallReply::~GtkCallReply() {
  // A command that ended without answering must not leave the page's promise pending.
  if (reply_ != nullptr) reject("the command ended without a result");
}

void GtkCallReply::resolve(std::string envelope) { answer(std::move(envelope)); }

void GtkCallReply::reject(std::string message) {
  // Replies have always carried \u0008 and \u000c; the bytes stay as they were.
  answer("{\"ok\":false,\"error\":" +
         text::json_string(message, text::BackspaceFormFeed::unicode_escapes) + "}");
}

void GtkCallReply::answer(std::string envelope) {
  if (reply_ == nullptr) return;
  // Plain pointers on purpose: WebKit and JavaScriptCore objects belong to the main thread,
  // so they are answered and released there. An answer dropped at shutdown keeps its
  // references for the rest of the process rather than release them on a worker.
  delivery_.deliver([reply = std::exchange(reply_, nullptr),
                     context = std::exchange(context_, nullptr),
                     envelope = std::move(envelope)]() mutable {
    JSCValue* value = jsc_value_new_string(context, envelope.c_str());
    // The script string is a copy: a large reply is not held twice while it goes to the page.
    std::string().swap(envelope);
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  });
}

}  // namespace korvane::host::gtk
