#include "src/platform/windows/process.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <thread>

#include "src/platform/windows/command_line.h"
#include "src/platform/windows/unique_handle.h"
#include "src/platform/windows/wide_text.h"

namespace platform::windows {
namespace {

constexpr DWORD kCreationFlags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT;

Error last_error(const std::string& what) {
  const DWORD code = GetLastError();
  const bool missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
  return fail(missing ? Error::Code::NotFound : Error::Code::Io,
              what + ": " + system_error_text(code));
}

SECURITY_ATTRIBUTES inheritable() {
  return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
}

Result<UniqueHandle> open_null_device(DWORD access) {
  SECURITY_ATTRIBUTES attributes = inheritable();
  UniqueHandle handle(CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                                  OPEN_EXISTING, 0, nullptr));
  if (!handle.valid()) return last_error("NUL");
  return handle;
}

UniqueHandle inheritable_copy(HANDLE handle) {
  HANDLE copy = nullptr;
  if (!handle || handle == INVALID_HANDLE_VALUE) return UniqueHandle();
  if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS))
    return UniqueHandle();
  return UniqueHandle(copy);
}

struct Pipe {
  UniqueHandle read;   // ours
  UniqueHandle write;  // the child's
};

Result<Pipe> make_pipe() {
  SECURITY_ATTRIBUTES attributes = inheritable();
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &attributes, 0)) return last_error("CreatePipe");
  Pipe pipe{UniqueHandle(read), UniqueHandle(write)};
  SetHandleInformation(pipe.read.get(), HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

std::string read_to_end(HANDLE handle) {
  std::string data;
  char buffer[8192];
  DWORD got = 0;
  while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0)
    data.append(buffer, got);
  return data;
}

std::wstring upper_name(std::wstring_view entry) {
  std::wstring name(entry.substr(0, entry.find(L'=', 1)));
  for (auto& c : name) c = static_cast<wchar_t>(std::towupper(c));
  return name;
}

// "NAME=value" entries as an environment block: sorted by name without
// regard to case, each ended by a null, the block by one more.
std::wstring environment_block(const std::vector<std::string>& entries) {
  std::vector<std::wstring> wide;
  for (const auto& entry : entries) wide.push_back(widen(entry));
  std::stable_sort(wide.begin(), wide.end(), [](const std::wstring& a, const std::wstring& b) {
    return upper_name(a) < upper_name(b);
  });
  std::wstring block;
  for (const auto& entry : wide) block.append(entry).push_back(L'\0');
  if (block.empty()) block.push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

struct StandardHandles {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  HANDLE error = nullptr;
};

// Starts the command with the three handles (which must be inheritable) and
// gives the process handle; the thread handle is closed at once.
Result<UniqueHandle> start(const ProcessCommand& command, StandardHandles handles,
                           DWORD extra_flags) {
  std::filesystem::path program = command.program;
  if (!program.has_parent_path()) {
    auto found = find_on_search_path(narrow(program.wstring()));
    if (!found) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return last_error(narrow(program.wstring()));
    }
    program = *found;
  }
  std::vector<std::string> words = {narrow(program.wstring())};
  words.insert(words.end(), command.args.begin(), command.args.end());
  std::wstring line = widen(windows_command_line(words));
  std::wstring block;
  if (command.environment) block = environment_block(*command.environment);

  // Only the three standard handles go to the child: any other inheritable
  // handle of ours (a pipe of another child, for one) would otherwise be held
  // open by it.
  std::vector<HANDLE> inherited;
  for (HANDLE handle : {handles.input, handles.output, handles.error})
    if (handle && std::find(inherited.begin(), inherited.end(), handle) == inherited.end())
      inherited.push_back(handle);
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<std::uint8_t> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size))
    return last_error("InitializeProcThreadAttributeList");
  struct AttributeList {
    LPPROC_THREAD_ATTRIBUTE_LIST list;
    ~AttributeList() { DeleteProcThreadAttributeList(list); }
  } attribute_list{attributes};
  if (!inherited.empty() &&
      !UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                 inherited.size() * sizeof(HANDLE), nullptr, nullptr))
    return last_error("UpdateProcThreadAttribute");

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = handles.input;
  startup.StartupInfo.hStdOutput = handles.output;
  startup.StartupInfo.hStdError = handles.error;
  startup.lpAttributeList = attributes;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, !inherited.empty(),
                      kCreationFlags | EXTENDED_STARTUPINFO_PRESENT | extra_flags,
                      command.environment ? block.data() : nullptr, nullptr, &startup.StartupInfo,
                      &process))
    return last_error(words.front());
  CloseHandle(process.hThread);
  return UniqueHandle(process.hProcess);
}

