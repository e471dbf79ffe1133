#pragma once
// Small server-rendered pages for people without the app (public links in e-mails): text
// escaped for HTML, and a reply that loads nothing from elsewhere and is never cached.
#include <string>

namespace vessra {

class RequestContext;

std::string escapeHtml(const std::string& text);

// A whole page: `title` in the head, `main` (already escaped HTML) in the body.
void sendHtmlPage(RequestContext& ctx, int status, const std::string& title, const std::string& main);

}  // namespace vessra
