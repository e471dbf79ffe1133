#pragma once
// Small server-rendered pages for people without the app (public links in e-mails): text
// escaped for HTML, and a reply that loads nothing from elsewhere and is never cached.
#include <string>

#include "core/html_escape.hpp"

namespace vessra {

class RequestContext;

// A whole page: `title` in the head, `main` (already escaped HTML) in the body.
void sendHtmlPage(RequestContext& ctx, int status, const std::string& title, const std::string& main);

}  // namespace vessra
