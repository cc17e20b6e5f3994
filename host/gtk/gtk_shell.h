#pragma once
// The GTK 3 + WebKitGTK backend of the shell.
#include <memory>

#include "shell.h"

namespace korvane::host::gtk {

// Opens the display and sets up the web engine; throws ShellError when there is no display.
std::unique_ptr<Shell> create_gtk_shell();

}  // namespace korvane::host::gtk
