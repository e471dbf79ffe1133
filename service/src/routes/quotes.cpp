// Quotes: list, create, get, update, delete, mark as sent, e-mail, PDF, convert to invoice.

#include "domain/quotes.hpp"
#include "app.hpp"
#include "core/calendar.hpp"
#include "domain/client_mails.hpp"
#include "domain/portfolios.hpp"
#include "domain/public_links.hpp"
#include "domain/quote_mail.hpp"
#include "http/page_query.hpp"
#include "http/request.hpp"
#include "pdf/document_pdf.hpp"
#include "pdf/invoice_pdf.hpp"
#include "routes/line_items.hpp"
#include "routes/quote_pages.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

// An update sends what the form shows: an empty text or a null clears the stored value.
quotes::QuoteFields readFields(RequestContext& ctx, FieldReader& f) {
  // A member left unset stands for a key that was not sent, while a set but empty or zero member
  // clears.
  quotes::QuoteFields v;
  const json& body = ctx.body();
  // A null client is treated like an absent one, unlike the fields below, where null clears.
  if (!f.isNull("client_id")) v.clientId = f.integer("client_id");
  v.issueDate = f.date("issue_date");
  // The explicit optional holding "" matters: an empty optional here would read as "not sent" and
  // the old date would stay.
  v.expiryDate = f.isNull("expiry_date") ? std::optional<std::string>("") : f.date("expiry_date");
  v.terms = f.isNull("terms") ? std::optional<std::string>("") : f.text("terms", {.maxLength = 255});
  v.notes =
      f.isNull("notes") ? std::optional<std::string>("") : f.text("notes", {.maxLength = 5000, .multiline = true});
  // Null means no VAT and is stored as 0 basis points; a rate of 15 percent would be 1500.
  v.taxRateBp = f.isNull("tax_rate") ? std::optional<std::int64_t>(0) : line_items::taxRate(f, body);
  // Same rule as the tax rate: null becomes a discount of 0 cents.
  v.discountCents = f.isNull("discount_amount") ? std::optional<std::int64_t>(0) : line_items::discount(f, body);
  v.pricesIncludeVat = f.boolean("prices_include_vat");
  v.lines = line_items::read(f, body);
  return v;
}

// Today's date goes along because whether a quote counts as expired depends on the day it is
// shown.
json quoteJson(const quotes::Quote& q) { return toJson(q, calendar::today()); }

void listQuotes(RequestContext& ctx) {
  quotes::ListQuery q;
  q.search = ctx.query("search");
  if (q.search.size() > 200) throw invalidField("search", "The search may not be greater than 200 characters.");
  q.status = lower(ctx.query("status"));
  // "all" means the same as no status. The text was lowercased first, so "ALL" works too, and only
  // the five listed names can get past the next test.
  if (q.status == "all") q.status.clear();
  if (!q.status.empty() && q.status != "draft" && q.status != "sent" && q.status != "accepted" &&
      q.status != "declined" && q.status != "expired")
    throw invalidField("status", "The status must be draft, sent, accepted, declined or expired.");
  if (!ctx.query("client_id").empty()) {
    // std::stoll throws one exception for text without a leading number and another for a number
    // too large; both become the same field error.
    try {
      q.clientId = std::stoll(ctx.query("client_id"));
    } catch (const std::exception&) {
      throw invalidField("client_id", "The client id must be a whole number.");
    }
  }
  q.page = paging::read(ctx, 20, 100);
  // The portfolio is passed apart from the filters, so nothing in the query string can replace it.
  json data = ctx.app.store->read([&](soci::session& sql) { return quotes::list(sql, ctx.portfolioId, q); });
  ctx.ok(data, "Quotes retrieved");
}

void createQuote(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readFields(ctx, f);
  // Has to come before the write, so that a body with field errors creates nothing.
  f.check();
  auto quote = ctx.app.store->write([&](soci::session& sql) { return quotes::create(sql, ctx.portfolioId, fields); });
  json j = quoteJson(quote);
  // The new id is given under both quote_id and id beside the full quote, and the token is what
  // the public pages look the quote up by.
  ctx.ok({{"quote", j}, {"quote_id", quote.id}, {"id", quote.id}, {"token", quote.publicToken}},
         "Quote created successfully.", 201);
}

