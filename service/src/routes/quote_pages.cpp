/*
 * Builds the public quotation page and records the recipient's answer. Both entry points find the
 * quote by its token instead of a signed-in user, and an unknown token ends in the same 404 page.
 * The shown page holds the figures followed by a closing notice, two choices or a single
 * confirmation, depending on the quote's state and the requested action. Its forms post the token
 * and action back, and the answer is then applied inside one store write whose result decides the
 * text and the HTTP status.
 */
#include "routes/quote_pages.hpp"

#include "app.hpp"
#include "core/calendar.hpp"
#include "domain/gateways.hpp"
#include "domain/money.hpp"
#include "domain/notifications.hpp"
#include "domain/portfolios.hpp"
#include "domain/quotes.hpp"
#include "http/html.hpp"

namespace vessra {
namespace {

// The business name is filled in only when a quote was found, so check quote first.
struct Found {
  std::optional<quotes::Quote> quote;
  std::string business;
};

// The portfolio is taken from the quote itself, since a visitor with a link brings no portfolio of
// their own.
Found findQuote(soci::session& sql, const std::string& token) {
  Found f;
  f.quote = quotes::findByToken(sql, token);
  if (f.quote) {
    auto p = portfolios::brief(sql, f.quote->portfolioId, "");
    f.business = p.value("trading_name", "");
    // The trading name is preferred; a missing or blank one falls back to the registered entry
    // under "name".
    if (f.business.empty()) f.business = p.value("name", "");
  }
  return f;
}

// Shows a quantity without needless decimals: 2500 thousandths is "2.500" and becomes "2.5", 2000
// becomes "2".
std::string quantity(std::int64_t milli) {
  std::string t = money::formatScaled(milli, invoices::kQuantityScale);
  while (t.back() == '0') t.pop_back();
  // The zero loop stops at the decimal point, which protects zeros of the whole part: "10.000"
  // shrinks to "10." and then to "10".
  if (t.back() == '.') t.pop_back();
  return t;
}

std::string amount(const quotes::Quote& q, std::int64_t cents) { return q.currency + " " + money::centsText(cents); }

// 1500 basis points -> "15%", 1250 -> "12.5%".
std::string ratePercent(std::int64_t bp) {
  // Basis points are hundredths of a percent, hence two decimals: 1000 gives "10.00", then "10.",
  // then "10%".
  std::string t = money::formatScaled(bp, 2);
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t + "%";
}

// Ten-thousandths as they were priced, with at least the cents: 2500000 -> "250.00", 12345 -> "1.2345".
std::string unitPrice(std::int64_t e4) {
  // The length test counts the point and what follows it, so trimming stops at two decimals:
  // "250.0000" has 5 such characters and loses two zeros, leaving ".00".
  std::string t = money::formatScaled(e4, 4);
  while (t.back() == '0' && t.size() - t.find('.') > 3) t.pop_back();
  return t;
}

// Returns a fragment for the page body. The amounts are the quote's own totals, not sums worked
// out again from the lines.
std::string summary(const quotes::Quote& q, const std::string& business) {
  std::string rows;
  for (const auto& i : q.items)
    rows += "<tr><td>" + escapeHtml(i.description) + "</td><td class=\"n\">" + escapeHtml(quantity(i.quantityMilli)) +
            "</td><td class=\"n\">" + escapeHtml(q.currency + " " + unitPrice(i.unitPriceE4)) +
            "</td><td class=\"n\">" + escapeHtml(amount(q, i.totalCents)) + "</td></tr>";
  std::string figures =
      "<tr><th colspan=\"3\">Subtotal</th><td class=\"n\">" + amount(q, q.subtotalCents) + "</td></tr>";
  // VAT and discount get a row only when above zero; otherwise the subtotal is followed directly
  // by the total.
  if (q.taxCents > 0)
    figures += "<tr><th colspan=\"3\">VAT (" + ratePercent(q.taxRateBp) + ")</th><td class=\"n\">" +
               amount(q, q.taxCents) + "</td></tr>";
  if (q.discountCents > 0)
    figures += "<tr><th colspan=\"3\">Discount</th><td class=\"n\">-" + amount(q, q.discountCents) + "</td></tr>";
  figures +=
      "<tr><th colspan=\"3\">Total</th><td class=\"n\"><strong>" + amount(q, q.totalCents) + "</strong></td></tr>";
  // The PDF route sits beside this page (…/quotes/pdf), so a relative link reaches it wherever the service is.
  return "<h1>Quotation " + escapeHtml(q.quoteNumber) + "</h1><p>From <strong>" + escapeHtml(business) +
         "</strong>, issued " + escapeHtml(q.issueDate) +
         (q.expiryDate.empty() ? std::string() : ", valid until " + escapeHtml(q.expiryDate)) +
         ".</p><table><thead><tr><th>Item</th><th class=\"n\">Qty</th><th class=\"n\">Unit price</th><th "
         "class=\"n\">Amount</th></tr></thead><tbody>" +
         rows + figures + "</tbody></table><p><a href=\"pdf?token=" + escapeHtml(q.publicToken) +
         "\">Download the quotation (PDF)</a></p>";
}

// The relative action posts to the address the page itself was served from. The action and label
// are inserted as they are, so pass only fixed words, as the callers here do.
std::string form(const std::string& token, const std::string& action, const std::string& label) {
  return "<form method=\"POST\" action=\"respond\"><input type=\"hidden\" name=\"token\" value=\"" + escapeHtml(token) +
         "\"><input type=\"hidden\" name=\"action\" value=\"" + action + "\"><button type=\"submit\">" + label +
         "</button></form>";
}

// A field of the posted form, else of the query.
std::string field(const RequestContext& ctx, const std::string& name) {
  // A posted field wins over the query, and the first match counts. One posted empty is returned
  // empty and does not fall back to the query.
  if (ctx.http.method == "POST")
    for (const auto& [k, v] : gateways::parseForm(ctx.http.body))
      if (k == name) return v;
  return ctx.query(name);
}

// "accept", "decline" or "" for anything else.
std::string actionOf(const RequestContext& ctx) {
  std::string a = lower(field(ctx, "action"));
  return a == "accept" || a == "decline" ? a : "";
}

void notFoundPage(RequestContext& ctx) {
  sendHtmlPage(ctx, 404, "Quotation Response",
               "<h1>Quotation Response</h1><p>This link is not valid. Please use the link provided in your "
               "quotation email.</p>");
}

// Call it only for a quote that can no longer be answered: whatever is not answered is described
// as expired.
std::string closedText(const quotes::Quote& q) {
  if (q.answered()) return "This quotation has already been " + q.status + ".";
  return "This quotation expired on " + q.expiryDate + " and can no longer be answered.";
}

}  // namespace

void showResponsePage(RequestContext& ctx) {
  std::string token = ctx.query("token");
  auto found = ctx.app.store->read([&](soci::session& sql) { return findQuote(sql, token); });
  if (!found.quote) return notFoundPage(ctx);
  const auto& q = *found.quote;
  std::string body = summary(q, found.business);
  std::string action = actionOf(ctx);
  // Tested before the action, so a link that already carries action=accept still gets the notice
  // and no form once the quote is closed.
  if (q.answered() || q.shownStatus(calendar::today()) == "expired") {
    body += "<p role=\"status\">" + escapeHtml(closedText(q)) + "</p>";
  } else if (action.empty()) {
    body += "<p>Please choose an option below to respond to the quotation.</p>" +
            form(token, "accept", "Accept quotation") + form(token, "decline", "Decline quotation");
  } else {
    // A link with a chosen action gets one button for just that choice; nothing is recorded until
    // it is posted.
    body += "<p>Please confirm that you want to " + action + " this quotation.</p>" +
            form(token, action, action == "accept" ? "Confirm acceptance" : "Confirm decline");
  }
  sendHtmlPage(ctx, 200, "Quotation " + q.quoteNumber, body);
}

void answerQuote(RequestContext& ctx) {
  std::string token = field(ctx, "token");
  std::string action = actionOf(ctx);
  // Lookup, answer and notification share one write. An empty result means the token matched no
  // quote.
  auto result = ctx.app.store->write([&](soci::session& sql) -> std::optional<quotes::Response> {
    auto found = quotes::findByToken(sql, token);
    if (!found) return std::nullopt;
    // Without a valid action the quote is returned untouched, and the page asks for a choice.
    if (action.empty()) return quotes::Response{*found, false};
    auto r = quotes::respond(sql, *found, action == "accept" ? quotes::Answer::Accept : quotes::Answer::Decline);
    // Only an answer that took effect notifies the business, so posting the form twice gives one
    // notification.
    if (r.changed)
      notifications::notify(sql, r.quote.portfolioId, std::nullopt, "billing",
                            action == "accept" ? "Quote accepted" : "Quote declined",
                            "Quote " + r.quote.quoteNumber + " was " + r.quote.status + " by the client.",
                            "/quote/" + std::to_string(r.quote.id));
    return r;
  });
  if (!result) return notFoundPage(ctx);
  const auto& q = result->quote;
  // The order matters: closedText() is right only when a real action was sent and changed nothing.
  std::string text = result->changed  ? "Thank you. You have " + q.status + " quotation " + q.quoteNumber + "."
                     : action.empty() ? "Please choose whether to accept or decline the quotation."
                                      : closedText(q);
  // 409 is kept for a valid answer that came too late; a missing choice is answered with 200.
  sendHtmlPage(ctx, result->changed || action.empty() ? 200 : 409, "Quotation " + q.quoteNumber,
               "<h1>Quotation " + escapeHtml(q.quoteNumber) + "</h1><p role=\"status\">" + escapeHtml(text) + "</p>");
}

}  // namespace vessra
