// Invoices: list (pages, search, status), billing summary, create, get, update, delete.
#include "domain/invoices.hpp"
#include "app.hpp"
#include "core/calendar.hpp"
#include "domain/credit_notes.hpp"
#include "domain/invoice_mail.hpp"
#include "domain/invoice_title.hpp"
#include "domain/money.hpp"
#include "domain/payments.hpp"
#include "domain/portfolios.hpp"
#include "domain/public_links.hpp"
#include "domain/vat_settings.hpp"
#include "http/page_query.hpp"
#include "http/request.hpp"
#include "pdf/invoice_pdf.hpp"
#include "routes/line_items.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

// Turns requests about invoices into calls on the invoice domain and sends the results back as
// JSON, PDF or mail. Create and update share one field reader, which collects errors in the
// FieldReader; the handlers call f.check() before they open a write, so input known to be bad
// never reaches the store. Both PDF routes end in sendPdf, one finding the invoice by id within
// the caller's portfolio, the other by a token alone. Mailing composes in a read, sends, and then
// records the sending in a separate write.
invoices::InvoiceFields readFields(RequestContext& ctx, FieldReader& f) {
  invoices::InvoiceFields v;
  const json& body = ctx.body();
  v.clientId = f.integer("client_id");
  v.invoiceNumber = f.text("invoice_number", {.maxLength = 64});
  v.status = f.oneOf("status", invoices::kStatuses);
  // An empty status counts as not sent, so the domain sees either a real choice or no value.
  if (v.status && v.status->empty()) v.status.reset();
  v.issueDate = f.date("issue_date");
  v.dueDate = f.date("due_date");
  v.currency = f.text("currency", {.maxLength = 3});
  if (v.currency && !v.currency->empty()) {
    // Starts with the length test and then stays true only while the characters are letters. "zar"
    // is upper-cased in place and kept as "ZAR"; "US" fails on length and "US$" on its last
    // character. An empty currency skips this block and stays an empty string in the fields.
    bool code = v.currency->size() == 3;
    for (char& c : *v.currency) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      code = code && c >= 'A' && c <= 'Z';
    }
    if (!code) f.fail("currency", "The currency must be a three-letter code such as ZAR.");
  }
  v.terms = f.text("terms", {.maxLength = 255});
  v.notes = f.text("notes", {.maxLength = 5000, .multiline = true});
  v.taxRateBp = line_items::taxRate(f, body);
  v.discountCents = line_items::discount(f, body);
  v.pricesIncludeVat = f.boolean("prices_include_vat");
  v.lines = line_items::read(f, body);
  return v;
}

void listInvoices(RequestContext& ctx) {
  invoices::ListQuery q;
  q.search = ctx.query("search");
  if (q.search.size() > 200) throw invalidField("search", "The search may not be greater than 200 characters.");
  q.status = lower(ctx.query("status"));
  // The status was lowered first, so "All" and "ALL" clear the filter too. An empty status means
  // no filter and skips the check below.
  if (q.status == "all") q.status.clear();
  if (!q.status.empty() && !invoices::isStatus(q.status))
    throw invalidField("status", "The status must be " + invoices::statusChoices() + ".");
  q.page = paging::read(ctx, 20, 100);
  json data = ctx.app.store->read([&](soci::session& sql) { return invoices::list(sql, ctx.portfolioId, q); });
  ctx.ok(data, "Invoices retrieved");
}

void invoiceSummary(RequestContext& ctx) {
  json s = ctx.app.store->read([&](soci::session& sql) { return invoices::summary(sql, ctx.portfolioId); });
  ctx.ok({{"summary", s}}, "Invoice summary retrieved");
}

void createInvoice(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readFields(ctx, f);
  // Raises the collected errors together, after the whole body has been read, so one reply can
  // name several bad fields.
  f.check();
  auto invoice = ctx.app.store->write(
      [&](soci::session& sql) { return invoices::create(sql, ctx.portfolioId, fields, ctx.userId); });
  ctx.ok({{"invoice", toJson(invoice, calendar::today())}}, "Invoice created successfully", 201);
}