void getQuote(RequestContext& ctx) {
  auto id = ctx.idParam("quote");
  auto quote = ctx.app.store->read([&](soci::session& sql) { return quotes::require(sql, ctx.portfolioId, id); });
  ctx.ok({{"quote", quoteJson(quote)}}, "Quote retrieved");
}

// The version and all fields are read and checked before the write begins; the domain update gets
// the version to judge together with the quote.
void updateQuote(RequestContext& ctx) {
  auto id = ctx.idParam("quote");
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  auto fields = readFields(ctx, f);
  f.check();
  auto quote = ctx.app.store->write(
      [&](soci::session& sql) { return quotes::update(sql, ctx.portfolioId, id, version, fields); });
  ctx.ok({{"quote", quoteJson(quote)}}, "Quote updated successfully");
}

void deleteQuote(RequestContext& ctx) {
  auto id = ctx.idParam("quote");
  ctx.app.store->write([&](soci::session& sql) { quotes::remove(sql, ctx.portfolioId, id); });
  ctx.ok(nullptr, "Quote deleted");
}

// Only changes the state and sends no mail; emailQuote does both.
void sendQuote(RequestContext& ctx) {
  auto id = ctx.idParam("quote");
  auto quote = ctx.app.store->write([&](soci::session& sql) { return quotes::markSent(sql, ctx.portfolioId, id); });
  ctx.ok({{"quote", quoteJson(quote)}}, "Quote marked as sent");
}

// The one place a quote becomes a PDF, so the mail attachment and both downloads come out the
// same. The quote is turned into the general document form, and the four labels give it quotation
// wording.
std::string renderPdf(RequestContext& ctx, const quotes::Quote& quote, const json& portfolio) {
  return pdf::documentPdf(quotes::asDocument(quote), portfolio, ctx.app.config.dataDir,
                          {"Quotation", "Quote number", "Quote date", "Valid until"});
}

// Works in three steps: compose the message in a read, hand it to the mailer, then record the
// outcome in a write. The mailer is called outside both store calls.
void emailQuote(RequestContext& ctx) {
  auto id = ctx.idParam("quote");
  // Kept outside the lambda because the later write needs the client after the loaded quote is
  // gone.
  std::optional<std::int64_t> clientId;
  MailMessage message = ctx.app.store->read([&](soci::session& sql) {
    auto q = quotes::require(sql, ctx.portfolioId, id);
    clientId = q.clientId;
    return quote_mail::compose(sql, q, ctx.app.publicUrl(),
                               renderPdf(ctx, q, portfolios::brief(sql, ctx.portfolioId, "")));
  });
  // The outbox records the message first: when it refuses, the quote stays as it was.
  ctx.app.mailer->send(message, MailSender{ctx.userId, ctx.portfolioId});
  // Reached only when the mailer did not throw. The client's mail record, the link renewal and the
  // sent state belong to one write.
  auto quote = ctx.app.store->write([&](soci::session& sql) {
    // A quote without a client has nobody to file the mail under, so this step is skipped.
    if (clientId) client_mails::record(sql, ctx.portfolioId, *clientId, message, "billing");
    public_links::renew(sql, public_links::Kind::Quote, ctx.portfolioId, id);  // the mail carries the link
    // Its result is what the caller gets, so the reply shows the quote as it is after sending.
    return quotes::markSent(sql, ctx.portfolioId, id);
  });
  ctx.ok({{"quote", quoteJson(quote)}}, "Quote sent to " + message.to);
}

