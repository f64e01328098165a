#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "src/platform/pending_command.h"
#include "src/platform/result.h"

namespace velmo_quillanthorpe {

// The page argument `key` of `command` as a list of strings. The error text is
// the call's rejection: the arguments are not an object holding the key, came
// as a bytes payload, or the value is not an array of strings.
platform::Result<std::vector<std::string>> read_string_list_arg(const platform::CommandArgs& args,
                                                                std::string_view command,
                                                                std::string_view key);

}  // namespace velmo_quillanthorpe
