#pragma once
// The answer to one call of the page. Answered exactly once, from any thread: the shell
// delivers it to the page on its main thread.
#include <string>
#include <string_view>

namespace korvane::host {

// What the page receives for a result: {"ok":true,"value":V}, V the result's JSON text. A
// command writes it around V in V's own buffer, so that a large result is not copied again.
inline constexpr std::string_view kResultEnvelopeBefore = R"({"ok":true,"value":)";
inline constexpr std::string_view kResultEnvelopeAfter = "}";

class CallReply {
 public:
  virtual ~CallReply() = default;
  // `envelope` is the result's JSON text between kResultEnvelopeBefore and kResultEnvelopeAfter.
  virtual void resolve(std::string envelope) = 0;
  // The page's promise rejects with `message`, a plain string.
  virtual void reject(std::string message) = 0;
};

}  // namespace korvane::host
