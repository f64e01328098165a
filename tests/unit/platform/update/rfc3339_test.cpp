/*
 * Checks that parse_rfc3339 and format_offset_date_time together turn a manifest's date into the
 * display form, and that a refused text comes with a reason.
 */
#include "src/platform/update/rfc3339.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Rfc3339, ReportsDatesInTheDisplayForm) {
  struct Case {
    const char* manifest;
    const char* shown;
  } cases[] = {
      {"2025-01-15T10:30:00Z", "2025-01-15 10:30:00.0 +00:00:00"},
      {"2025-03-02T08:05:09.250+02:00", "2025-03-02 8:05:09.25 +02:00:00"},
      {"2024-02-29t00:00:00.000000001-05:30", "2024-02-29 0:00:00.000000001 -05:30:00"},
      {"1999-12-31T23:59:59.123456789z", "1999-12-31 23:59:59.123456789 +00:00:00"},
      {"2025-06-01T12:00:00.1234567891+00:00", "2025-06-01 12:00:00.123456789 +00:00:00"},
  };
  // The hour loses its leading zero (08 becomes 8), trailing zeros of the fraction go (.250
  // becomes .25, none becomes .0), and a tenth digit is cut off.
  for (const auto& c : cases) {
    auto parsed = parse_rfc3339(c.manifest);
    ASSERT_TRUE(parsed) << c.manifest;
    EXPECT_EQ(format_offset_date_time(*parsed), c.shown) << c.manifest;
  }
}

TEST(Rfc3339, RefusesOtherForms) {
  for (const char* text :
       {"", "2025-01-15", "2025-01-15 10:30:00Z", "2025-01-15T10:30:00", "2025-13-01T00:00:00Z",
        "2025-02-29T00:00:00Z", "2025-01-15T24:00:00Z", "2025-01-15T10:60:00Z",
        "2025-01-15T10:30:00.Z", "2025-01-15T10:30Z", "2025-01-15T10:30:00+0200",
        "2025-01-15T10:30:00Zjunk", "15/01/2025 10:30"}) {
    std::string why;
    // 2025 is no leap year, so February 29 fails here but passes for 2024 above.
    EXPECT_FALSE(parse_rfc3339(text, &why)) << text;
    EXPECT_FALSE(why.empty()) << text;
  }
}

}  // namespace
}  // namespace platform
