// The entry of every Windows test program: `--helper` starts a helper mode
// (the tests start their own program as the child process they need), else
// the tests run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "src/platform/windows/wide_text.h"
#include "tests/windows/support/helpers.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(platform::windows::narrow(argv[i]));
  if (!args.empty() && args.front() == "--helper") {
    // Bytes as written: no line feed becomes a carriage return and line feed.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A helper that fails says why on its error output, for the test to show.
    try {
      return platform::testing_windows::run_helper({args.begin() + 1, args.end()});
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "%s\n", failure.what());
      return 2;
    }
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
