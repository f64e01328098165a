// The program as the user starts it: it settles the single instance before
// GTK and WebKit are loaded, so a second launch hands over and ends in a few
// milliseconds, then starts the window program from the same folder (which
// takes over the lock and the socket, or claims them itself when started on
// its own).
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "config/product.h"
#include "src/main/has_display.h"
#include "src/main/program_files.h"
#include "src/platform/linux/program_folder.h"
#include "src/platform/linux/single_instance.h"

namespace {

// Takes the instance for the window program; true when a running instance
// was handed this launch instead. Any failure is left to the window program,
// which tries again and reports it.
bool handed_over(int argc, char** argv) {
  using platform::SingleInstance;
  const std::string_view identifier = velmo_quillanthorpe::kIdentifier;
  auto folder = platform::single_instance_folder(identifier);
  if (!folder) return false;
  auto claimed = SingleInstance::claim(
      *folder, identifier, platform::this_launch(std::vector<std::string>(argv, argv + argc)));
  if (!claimed) return false;
  if (std::holds_alternative<SingleInstance::HandedOver>(*claimed)) return true;
  (void)SingleInstance::pass_on_exec(std::get<SingleInstance::Claim>(*claimed));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (velmo_quillanthorpe::has_display() && handed_over(argc, argv)) return 0;
  auto folder = platform::running_program_folder();
  const std::string window = folder ? (*folder / velmo_quillanthorpe::kWindowProgramFile).string()
                                    : std::string(velmo_quillanthorpe::kWindowProgramFile);
  ::execv(window.c_str(), argv);
  std::cerr << velmo_quillanthorpe::kProductName << " could not start " << window << "\n";
  return 101;
}
