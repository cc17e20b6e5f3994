#pragma once
// The answer to one call of the page. Answered exactly once, from any thread: the shell
// delivers it to the page on its main thread.
#include <string>

namespace korvane::host {

class CallReply {
 public:
  virtual ~CallReply() = default;
  // `json` is the JSON text of the result value.
  virtual void resolve(std::string json) = 0;
  // The page's promise rejects with `message`, a plain string.
  virtual void reject(std::string message) = 0;
};

}  // namespace korvane::host
