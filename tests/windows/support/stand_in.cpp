// A stand-in for an outside program the shell starts, named by the file it is
// copied to. As git it tells its version (there is no Git for Windows under
// wine) and refuses everything else; as anything else it fails at once.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

int wmain(int argc, wchar_t** argv) {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::wstring name = std::filesystem::path(path).stem().wstring();
  if (name == L"git" && argc == 2 && std::wstring(argv[1]) == L"--version") {
    std::printf("git version 2.47.1.windows.1\n");
    return 0;
  }
  std::fprintf(stderr, "this stand-in does no real work\n");
  return 1;
}
