#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace test_support {

// What an answered dialog showed.
struct SeenDialog {
  std::string title;
  std::string text;
  std::vector<std::string> buttons;
};

// Answers the next message dialogs that show, in order, one response each,
// from the main loop (nested dialog loops included), after noting what each
// showed in `seen`, which must outlive the answers.
void answer_dialogs(std::vector<gint> responses, std::vector<SeenDialog>& seen);

}  // namespace test_support
