#pragma once

#include <string_view>

#include "src/platform/app.h"

namespace platform {

// The URL opener's rule: `url` matches the `url` pattern of one allowed entry
// of the grant's scope and of no denied one.
bool url_in_scope(std::string_view url, const AccessGrant& grant);

}  // namespace platform
