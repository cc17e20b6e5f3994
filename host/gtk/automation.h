#pragma once
// WebDriver automation of the host's web view, and answers to the save dialog that WebDriver
// cannot click. Only the test build links the file that allows them (automation_allowed.cpp);
// the product links automation_refused.cpp, which reads no environment and answers nothing.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

namespace korvane::host::gtk {

// Whether web views are created as controlled by automation.
bool automation_enabled() noexcept;

// Lets a WebDriver session drive `view`, the window's one web view. Both must outlive the context.
void allow_automation(WebKitWebContext* context, WebKitWebView* view);

// What the user answered in a save dialog: the chosen path, or nothing for Cancel.
using SaveAnswer = std::optional<std::string>;

// The test's answer to the save dialog `dialog`, all set up but not shown, which opens in
// `folder` (the chooser reports its folder only once shown); nothing when the dialog is to be
// shown to the user (always in the product). The test build answers when the
// test names a folder of its own in KORVANE_TEST_SAVE_DIALOG: it appends the dialog's settings
// as one JSON line to "asked" there and answers with the path in "answer" (Cancel when the file
// is empty or missing).
std::optional<SaveAnswer> scripted_save_answer(GtkFileChooserNative* dialog,
                                               std::string_view folder);

// True when the test build kept the notice of a failed save for the test (appended as one line
// to "failed" in that folder) instead of showing it.
bool kept_save_failure_for_test(std::string_view notice);

}  // namespace korvane::host::gtk
