#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "gtk/support/child_process.h"

namespace test_support {

// The engine stand-in on the engine's port with its data under `root`,
// serving a copy (in `home`/web) of the built interface with `driver`, a
// script of tests/gtk/fixtures, put into its page, where it works the page as
// a user would. None when the engine did not start.
std::unique_ptr<ChildProcess> serve_interface_driven_by(const std::filesystem::path& root,
                                                        const std::filesystem::path& home,
                                                        const std::string& driver);

}  // namespace test_support
