#include "src/main/command_args.h"

namespace velmo_quillanthorpe {
namespace {

platform::Error invalid_args(std::string_view command, std::string_view key,
                             const std::string& reason) {
  return platform::fail(platform::Error::Code::InvalidInput,
                        "invalid args `" + std::string(key) + "` for command `" +
                            std::string(command) + "`: " + reason);
}

}  // namespace

platform::Result<std::vector<std::string>> read_string_list_arg(const platform::CommandArgs& args,
                                                                std::string_view command,
                                                                std::string_view key) {
  const auto* json = std::get_if<nlohmann::json>(&args);
  if (!json) {
    return invalid_args(command, key,
                        "command " + std::string(command) + " expected a value for key " +
                            std::string(key) + " but the IPC call used a bytes payload");
  }
  const auto value = json->is_object() ? json->find(key) : json->end();
  if (!json->is_object() || value == json->end()) {
    return invalid_args(
        command, key,
        "command " + std::string(command) + " missing required key " + std::string(key));
  }
  try {
    return value->get<std::vector<std::string>>();
  } catch (const nlohmann::json::exception& error) {
    return invalid_args(command, key, error.what());
  }
}

}  // namespace velmo_quillanthorpe
