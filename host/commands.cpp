#include "commands.h"

#include <korvane/bridge/native_http_fetch.h>

#include <utility>

namespace korvane::host {

CommandDispatch make_command_dispatch(std::vector<std::pair<std::string, CommandStarter>> more) {
  CommandStarter fetch = [](std::string args_json, std::function<void(CommandOutcome)> done) {
    // The bridge writes the reply's envelope around the result as it writes the result.
    bridge::start_native_http_fetch(std::move(args_json),
                                    [done = std::move(done)](bridge::FetchOutcome outcome) {
                                      done({outcome.rejected, std::move(outcome.text)});
                                    },
                                    {kResultEnvelopeBefore, kResultEnvelopeAfter});
  };
  more.insert(more.begin(), {"native_http_fetch", std::move(fetch)});
  return CommandDispatch(std::move(more));
}

}  // namespace korvane::host
