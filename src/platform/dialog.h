#pragma once

#include <string>

namespace platform {

enum class MessageKind { Info, Warning, Error };

// A blocking message dialog. Without labels it has one OK button; with
// `ok_label` and `cancel_label` it has those two buttons.
struct MessageDialog {
  std::string title;
  std::string text;
  MessageKind kind = MessageKind::Info;
  std::string ok_label;
  std::string cancel_label;
  // The label of the window the dialog belongs to: it stays over that window
  // and takes its input while open. Empty, or no such window: on its own.
  std::string parent_window;
};

// Closing the dialog without a button counts as Cancel.
enum class DialogAnswer { Ok, Cancel };

}  // namespace platform
