#include "src/platform/url/pattern.h"

#include <algorithm>
#include <optional>

namespace platform {
namespace {

enum Index { kProtocol, kUsername, kPassword, kHostname, kPort, kPathname, kSearch, kHash };

char to_lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), to_lower_ascii);
  return out;
}

bool is_scheme_char(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

// The first position at or after `from` of one of `stops` that is not escaped
// by a backslash and not inside "[...]"; npos when there is none.
std::size_t find_unescaped(std::string_view text, std::string_view stops, std::size_t from = 0) {
  int bracket_depth = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      ++i;
    } else if (c == '[') {
      ++bracket_depth;
    } else if (c == ']' && bracket_depth > 0) {
      --bracket_depth;
    } else if (bracket_depth == 0 && stops.find(c) != std::string_view::npos) {
      return i;
    }
  }
  return std::string_view::npos;
}

std::size_t find_last_unescaped(std::string_view text, char stop) {
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\')
      ++i;
    else if (text[i] == stop)
      found = i;
  }
  return found;
}

bool is_name_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

std::string_view default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "https" || scheme == "wss") return "443";
  if (scheme == "ftp") return "21";
  return {};
}

bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Result<UrlComponents> split_url(std::string_view url) {
  const auto invalid = [&] { return fail(Error::Code::InvalidInput, "not an absolute URL"); };
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return invalid();
  for (std::size_t i = 0; i < colon; ++i)
    if (!is_scheme_char(url[i], i == 0)) return invalid();

  UrlComponents out;
  out.protocol = lower_ascii(url.substr(0, colon));
  std::string_view rest = url.substr(colon + 1);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t end = std::min(rest.find_first_of("/?#"), rest.size());
    std::string_view authority = rest.substr(0, end);
    rest.remove_prefix(end);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      const std::string_view userinfo = authority.substr(0, at);
      const std::size_t split = userinfo.find(':');
      out.username = std::string(userinfo.substr(0, split));
      if (split != std::string_view::npos) out.password = std::string(userinfo.substr(split + 1));
      authority.remove_prefix(at + 1);
    }
    std::size_t host_end = 0;
    if (authority.starts_with('[')) {
      host_end = authority.find(']');
      if (host_end == std::string_view::npos) return invalid();
      ++host_end;
    } else {
      host_end = std::min(authority.find(':'), authority.size());
    }
    out.hostname = lower_ascii(authority.substr(0, host_end));
    if (host_end < authority.size()) {
      if (authority[host_end] != ':') return invalid();
      out.port = std::string(authority.substr(host_end + 1));
      if (!all_digits(out.port)) return invalid();
      if (out.port == default_port(out.protocol)) out.port.clear();
    }
  }
  const std::size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    out.hash = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  const std::size_t query = rest.find('?');
  if (query != std::string_view::npos) {
    out.search = std::string(rest.substr(query + 1));
    rest = rest.substr(0, query);
  }
  out.pathname = std::string(rest);
  return out;
}

