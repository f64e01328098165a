#include "src/platform/gtk/message_dialog.h"

#include "src/platform/gtk/compat.h"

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

DialogAnswer run_message_dialog(const MessageDialog& dialog) {
  bool two_buttons = !dialog.ok_label.empty() || !dialog.cancel_label.empty();
  GtkWidget* widget = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, message_type(dialog.kind),
                                             two_buttons ? GTK_BUTTONS_NONE : GTK_BUTTONS_OK, "%s",
                                             dialog.text.c_str());
  gtk_window_set_title(GTK_WINDOW(widget), dialog.title.c_str());
  gtk_window_set_position(GTK_WINDOW(widget), GTK_WIN_POS_CENTER);
  if (two_buttons) {
    gtk_dialog_add_button(GTK_DIALOG(widget), dialog.cancel_label.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(widget), dialog.ok_label.c_str(), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(widget), GTK_RESPONSE_OK);
  }
  gint response = gtk_dialog_run(GTK_DIALOG(widget));
  gtk_widget_destroy(widget);
  return response == GTK_RESPONSE_OK ? DialogAnswer::Ok : DialogAnswer::Cancel;
}

}  // namespace platform