void getInvoice(RequestContext& ctx) {
  auto id = ctx.idParam("invoice");
  // The invoice, its payments and its credit notes come from one store call. The invoice is
  // required first, so an id that does not belong to this portfolio is refused before the other
  // two are queried.
  json invoice = ctx.app.store->read([&](soci::session& sql) {
    json j = toJson(invoices::require(sql, ctx.portfolioId, id), calendar::today());
    // Set before the loop so that an invoice without payments replies with an empty list instead
    // of lacking the key; the same goes for the credit notes.
    j["payments"] = json::array();
    for (const auto& p : payments::forInvoice(sql, ctx.portfolioId, id)) j["payments"].push_back(toJson(p));
    j["credit_notes"] = json::array();
    for (const auto& n : credit_notes::forInvoice(sql, ctx.portfolioId, id)) j["credit_notes"].push_back(toJson(n));
    return j;
  });
  ctx.ok({{"invoice", invoice}}, "Invoice retrieved");
}

void updateInvoice(RequestContext& ctx) {
  auto id = ctx.idParam("invoice");
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  auto fields = readFields(ctx, f);
  f.check();
  auto invoice = ctx.app.store->write(
      [&](soci::session& sql) { return invoices::update(sql, ctx.portfolioId, id, version, fields, ctx.userId); });
  ctx.ok({{"invoice", toJson(invoice, calendar::today())}}, "Invoice updated successfully");
}

void deleteInvoice(RequestContext& ctx) {
  auto id = ctx.idParam("invoice");
  // The domain decides between two outcomes: true means the invoice was voided rather than
  // deleted. The reply carries no data, so its message is how the client learns which one
  // happened.
  bool voided =
      ctx.app.store->write([&](soci::session& sql) { return invoices::remove(sql, ctx.portfolioId, id, ctx.userId); });
  ctx.ok(nullptr, voided ? "Invoice voided" : "Invoice deleted successfully");
}

// Builds the download name from the invoice number, keeping letters, digits, '-', '_' and '.' and
// turning any other byte into '_': "INV/2026 7" becomes "INV_2026_7.pdf". sendPdf puts the result
// inside a quoted header value, which a quote or line break would cut short. The cast matters
// because std::isalnum is undefined for negative char values.
std::string pdfName(const invoices::Invoice& invoice) {
  std::string name;
  for (char c : invoice.invoiceNumber)
    name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ? c : '_';
  return name + ".pdf";
}

// Fills the response directly instead of going through ctx.ok, since the body is PDF bytes and not
// JSON. With no-store, browsers and proxies keep no copy, so a later download is rendered again
// from the invoice as it then stands.
void sendPdf(RequestContext& ctx, const invoices::Invoice& invoice, const json& supplier) {
  std::string bytes = pdf::invoicePdf(invoice, supplier, ctx.app.config.dataDir);
  ctx.res.status = 200;
  ctx.res.set_header("Content-Disposition", "attachment; filename=\"" + pdfName(invoice) + "\"");
  ctx.res.set_header("Cache-Control", "no-store");
  ctx.res.set_content(bytes, "application/pdf");
}

void invoicePdf(RequestContext& ctx) {
  auto id = ctx.idParam("invoice");
  // Both values are returned out of the read, so the PDF is rendered in sendPdf after the store
  // call has ended.
  auto [invoice, portfolio] = ctx.app.store->read([&](soci::session& sql) {
    return std::make_pair(invoices::require(sql, ctx.portfolioId, id),
                          invoice_title::printedSupplier(vat_settings::read(sql, ctx.portfolioId),
                                                         portfolios::brief(sql, ctx.portfolioId, "")));
  });
  sendPdf(ctx, invoice, portfolio);
}

