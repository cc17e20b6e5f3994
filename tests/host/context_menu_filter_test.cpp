// The web view's context menu: editing and text items stay, everything that navigates,
// saves, opens or inspects goes, and no separator is left dangling.
#include "context_menu_filter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace korvane::host::gtk {
namespace {

TEST(ContextMenuFilter, KeepsEditingAndTextItemsOnly) {
  const struct {
    WebKitContextMenuAction action;
    bool kept;
  } cases[] = {
      {WEBKIT_CONTEXT_MENU_ACTION_CUT, true},
      {WEBKIT_CONTEXT_MENU_ACTION_COPY, true},
      {WEBKIT_CONTEXT_MENU_ACTION_PASTE, true},
      {WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT, true},
      {WEBKIT_CONTEXT_MENU_ACTION_DELETE, true},
      {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, true},
      {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, true},
      {WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND, true},
      {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, true},
      {WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING, false},  // writes the user's dictionary
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, false},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, false},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW, false},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW, false},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW, false},
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, false},
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK, false},
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK, false},
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK, false},
      {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, false},
      {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, false},
      {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, false},
      {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, false},
      {WEBKIT_CONTEXT_MENU_ACTION_STOP, false},
      {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, false},
      {WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT, false},
      {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY, false},
      {WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU, false},
      {WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS, false},
      {WEBKIT_CONTEXT_MENU_ACTION_CUSTOM, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keeps_context_menu_action(c.action), c.kept) << "action " << c.action;
  }
}

// A menu made of stock items; WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION stands for a separator.
class Menu {
 public:
  // Implicit, so that a table can list menus as braced lists of actions.
  Menu(std::initializer_list<WebKitContextMenuAction> actions) : menu_(webkit_context_menu_new()) {
    for (WebKitContextMenuAction action : actions) {
      webkit_context_menu_append(menu_,
                                 action == WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION
                                     ? webkit_context_menu_item_new_separator()
                                     : webkit_context_menu_item_new_from_stock_action(action));
    }
  }
  ~Menu() { g_object_unref(menu_); }
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  WebKitContextMenu* get() const { return menu_; }

  std::vector<WebKitContextMenuAction> actions() const {
    std::vector<WebKitContextMenuAction> found;
    for (GList* node = webkit_context_menu_get_items(menu_); node != nullptr; node = node->next) {
      auto* item = static_cast<WebKitContextMenuItem*>(node->data);
      found.push_back(webkit_context_menu_item_is_separator(item)
                          ? WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION
                          : webkit_context_menu_item_get_stock_action(item));
    }
    return found;
  }

 private:
  WebKitContextMenu* menu_;
};

constexpr auto SEPARATOR = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;
constexpr auto CUT = WEBKIT_CONTEXT_MENU_ACTION_CUT;
constexpr auto COPY = WEBKIT_CONTEXT_MENU_ACTION_COPY;
constexpr auto PASTE = WEBKIT_CONTEXT_MENU_ACTION_PASTE;
constexpr auto SELECT_ALL = WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL;
constexpr auto OPEN_LINK = WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK;
constexpr auto SAVE_LINK = WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK;
constexpr auto RELOAD = WEBKIT_CONTEXT_MENU_ACTION_RELOAD;
constexpr auto INSPECT = WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT;

TEST(ContextMenuFilter, RemovesOtherItemsAndTheSeparatorsTheyLeave) {
  const struct {
    const char* name;
    Menu menu;
    std::vector<WebKitContextMenuAction> left;
  } cases[] = {
      {"a text field's menu",
       {CUT, COPY, PASTE, SEPARATOR, SELECT_ALL},
       {CUT, COPY, PASTE, SEPARATOR, SELECT_ALL}},
      {"a link in selected text",
       {OPEN_LINK, SAVE_LINK, SEPARATOR, COPY, SEPARATOR, INSPECT},
       {COPY}},
      {"groups emptied in the middle",
       {CUT, SEPARATOR, OPEN_LINK, SEPARATOR, RELOAD, SEPARATOR, SELECT_ALL, SEPARATOR},
       {CUT, SEPARATOR, SELECT_ALL}},
      {"the page background", {RELOAD, SEPARATOR, INSPECT}, {}},
  };
  for (const auto& c : cases) {
    filter_context_menu(c.menu.get());
    EXPECT_EQ(c.menu.actions(), c.left) << c.name;
  }
}

}  // namespace
}  // namespace korvane::host::gtk
