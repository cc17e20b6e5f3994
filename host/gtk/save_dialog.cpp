/*
 * Wraps a native file chooser and turns its outcome into one SaveAnswer, empty when no file was
 * chosen. A scripted answer, if there is one, replaces showing the chooser and arrives through an
 * idle source. Both routes end in answer(), whose callback may delete the object.
 */
#include "save_dialog.h"

#include <optional>
#include <utility>

namespace korvane::host::gtk {

SaveDialog::SaveDialog(GtkWindow* parent, const std::string& folder, const std::string& name,
                       std::function<void(SaveAnswer)> answered)
    : answered_(std::move(answered)) {
  dialog_ = adopt(gtk_file_chooser_native_new("Save As", parent, GTK_FILE_CHOOSER_ACTION_SAVE,
                                              "_Save", "_Cancel"));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog_.get()), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog_.get());
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  gtk_file_chooser_set_current_name(chooser, name.c_str());
  g_signal_connect(dialog_.get(), "response", G_CALLBACK(on_response), this);
  if (std::optional<SaveAnswer> scripted = scripted_save_answer(dialog_.get(), folder)) {
    // Answered like the user would: later, from the main loop.
    scripted_ = std::move(*scripted);
    scripted_source_ = g_idle_add(on_scripted_answer, this);
    return;
  }
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog_.get()));
}

SaveDialog::~SaveDialog() {
  // A scripted answer still queued would otherwise run on a deleted object.
  if (scripted_source_ != 0) g_source_remove(scripted_source_);
  g_signal_handlers_disconnect_by_data(dialog_.get(), this);
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog_.get()));
}

void SaveDialog::on_response(GtkNativeDialog*, gint response, gpointer self) {
  auto* dialog = static_cast<SaveDialog*>(self);
  // Stays empty on any response but accept, and when the chosen file has no local path.
  SaveAnswer answer;
  if (response == GTK_RESPONSE_ACCEPT) {
    GCharPtr file(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog->dialog_.get())));
    if (file) answer = file.get();
  }
  dialog->answer(std::move(answer));
}

gboolean SaveDialog::on_scripted_answer(gpointer self) {
  auto* dialog = static_cast<SaveDialog*>(self);
  // Cleared before answering, since the object may be gone afterwards; a stale id would make a
  // later destructor remove a source that has already ended.
  dialog->scripted_source_ = 0;
  dialog->answer(std::move(dialog->scripted_));
  return G_SOURCE_REMOVE;
}

void SaveDialog::answer(SaveAnswer answer) {
  // Moved to a local so that the running callback outlives this object if it deletes it.
  std::function<void(SaveAnswer)> answered = std::move(answered_);
  answered_ = [](SaveAnswer) {};  // a second response is ignored
  answered(std::move(answer));
}

}  // namespace korvane::host::gtk
