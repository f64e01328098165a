#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A date-time with the UTC offset it was written with.
struct OffsetDateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::uint32_t nanosecond = 0;
  int offset_seconds = 0;
};

// Parses an RFC 3339 date-time ("2025-03-02T08:05:09.250+02:00"). On failure
// `why` says which part did not parse.
std::optional<OffsetDateTime> parse_rfc3339(std::string_view text, std::string* why = nullptr);

// The display form "2025-03-02 8:05:09.25 +02:00:00": hour without a leading
// zero, the fraction without trailing zeros but at least one digit, and the
// offset with seconds.
std::string format_offset_date_time(const OffsetDateTime& t);

}  // namespace platform