Result<UrlPattern> UrlPattern::parse(std::string_view text) {
  std::array<std::optional<std::string_view>, 8> given;

  const std::size_t colon = find_unescaped(text, ":");
  if (colon == std::string_view::npos || colon == 0)
    return fail(Error::Code::InvalidInput, "a relative URL pattern needs a base URL");
  given[kProtocol] = text.substr(0, colon);
  std::string_view rest = text.substr(colon + 1);
  if (!rest.starts_with("//"))
    return fail(Error::Code::Unsupported, "URL patterns without an authority are not supported");
  rest.remove_prefix(2);

  const std::size_t authority_end = std::min(find_unescaped(rest, "/?#"), rest.size());
  std::string_view authority = rest.substr(0, authority_end);
  rest.remove_prefix(authority_end);
  if (const std::size_t at = find_last_unescaped(authority, '@'); at != std::string_view::npos) {
    const std::string_view userinfo = authority.substr(0, at);
    const std::size_t split = find_unescaped(userinfo, ":");
    given[kUsername] = userinfo.substr(0, split);
    if (split != std::string_view::npos) given[kPassword] = userinfo.substr(split + 1);
    authority.remove_prefix(at + 1);
  }
  const std::size_t port_colon = find_unescaped(authority, ":");
  given[kHostname] = authority.substr(0, port_colon);
  // A pattern that names its host and not its port means the default port.
  given[kPort] =
      port_colon == std::string_view::npos ? std::string_view() : authority.substr(port_colon + 1);

  const std::size_t hash = find_unescaped(rest, "#");
  if (hash != std::string_view::npos) given[kHash] = rest.substr(hash + 1);
  std::string_view before_hash =
      rest.substr(0, hash == std::string_view::npos ? rest.size() : hash);
  const std::size_t query = find_unescaped(before_hash, "?");
  if (query != std::string_view::npos) {
    if (query > 0 && before_hash[query - 1] == '*')
      return fail(Error::Code::Unsupported, "URL pattern modifiers are not supported");
    given[kSearch] = before_hash.substr(query + 1);
  } else if (given[kHash]) {
    given[kSearch] = std::string_view();
  }
  const std::string_view path =
      before_hash.substr(0, query == std::string_view::npos ? before_hash.size() : query);
  if (!path.empty()) {
    given[kPathname] = path;
  } else if (given[kSearch]) {
    given[kPathname] = is_special_scheme(lower_ascii(*given[kProtocol])) ? "/" : "";
  }

  if (!default_port(lower_ascii(*given[kProtocol])).empty() &&
      *given[kPort] == default_port(lower_ascii(*given[kProtocol])))
    given[kPort] = std::string_view();

  UrlPattern pattern;
  pattern.m_text = std::string(text);
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (!given[i]) {
      pattern.m_components[i] = {Segment{Segment::Kind::Wildcard, {}}};
      continue;
    }
    auto component = compile(*given[i], i == kProtocol || i == kHostname);
    if (!component) return component.error();
    pattern.m_components[i] = std::move(component).value();
  }
  return pattern;
}

Result<UrlPattern::Component> UrlPattern::compile(std::string_view pattern, bool lower_case) {
  Component segments;
  const auto append_literal = [&](char c) {
    if (segments.empty() || segments.back().kind != Segment::Kind::Literal)
      segments.push_back({Segment::Kind::Literal, {}});
    segments.back().text += lower_case ? to_lower_ascii(c) : c;
  };
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      if (++i == pattern.size())
        return fail(Error::Code::InvalidInput, "URL pattern ends in a backslash");
      append_literal(pattern[i]);
    } else if (c == '*') {
      if (i + 1 < pattern.size() && (pattern[i + 1] == '+' || pattern[i + 1] == '?'))
        return fail(Error::Code::Unsupported, "URL pattern modifiers are not supported");
      segments.push_back({Segment::Kind::Wildcard, {}});
    } else if (c == '(' || c == ')' || c == '{' || c == '}' ||
               (c == ':' && i + 1 < pattern.size() && is_name_start(pattern[i + 1]))) {
      return fail(Error::Code::Unsupported,
                  std::string("URL pattern groups are not supported: ") + c);
    } else {
      append_literal(c);
    }
  }
  return segments;
}

// Glob matching in which a wildcard takes any run of characters, the empty
// one included; the latest wildcard backtracks one character at a time.
bool UrlPattern::matches(const Component& component, std::string_view value) {
  std::size_t segment = 0;
  std::size_t at = 0;
  std::optional<std::pair<std::size_t, std::size_t>> resume;  // (segment after *, value position)
  while (true) {
    if (segment == component.size()) {
      if (at == value.size()) return true;
    } else if (component[segment].kind == Segment::Kind::Wildcard) {
      resume = {segment + 1, at};
      ++segment;
      continue;
    } else if (value.substr(at).starts_with(component[segment].text)) {
      at += component[segment].text.size();
      ++segment;
      continue;
    }
    if (!resume || resume->second == value.size()) return false;
    segment = resume->first;
    at = ++resume->second;
  }
}

bool UrlPattern::test(std::string_view url) const {
  const auto components = split_url(url);
  return components && test(*components);
}

bool UrlPattern::test(const UrlComponents& url) const {
  const std::array<const std::string*, 8> values = {&url.protocol, &url.username, &url.password,
                                                    &url.hostname, &url.port,     &url.pathname,
                                                    &url.search,   &url.hash};
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!matches(m_components[i], *values[i])) return false;
  return true;
}

}  // namespace platform
