// The built-in configuration and the compiled-in window icon.
#include "host_config.h"

#include <gtest/gtest.h>

#include <set>

namespace korvane::host {
namespace {

TEST(HostConfig, IdentifiesTheApplication) {
  const HostConfig config = build_host_config();
  EXPECT_EQ(config.product_name, "korvane-ui");
  EXPECT_EQ(config.version, "1.2.1");
  EXPECT_EQ(config.identifier, "com.korvane.ui");
  // The bytes E2 80 93 are an en dash in UTF-8. The space after them also ends the last escape: a
  // D directly behind \x93 would be read as one more hex digit.
  EXPECT_EQ(config.description,
            "Korvane DB \xE2\x80\x93 Desktop workbench for Weaviate vector database");
  EXPECT_TRUE(config.authors.empty());
  EXPECT_FALSE(config.content_security_policy.has_value());
}

TEST(HostConfig, OpensOneMainWindow) {
  const HostConfig config = build_host_config();
  // An assertion, not an expectation, because the next line indexes the first window and must not
  // run on an empty list.
  ASSERT_EQ(config.windows.size(), 1u);
  const WindowSettings& main = config.windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.content, "index.html");
  EXPECT_EQ(main.title, "Korvane DB");
  EXPECT_EQ(main.inner_size, (LogicalSize{1280, 800}));
  EXPECT_EQ(main.min_inner_size, (LogicalSize{960, 600}));
  EXPECT_FALSE(main.max_inner_size.has_value());
  EXPECT_FALSE(main.centered);
  EXPECT_FALSE(main.keep_inside_work_area);
  // The flags are checked in groups, so a failure names the group and not the flag that changed.
  EXPECT_TRUE(main.create_at_start && main.visible && main.focused && main.focusable);
  EXPECT_TRUE(main.resizable && main.maximizable && main.minimizable && main.closable);
  EXPECT_TRUE(main.decorations && main.shadow);
  EXPECT_FALSE(main.fullscreen || main.maximized || main.transparent);
  EXPECT_FALSE(main.always_on_top || main.always_on_bottom || main.on_all_workspaces);
  EXPECT_FALSE(main.skip_taskbar || main.content_protected || main.private_browsing);
  EXPECT_FALSE(main.zoom_hotkeys || main.browser_extensions || main.https_scheme);
  EXPECT_TRUE(main.javascript);
  EXPECT_EQ(main.theme, Theme::FollowSystem);
}

TEST(HostConfig, GrantsTheDefaultSetsToTheMainWindowOnItsOwnOrigin) {
  const HostCapability grant = build_host_config().permission_grant;
  EXPECT_EQ(grant.windows, std::vector<std::string_view>{"main"});
  EXPECT_TRUE(grant.own_origin_only);
  // Compared as a set, so the order of the permissions does not matter and a repeated one goes
  // unnoticed; a missing or additional one fails.
  const std::set<std::string_view> permissions(grant.permissions.begin(), grant.permissions.end());
  EXPECT_EQ(permissions,
            (std::set<std::string_view>{"app:default", "event:default", "window:default",
                                        "webview:default", "path:default", "image:default",
                                        "menu:default", "tray:default", "resources:default"}));
}

TEST(WindowIcon, IsAnOpaque32PixelRenderingOfTheLogo) {
  const WindowIcon icon = build_host_config().window_icon;
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  // 32 x 32 pixels at four bytes each make 4096. The loop reads up to i + 3, so a wrong size has
  // to stop the test here.
  ASSERT_EQ(icon.rgba.size(), 4096u);
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
    EXPECT_EQ(icon.rgba[i + 3], 255) << "pixel " << i / 4;
    // Packs red, green and blue into one number, so that equal colours count once: 15, 118, 110
    // becomes 0x0F766E. Alpha is left out, having been checked above.
    colours.insert(icon.rgba[i] << 16 | icon.rgba[i + 1] << 8 | icon.rgba[i + 2]);
  }
  // A drawing, not a flat square: the logo's ground, its strokes and their anti-aliased edges.
  EXPECT_GT(colours.size(), 8u);
}

}  // namespace
}  // namespace korvane::host
