/*
 * Parses RFC 3339 text strictly from left to right and formats the result for display.
 * parse_rfc3339 moves one Cursor over the text, checks each field's range as soon as it is read,
 * and stops at the first part that does not fit. The fields keep the local time as written, with
 * the offset stored beside them rather than applied.
 */
#include "src/platform/update/rfc3339.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// A read position in the text that moves forward only when a read succeeds, so after a failed take
// the caller can try another alternative at the same place.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : m_text(text) {}

  // Exactly `width` digits.
  std::optional<int> digits(std::size_t width) {
    // Too little text fails here, before any character is read. Signs and blanks are not digits,
    // so a returned value is never negative.
    if (m_pos + width > m_text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      char c = m_text[m_pos + i];
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    m_pos += width;
    return value;
  }

  bool take(char c) { return take_any(std::string_view(&c, 1)); }
  bool take_any(std::string_view chars) {
    if (m_pos < m_text.size() && chars.find(m_text[m_pos]) != std::string_view::npos) {
      // Remembers which of the allowed characters matched; the offset code needs it to tell '+'
      // from '-'.
      m_last = m_text[m_pos++];
      return true;
    }
    return false;
  }
  char last() const { return m_last; }
  bool peek_digit() const {
    return m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9';
  }
  bool at_end() const { return m_pos == m_text.size(); }

 private:
  std::string_view m_text;
  std::size_t m_pos = 0;
  char m_last = 0;
};

// 2000 and 2024 are leap years, 1900 is not.
bool is_leap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1 to 12, since it indexes the table.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<OffsetDateTime> parse_rfc3339(std::string_view text, std::string* why) {
  auto fail = [why](const char* component) -> std::optional<OffsetDateTime> {
    if (why) *why = std::string("the '") + component + "' component could not be parsed";
    return std::nullopt;
  };
  Cursor in(text);
  OffsetDateTime t;
  auto year = in.digits(4);
  if (!year) return fail("year");
  if (!in.take('-')) return fail("separator");
  auto month = in.digits(2);
  if (!month || *month < 1 || *month > 12) return fail("month");
  if (!in.take('-')) return fail("separator");
  auto day = in.digits(2);
  // The month has passed its range check by now, which days_in_month relies on.
  if (!day || *day < 1 || *day > days_in_month(*year, *month)) return fail("day");
  if (!in.take_any("Tt")) return fail("separator");
  auto hour = in.digits(2);
  if (!hour || *hour > 23) return fail("hour");
  if (!in.take(':')) return fail("separator");
  auto minute = in.digits(2);
  if (!minute || *minute > 59) return fail("minute");
  if (!in.take(':')) return fail("separator");
  auto second = in.digits(2);
  // A leap second, written as 60, is rejected.
  if (!second || *second > 59) return fail("second");
  t.year = *year;
  t.month = *month;
  t.day = *day;
  t.hour = *hour;
  t.minute = *minute;
  t.second = *second;
  if (in.take('.')) {
    if (!in.peek_digit()) return fail("subsecond");
    // The first digit counts hundred millions of nanoseconds: ".25" adds 200,000,000 and then
    // 50,000,000. After nine digits the scale has become 0, so further digits are read but add
    // nothing.
    std::uint32_t scale = 100'000'000;
    while (in.peek_digit()) {
      int digit = *in.digits(1);
      t.nanosecond += static_cast<std::uint32_t>(digit) * scale;  // digits past 9 are dropped
      scale /= 10;
    }
  }
  if (in.take_any("Zz")) {
    t.offset_seconds = 0;
  } else if (in.take_any("+-")) {
    int sign = in.last() == '-' ? -1 : 1;
    auto off_hour = in.digits(2);
    if (!off_hour || *off_hour > 23) return fail("offset hour");
    if (!in.take(':')) return fail("separator");
    auto off_minute = in.digits(2);
    if (!off_minute || *off_minute > 59) return fail("offset minute");
    // "-05:30" becomes -(5 * 3600 + 30 * 60) = -19800.
    t.offset_seconds = sign * (*off_hour * 3600 + *off_minute * 60);
  } else {
    return fail("offset hour");
  }
  if (!in.at_end()) {
    if (why) *why = "unexpected trailing characters";
    return std::nullopt;
  }
  return t;
}

std::string format_offset_date_time(const OffsetDateTime& t) {
  char fraction[16];
  // Padding to nine digits keeps the leading zeros that give the fraction its value: 50,000,000
  // becomes "050000000" and is then trimmed to "05".
  std::snprintf(fraction, sizeof fraction, "%09u", static_cast<unsigned>(t.nanosecond));
  std::string frac(fraction);
  while (frac.size() > 1 && frac.back() == '0') frac.pop_back();
  // The sign is printed separately, so the parts are taken from the absolute value: -19800 gives
  // "-05:30:00".
  int off = std::abs(t.offset_seconds);
  char out[96];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d %d:%02d:%02d.%s %c%02d:%02d:%02d", t.year, t.month,
                t.day, t.hour, t.minute, t.second, frac.c_str(), t.offset_seconds < 0 ? '-' : '+',
                off / 3600, off / 60 % 60, off % 60);
  return out;
}

}  // namespace platform
