#pragma once
// The commands this host offers its page.
#include "command_dispatch.h"

namespace korvane::host {

CommandDispatch make_command_dispatch();

}  // namespace korvane::host
