#pragma once

#include <filesystem>
#include <string>

namespace velmo_quillanthorpe {

// The address window `main` opens: the engine's page, with "#token=" and the
// local token when the token file holds one. The token is appended as it is
// and the fragment then takes the URL parser's percent-encoding.
std::string app_url(const std::filesystem::path& root);

// The engine's page without any token: "http://127.0.0.1:<port>/app/".
std::string engine_page_url();

}  // namespace velmo_quillanthorpe
