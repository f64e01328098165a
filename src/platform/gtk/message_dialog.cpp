/*
 * Turns a MessageDialog into a modal GTK box, blocks in a nested main loop until it is answered,
 * and reduces the response to Ok or Cancel. No list of open boxes is kept here: raising them walks
 * GTK's own list of toplevel windows.
 */
#include "src/platform/gtk/message_dialog.h"

namespace platform {
namespace {

GtkMessageType message_type(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning:
      return GTK_MESSAGE_WARNING;
    case MessageKind::Error:
      return GTK_MESSAGE_ERROR;
    case MessageKind::Info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

}  // namespace

DialogAnswer run_message_dialog(const MessageDialog& dialog, GtkWindow* parent) {
  // Either label alone switches from GTK's single OK button to the two custom ones.
  bool two_buttons = !dialog.ok_label.empty() || !dialog.cancel_label.empty();
  const auto flags = static_cast<GtkDialogFlags>(
      GTK_DIALOG_MODAL | (parent ? GTK_DIALOG_DESTROY_WITH_PARENT : GtkDialogFlags{}));
  // The "%s" format keeps a percent sign in the text from being read as a directive.
  GtkWidget* widget = gtk_message_dialog_new(parent, flags, message_type(dialog.kind),
                                             two_buttons ? GTK_BUTTONS_NONE : GTK_BUTTONS_OK, "%s",
                                             dialog.text.c_str());
  gtk_window_set_title(GTK_WINDOW(widget), dialog.title.c_str());
  gtk_window_set_position(GTK_WINDOW(widget),
                          parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  if (two_buttons) {
    gtk_dialog_add_button(GTK_DIALOG(widget), dialog.cancel_label.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(widget), dialog.ok_label.c_str(), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(widget), GTK_RESPONSE_OK);
  }
  // A parent that goes while the dialog runs takes the dialog with it.
  g_object_ref(widget);
  gint response = gtk_dialog_run(GTK_DIALOG(widget));
  gtk_widget_destroy(widget);
  g_object_unref(widget);
  // Closing the box, or losing it with its parent, gives another response than OK and so counts as
  // Cancel, even with a single button.
  return response == GTK_RESPONSE_OK ? DialogAnswer::Ok : DialogAnswer::Cancel;
}

void present_message_dialogs() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* at = windows; at; at = at->next) {
    if (GTK_IS_MESSAGE_DIALOG(at->data) && gtk_widget_get_visible(GTK_WIDGET(at->data)))
      gtk_window_present(GTK_WINDOW(at->data));
  }
  // Frees the list alone; the windows in it are borrowed from GTK.
  g_list_free(windows);
}

}  // namespace platform
