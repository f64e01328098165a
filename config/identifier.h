#pragma once

#include <string_view>

namespace velmo_quillanthorpe {

// Reverse-domain application identifier; names the single-instance lock. A
// header of its own so the launcher needs nothing else of the configuration.
inline constexpr std::string_view kIdentifier = "app.quillanthorpe.desk";

}  // namespace velmo_quillanthorpe
