/*
 * Builds a complete HTML page as one string and stores it in the response with its status and
 * headers; only the title is escaped here, the main part goes in as it is.
 */
#include "http/html.hpp"

#include "http/request.hpp"

namespace vessra {

void sendHtmlPage(RequestContext& ctx, int status, const std::string& title, const std::string& main) {
  ctx.res.status = status;
  // With default-src 'none' the page can load no scripts, images or fonts; without 'unsafe-inline'
  // for styles the browser would drop the style block below.
  ctx.res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
  ctx.res.set_header("Cache-Control", "no-store");
  ctx.res.set_header("Referrer-Policy", "no-referrer");
  ctx.res.set_content(
      "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
      "content=\"width=device-width, initial-scale=1\"><title>" +
          escapeHtml(title) +
          "</title><style>body{font-family:sans-serif;margin:2rem auto;max-width:42rem;padding:0 1rem;color:#111}"
          "table{border-collapse:collapse;width:100%}td,th{padding:.35rem;border-bottom:1px solid #ddd;text-align:left}"
          ".n{text-align:right}form{display:inline-block;margin-right:1rem}button{font-size:1rem;padding:.5rem 1.2rem}"
          "</style></head><body><main>" +
          main + "</main></body></html>",
      "text/html; charset=utf-8");
}

}  // namespace vessra
