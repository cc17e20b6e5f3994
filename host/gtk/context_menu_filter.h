#pragma once
// The web view's context menu offers editing and text items only: nothing that navigates,
// saves, opens windows or inspects.
#include <webkit2/webkit2.h>

namespace korvane::host::gtk {

bool keeps_context_menu_action(WebKitContextMenuAction action);

// Removes every item whose action is not kept, and the separators left at either end or
// next to one another. Submenus go with their item.
void filter_context_menu(WebKitContextMenu* menu);

}  // namespace korvane::host::gtk
