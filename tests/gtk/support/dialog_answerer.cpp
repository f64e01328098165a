#include "gtk/support/dialog_answerer.h"

namespace test_support {
namespace {

constexpr const char* kAnswered = "test-answered";

struct Pending {
  std::vector<gint> responses;
  std::vector<SeenDialog>* seen;
};

GtkMessageDialog* unanswered_dialog() {
  GtkMessageDialog* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* at = windows; at && !found; at = at->next) {
    if (GTK_IS_MESSAGE_DIALOG(at->data) && gtk_widget_get_visible(GTK_WIDGET(at->data)) &&
        !g_object_get_data(G_OBJECT(at->data), kAnswered)) {
      found = GTK_MESSAGE_DIALOG(at->data);
    }
  }
  g_list_free(windows);
  return found;
}

SeenDialog describe(GtkMessageDialog* dialog) {
  SeenDialog seen;
  seen.title = gtk_window_get_title(GTK_WINDOW(dialog));
  gchar* text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  seen.text = text ? text : "";
  g_free(text);
  GList* buttons =
      gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_action_area(GTK_DIALOG(dialog))));
  for (GList* at = buttons; at; at = at->next) {
    if (GTK_IS_BUTTON(at->data))
      seen.buttons.emplace_back(gtk_button_get_label(GTK_BUTTON(at->data)));
  }
  g_list_free(buttons);
  return seen;
}

gboolean try_answer(gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  GtkMessageDialog* dialog = unanswered_dialog();
  if (!dialog) return G_SOURCE_CONTINUE;
  pending->seen->push_back(describe(dialog));
  g_object_set_data(G_OBJECT(dialog), kAnswered, GINT_TO_POINTER(1));
  gint response = pending->responses[pending->seen->size() - 1];
  bool last = pending->seen->size() == pending->responses.size();
  gtk_dialog_response(GTK_DIALOG(dialog), response);
  return last ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

}  // namespace

void answer_dialogs(std::vector<gint> responses, std::vector<SeenDialog>& seen) {
  seen.clear();
  g_timeout_add_full(G_PRIORITY_DEFAULT, 50, try_answer, new Pending{std::move(responses), &seen},
                     [](gpointer data) { delete static_cast<Pending*>(data); });
}

}  // namespace test_support
