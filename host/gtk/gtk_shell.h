#pragma once
// The GTK 3 + WebKitGTK backend of the shell.
#include <memory>
#include <string_view>

#include "shell.h"

namespace korvane::host::gtk {

// Opens the display and sets up the web engine; throws ShellError when there is no display.
// `identifier` names the program to the desktop (window class, Wayland app id), matching its
// .desktop entry; `name` is the application's name.
std::unique_ptr<Shell> create_gtk_shell(std::string_view identifier, std::string_view name);

}  // namespace korvane::host::gtk