Result<UniqueHandle> child_input(StandardInput input) {
  if (input == StandardInput::Inherit) return inheritable_copy(GetStdHandle(STD_INPUT_HANDLE));
  return open_null_device(GENERIC_READ);
}

Result<int> wait_for_exit(const UniqueHandle& process) {
  if (WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0)
    return last_error("WaitForSingleObject");
  DWORD code = 0;
  if (!GetExitCodeProcess(process.get(), &code)) return last_error("GetExitCodeProcess");
  return static_cast<int>(code);
}

}  // namespace

Result<CapturedRun> run_captured(const ProcessCommand& command) {
  auto input = child_input(command.input);
  if (!input) return input.error();
  auto output = make_pipe();
  if (!output) return output.error();
  auto error = make_pipe();
  if (!error) return error.error();
  auto process = start(command, {input->get(), output->write.get(), error->write.get()}, 0);
  // Our copies of the child's ends go, so each read ends when the child's do.
  output->write.reset();
  error->write.reset();
  if (!process) return process.error();

  CapturedRun run;
  std::thread error_reader([&] { run.standard_error = read_to_end(error->read.get()); });
  run.standard_output = read_to_end(output->read.get());
  error_reader.join();
  auto code = wait_for_exit(*process);
  if (!code) return code.error();
  run.exit_code = *code;
  return run;
}

Result<int> run_discarding_output(const ProcessCommand& command) {
  auto input = child_input(command.input);
  if (!input) return input.error();
  auto null_output = open_null_device(GENERIC_WRITE);
  if (!null_output) return null_output.error();
  auto process = start(command, {input->get(), null_output->get(), null_output->get()}, 0);
  if (!process) return process.error();
  return wait_for_exit(*process);
}

Result<void> start_detached(const ProcessCommand& command,
                            const std::optional<std::filesystem::path>& log) {
  auto input = child_input(command.input);
  if (!input) return input.error();
  UniqueHandle output;
  UniqueHandle error;
  if (log) {
    SECURITY_ATTRIBUTES attributes = inheritable();
    output.reset(CreateFileW(log->c_str(), FILE_APPEND_DATA,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &attributes,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (output.valid()) error = inheritable_copy(output.get());
  }
  if (!output.valid()) {
    auto null_output = open_null_device(GENERIC_WRITE);
    if (null_output) output = std::move(*null_output);
    error = inheritable_copy(output.get());
  }
  // Its own process group: a console break aimed at us does not reach it.
  auto process =
      start(command, {input->get(), output.get(), error.get()}, CREATE_NEW_PROCESS_GROUP);
  if (!process) return process.error();
  return {};
}

std::optional<std::filesystem::path> find_on_search_path(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::filesystem::path wanted = widen(name);
  std::vector<std::filesystem::path> names = {wanted};
  if (!wanted.has_extension())
    names = {std::wstring(wanted) + L".exe", std::wstring(wanted) + L".com"};

  const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring path(size, L'\0');
  path.resize(GetEnvironmentVariableW(L"PATH", path.data(), size));
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(L';', start);
    if (end == std::wstring::npos) end = path.size();
    std::wstring folder = path.substr(start, end - start);
    std::erase(folder, L'"');
    start = end + 1;
    if (folder.empty()) continue;
    for (const auto& candidate : names) {
      std::error_code error;
      const auto file = std::filesystem::path(folder) / candidate;
      if (std::filesystem::is_regular_file(file, error)) return file;
    }
  }
  return std::nullopt;
}

}  // namespace platform::windows
