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
};

// Closing the dialog without a button counts as Cancel.
enum class DialogAnswer { Ok, Cancel };

}  // namespace platform