void publicInvoicePdf(RequestContext& ctx) {
  std::string token = ctx.query("token");
  auto [invoice, portfolio] = ctx.app.store->read([&](soci::session& sql) {
    // A token longer than 64 bytes is not looked up at all and gets the same "not found" reply as
    // an unknown one. There is no portfolio in this request, so the supplier details below are
    // read with the portfolio id of the invoice that was found.
    auto found = token.size() <= 64 ? invoices::findByToken(sql, token) : std::nullopt;
    if (!found) throw notFound("Invoice not found");
    return std::make_pair(*found, invoice_title::printedSupplier(vat_settings::read(sql, found->portfolioId),
                                                                 portfolios::brief(sql, found->portfolioId, "")));
  });
  sendPdf(ctx, invoice, portfolio);
}

// Sends the invoice (and marks it sent) or a reminder to the client.
void mailInvoice(RequestContext& ctx, invoice_mail::Kind kind) {
  auto id = ctx.idParam("invoice");
  auto message = ctx.app.store->read([&](soci::session& sql) {
    auto invoice = invoices::require(sql, ctx.portfolioId, id);
    auto m = invoice_mail::compose(sql, invoice, kind, ctx.app.publicUrl());
    // Rendered in the same read and from the same invoice value as the message, so the text and
    // the attached PDF cannot describe different states of the invoice.
    m.attachments.push_back(
        {pdfName(invoice), "application/pdf",
         pdf::invoicePdf(invoice,
                         invoice_title::printedSupplier(vat_settings::read(sql, ctx.portfolioId),
                                                        portfolios::brief(sql, ctx.portfolioId, "")),
                         ctx.app.config.dataDir)});
    return m;
  });
  // The outbox records the message first: when it refuses, the invoice stays as it was.
  ctx.app.mailer->send(message, MailSender{ctx.userId, ctx.portfolioId});
  // The reply shows the invoice returned by this write and not the one read for the message, so it
  // includes what recording the send changed.
  auto invoice = ctx.app.store->write(
      [&](soci::session& sql) { return invoice_mail::recordSent(sql, ctx.portfolioId, id, kind, message); });
  std::string text = (kind == invoice_mail::Kind::Reminder ? "Reminder sent to " : "Invoice sent to ") + message.to;
  ctx.ok({{"invoice", toJson(invoice, calendar::today())}}, text);
}

}  // namespace

void registerInvoiceRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/invoices";
  routes.portfolio("GET", base, "Invoice.view", listInvoices);
  routes.portfolio("GET", base + "/summary", "Invoice.view", invoiceSummary);
  routes.portfolio("POST", base, "Invoice.create", createInvoice,
                   {{"client_id", "{client}"},
                    {"invoice_number", "INV-000001"},
                    {"issue_date", "2026-01-05"},
                    {"due_date", "2026-01-12"},
                    {"tax_rate", 15},
                    {"discount_amount", 0},
                    {"currency", "ZAR"},
                    {"terms", "Net 7 days"},
                    {"notes", ""},
                    {"items", {{{"description", "Consulting"}, {"quantity", 2}, {"unit_price", 500}}}}});
  routes.portfolio("GET", base + "/{invoice}", "Invoice.view", getInvoice);
  // PATCH and PUT run the same handler, so a PUT may also leave fields out and must carry the
  // version just as a PATCH does.
  routes.portfolio("PATCH", base + "/{invoice}", "Invoice.update", updateInvoice);
  routes.portfolio("PUT", base + "/{invoice}", "Invoice.update", updateInvoice);
  routes.portfolio("DELETE", base + "/{invoice}", "Invoice.delete", deleteInvoice);
  routes.portfolio("GET", base + "/{invoice}/pdf", "Invoice.download", invoicePdf);
  routes.portfolio("POST", base + "/{invoice}/resend", "Invoice.send",
                   [](RequestContext& ctx) { mailInvoice(ctx, invoice_mail::Kind::Invoice); });
  routes.portfolio("POST", base + "/{invoice}/reminder", "Invoice.send",
                   [](RequestContext& ctx) { mailInvoice(ctx, invoice_mail::Kind::Reminder); });
  routes.publicRoute("GET", "/public/invoices/pdf", publicInvoicePdf);
}

}  // namespace vessra
