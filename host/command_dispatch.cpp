#include "command_dispatch.h"

namespace korvane::host {

std::string command_not_found(std::string_view name) {
  std::string text = "Command ";
  text += name;
  text += " not found";
  return text;
}

std::string result_envelope(std::string_view json) {
  std::string envelope;
  envelope.reserve(kResultEnvelopeBefore.size() + json.size() + kResultEnvelopeAfter.size());
  envelope += kResultEnvelopeBefore;
  envelope += json;
  envelope += kResultEnvelopeAfter;
  return envelope;
}

void CommandDispatch::dispatch(std::string_view name, std::string args_json,
                               std::unique_ptr<CallReply> reply) const {
  for (const auto& [command, start] : commands_) {
    if (command != name) continue;
    // shared_ptr: std::function needs a copyable callable; the reply is still answered once.
    std::shared_ptr<CallReply> shared(std::move(reply));
    start(std::move(args_json), [shared](CommandOutcome outcome) {
      if (outcome.rejected) {
        shared->reject(std::move(outcome.text));
      } else {
        shared->resolve(std::move(outcome.text));
      }
    });
    return;
  }
  reply->reject(command_not_found(name));
}

}  // namespace korvane::host
