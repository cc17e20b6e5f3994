#include "commands.h"

namespace korvane::host {

// native_http_fetch joins this table once the bridge library is linked in.
CommandDispatch make_command_dispatch() { return CommandDispatch({}); }

}  // namespace korvane::host
