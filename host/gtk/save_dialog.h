#pragma once
// The program's one save dialog: modal over its window, local files only, asking before it replaces
// a file. The test build answers it for a test that scripts it (automation.h).
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "automation.h"
#include "gobject_ptr.h"

namespace korvane::host::gtk {

class SaveDialog {
 public:
  // Opens in `folder` proposing `name` (already a plain file name). `answered` is called once, from
  // the main loop; it may destroy the dialog.
  SaveDialog(GtkWindow* parent, const std::string& folder, const std::string& name,
             std::function<void(SaveAnswer)> answered);
  // An unanswered dialog closes without an answer.
  ~SaveDialog();
  SaveDialog(const SaveDialog&) = delete;
  SaveDialog& operator=(const SaveDialog&) = delete;

 private:
  static void on_response(GtkNativeDialog*, gint response, gpointer self);
  static gboolean on_scripted_answer(gpointer self);
  // Nothing of this object may be touched after it: the answer may end it.
  void answer(SaveAnswer answer);

  GObjectPtr<GtkFileChooserNative> dialog_;
  SaveAnswer scripted_;
  guint scripted_source_ = 0;
  std::function<void(SaveAnswer)> answered_;
};

}  // namespace korvane::host::gtk
