#pragma once
// Routes a page call to the host command of that name, compared byte for byte. A name
// with no command rejects with "Command <name> not found" and changes nothing.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "call_reply.h"

namespace korvane::host {

struct CommandOutcome {
  bool rejected = false;  // true: `text` is the rejection message; else the result's envelope
  std::string text;
};

// The envelope of a result given as its JSON text (CallReply::resolve); for commands whose
// results are small.
std::string result_envelope(std::string_view json);

// Starts one command with the JSON text of its arguments; calls `done` once, on any thread.
using CommandStarter =
    std::function<void(std::string args_json, std::function<void(CommandOutcome)> done)>;

class CommandDispatch {
 public:
  explicit CommandDispatch(std::vector<std::pair<std::string, CommandStarter>> commands)
      : commands_(std::move(commands)) {}

  void dispatch(std::string_view name, std::string args_json,
                std::unique_ptr<CallReply> reply) const;

 private:
  std::vector<std::pair<std::string, CommandStarter>> commands_;
};

std::string command_not_found(std::string_view name);

}  // namespace korvane::host
