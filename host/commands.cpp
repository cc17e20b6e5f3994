#include "commands.h"

#include <korvane/bridge/native_http_fetch.h>

#include <utility>

namespace korvane::host {

CommandDispatch make_command_dispatch() {
  CommandStarter fetch = [](std::string args_json, std::function<void(CommandOutcome)> done) {
    bridge::start_native_http_fetch(std::move(args_json),
                                    [done = std::move(done)](bridge::FetchOutcome outcome) {
                                      done({outcome.rejected, std::move(outcome.text)});
                                    });
  };
  return CommandDispatch({{"native_http_fetch", std::move(fetch)}});
}

}  // namespace korvane::host