// Can be repeated: a second call returns the id of the invoice made before, with created false and
// status 200 instead of 201.
void convertQuote(RequestContext& ctx) {
  auto id = ctx.idParam("quote");
  auto result = ctx.app.store->write([&](soci::session& sql) { return quotes::convert(sql, ctx.portfolioId, id); });
  ctx.ok({{"invoice_id", result.invoiceId}, {"invoice", {{"id", result.invoiceId}}}, {"created", result.created}},
         result.created ? "Quote converted to invoice" : "Quote was already converted to this invoice",
         result.created ? 201 : 200);
}

void sendPdf(RequestContext& ctx, const quotes::Quote& quote, const json& portfolio) {
  // Rendered before the response is touched, so a failure here leaves no PDF headers or status
  // behind.
  std::string bytes = renderPdf(ctx, quote, portfolio);
  ctx.res.status = 200;
  // Only the exact value "1" shows the PDF in the browser; "true" or a missing key gives a
  // download.
  std::string disposition = ctx.query("inline") == "1" ? "inline" : "attachment";
  ctx.res.set_header("Content-Disposition", disposition + "; filename=\"" + quote_mail::pdfFileName(quote) + "\"");
  // Keeps caches from storing the document, so a later request gets the quote as it then stands.
  ctx.res.set_header("Cache-Control", "no-store");
  ctx.res.set_content(bytes, "application/pdf");
}

void quotePdf(RequestContext& ctx) {
  auto id = ctx.idParam("quote");
  // Quote and letterhead data leave one read as a pair, and the PDF is rendered after that read
  // has ended.
  auto [quote, portfolio] = ctx.app.store->read([&](soci::session& sql) {
    return std::make_pair(quotes::require(sql, ctx.portfolioId, id), portfolios::brief(sql, ctx.portfolioId, ""));
  });
  sendPdf(ctx, quote, portfolio);
}

// The token stands in for sign-in and portfolio. The lookup comes first because the portfolio id
// is known only from the found quote.
void publicQuotePdf(RequestContext& ctx) {
  std::string token = ctx.query("token");
  auto [quote, portfolio] = ctx.app.store->read([&](soci::session& sql) {
    auto found = quotes::findByToken(sql, token);
    // Thrown from within the read, so nothing is rendered for an unknown token.
    if (!found) throw notFound("Quote not found");
    return std::make_pair(*found, portfolios::brief(sql, found->portfolioId, ""));
  });
  sendPdf(ctx, quote, portfolio);
}

}  // namespace

void registerQuoteRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/quotes";
  routes.portfolio("GET", base, "Quote.view", listQuotes);
  routes.portfolio("POST", base, "Quote.create", createQuote,
                   {{"client_id", "{client}"},
                    {"issue_date", "2026-01-05"},
                    {"expiry_date", "2026-01-12"},
                    {"tax_rate", 15},
                    {"terms", "Valid for 7 days"},
                    {"items", {{{"description", "Consulting"}, {"quantity", 2}, {"unit_price", 500}}}}});
  routes.portfolio("GET", base + "/{quote}", "Quote.view", getQuote);
  routes.portfolio("PATCH", base + "/{quote}", "Quote.update", updateQuote);
  routes.portfolio("PUT", base + "/{quote}", "Quote.update", updateQuote);
  routes.portfolio("DELETE", base + "/{quote}", "Quote.delete", deleteQuote);
  routes.portfolio("POST", base + "/{quote}/send", "Quote.send", sendQuote);
  // Shares its permission with marking as sent, since mailing also marks the quote.
  routes.portfolio("POST", base + "/{quote}/email", "Quote.send", emailQuote);
  routes.portfolio("GET", base + "/{quote}/pdf", "Quote.download", quotePdf);
  // Creating the invoice is what the caller must be allowed to do.
  routes.portfolio("POST", base + "/{quote}/convert-to-invoice", "Invoice.create", convertQuote);
  // This path and the respond paths must stay side by side: the page links to "pdf" and its form
  // posts to "respond", both relative.
  routes.publicRoute("GET", "/quotes/pdf", publicQuotePdf);
  routes.publicRoute("GET", "/quotes/respond", showResponsePage);
  routes.publicRoute("POST", "/quotes/respond", answerQuote);
}

}  // namespace vessra
