#include "content_policy.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace vessra::assets {
namespace {

bool isOriginChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
}

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Offset just past the opening <head> tag, or npos. "<header" is not a head tag.
std::size_t afterHeadTag(std::string_view html) {
  const std::string lower = lowered(html);
  for (std::size_t at = lower.find("<head"); at != std::string::npos; at = lower.find("<head", at + 1)) {
    const std::size_t next = at + 5;
    if (next < lower.size() && (lower[next] == '>' || std::isspace(static_cast<unsigned char>(lower[next])) != 0)) {
      const std::size_t close = lower.find('>', next);
      return close == std::string::npos ? std::string::npos : close + 1;
    }
  }
  return std::string::npos;
}

}  // namespace

std::string httpOrigin(std::string_view url) {
  const std::string lower = lowered(url);
  std::size_t start = 0;
  if (lower.starts_with("http://")) {
    start = 7;
  } else if (lower.starts_with("https://")) {
    start = 8;
  } else {
    return {};
  }
  const std::size_t end = lower.find_first_of("/?#", start);
  const std::string_view authority = std::string_view(lower).substr(start, end - start);
  if (authority.empty() || !std::all_of(authority.begin(), authority.end(), isOriginChar)) return {};
  return lower.substr(0, start) + std::string(authority);
}

std::string appContentSecurityPolicy(std::string_view apiBaseUrl) {
  const std::string self = "'self' app://localhost";
  const std::string service = httpOrigin(apiBaseUrl.empty() ? kDefaultApiBaseUrl : apiBaseUrl);
  const std::string selfAndService = service.empty() ? self : self + " " + service;
  const std::pair<std::string_view, std::string> directives[] = {
      {"default-src", self},
      {"script-src", self},
      {"style-src", self + " 'unsafe-inline'"},
      {"font-src", self + " data:"},
      // Images come from wherever the rich text names them.
      {"img-src", self + " data: blob: http: https:"},
      {"connect-src", selfAndService},
      {"frame-src", self + " blob:"},
      {"worker-src", self + " blob:"},
      {"object-src", "'none'"},
      {"base-uri", "'self'"},
      // Forms may hand over to an https payment page, which the shell opens in the system browser.
      {"form-action", selfAndService + " https:"},
  };
  std::string policy;
  for (const auto& [name, sources] : directives) {
    if (!policy.empty()) policy += "; ";
    policy.append(name).append(" ").append(sources);
  }
  return policy;
}

std::string withContentSecurityPolicy(std::string_view html, std::string_view policy) {
  const std::string tag = "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(policy) + "\">";
  std::size_t at = afterHeadTag(html);
  if (at != std::string::npos) {
    // The charset declaration stays first: browsers look for it in the page's first 1024 bytes.
    const std::size_t next = html.find_first_not_of(" \t\r\n", at);
    if (next != std::string::npos && lowered(html.substr(next, 13)) == "<meta charset") {
      const std::size_t close = html.find('>', next);
      if (close != std::string::npos) at = close + 1;
    }
  } else {
    // No head: the tag goes after the doctype, where the parser opens an implied head for it.
    const std::string lower = lowered(html.substr(0, 64));
    at = lower.starts_with("<!doctype") ? html.find('>') + 1 : 0;
  }
  std::string out;
  out.reserve(html.size() + tag.size());
  out.append(html.substr(0, at)).append(tag).append(html.substr(at));
  return out;
}

}  // namespace vessra::assets
