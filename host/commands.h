#pragma once
// The commands this host offers its page.
#include "command_dispatch.h"

namespace korvane::host {

// native_http_fetch, then `more` (the commands that need the window, such as the export's file).
CommandDispatch make_command_dispatch(std::vector<std::pair<std::string, CommandStarter>> more = {});

}  // namespace korvane::host
