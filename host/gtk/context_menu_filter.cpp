#include "context_menu_filter.h"

#include <vector>

namespace korvane::host::gtk {

bool keeps_context_menu_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    // A misspelt word in a text field: the proposals, and ignoring it for the session.
    // Learning a word is left out: it writes to the user's dictionary.
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
      return true;
    default:
      return false;
  }
}

void filter_context_menu(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuItem*> doomed;
  bool after_kept = false;  // false at the start and right after a kept separator
  WebKitContextMenuItem* last_separator = nullptr;
  for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(node->data);
    if (webkit_context_menu_item_is_separator(item)) {
      if (after_kept) {
        last_separator = item;
        after_kept = false;
      } else {
        doomed.push_back(item);
      }
    } else if (keeps_context_menu_action(webkit_context_menu_item_get_stock_action(item))) {
      after_kept = true;
      last_separator = nullptr;
    } else {
      doomed.push_back(item);
    }
  }
  if (last_separator != nullptr) doomed.push_back(last_separator);
  for (WebKitContextMenuItem* item : doomed) webkit_context_menu_remove(menu, item);
}

}  // namespace korvane::host::gtk
