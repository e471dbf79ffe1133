#pragma once
// The content security policy of the app's pages. Custom schemes cannot carry response headers
// in Qt 6.4, so the policy travels as a <meta http-equiv> tag written into each HTML page served.

#include <string>
#include <string_view>

namespace vessra::assets {

// The address the front end talks to when the shell injects none (the front end's own default).
inline constexpr std::string_view kDefaultApiBaseUrl = "http://127.0.0.1:8787/business-api";

// "scheme://host[:port]" of an http(s) address, or "" when the address is not one or holds
// characters that could end a policy directive or the tag's attribute.
std::string httpOrigin(std::string_view url);

// The app's own scripts only (no inline script), inline styles (the libraries set them), its own
// fonts, and connections to its own origin and to the service at apiBaseUrl (the default address
// when empty). Framing is refused by the service's headers: a <meta> policy cannot say it.
std::string appContentSecurityPolicy(std::string_view apiBaseUrl);

// The page with the policy's tag first in its <head> (after a leading <meta charset>), or before
// everything when it has none: ahead of every script and style it loads.
std::string withContentSecurityPolicy(std::string_view html, std::string_view policy);

}  // namespace vessra::assets
