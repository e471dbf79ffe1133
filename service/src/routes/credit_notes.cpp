// Credit notes: issued against an invoice, listed, read, printed and voided.
#include "domain/credit_notes.hpp"

#include "app.hpp"
#include "core/calendar.hpp"
#include "domain/invoices.hpp"
#include "domain/portfolios.hpp"
#include "http/decimal_field.hpp"
#include "http/page_query.hpp"
#include "http/request.hpp"
#include "pdf/credit_note_pdf.hpp"
#include "routes/line_items.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

// One line's non-negative decimal at `scale`, failing "lines.N.key" otherwise; nullopt when absent.
std::optional<std::int64_t> decimal(FieldReader& f, const json& line, const std::string& at, const std::string& key,
                                    int scale) {
  // A missing key, a null and an empty string all count as absent and record no error. A refused
  // value also returns nullopt, so only f.check() tells the two cases apart.
  if (!line.contains(key) || line[key].is_null() || line[key] == "") return std::nullopt;
  auto text = money::decimalText(line[key]);
  // The value is turned into text and parsed to a scaled integer, so later sums work on whole
  // units: an amount of "12.50" at scale 2 becomes 1250.
  auto value = text ? money::parseScaled(*text, scale) : std::nullopt;
  // The upper bound applies to the scaled integer, not to the number as typed. At scale 2 it
  // allows up to 1 000 000 000 000.00; a larger scale lowers the largest number accepted.
  if (!value || *value < 0 || *value > 100'000'000'000'000) {
    f.fail(at + "." + key,
           "The " + key + " must be a number of at least 0 with at most " + std::to_string(scale) + " decimals.");
    return std::nullopt;
  }
  return value;
}

std::vector<credit_notes::LineInput> readLines(FieldReader& f, const json& body) {
  std::vector<credit_notes::LineInput> out;
  // Having no lines is not an error at this point. The empty list goes on to credit_notes::issue
  // together with the `whole` flag.
  if (!body.contains("lines") || body["lines"].is_null()) return out;
  // The type is tested first because an object also has a size. Checking the count before the loop
  // limits the work one request can cause.
  if (!body["lines"].is_array() || body["lines"].size() > line_items::kMaxLines) {
    f.fail("lines", "The lines must be a list of the invoice's lines.");
    return out;
  }
  for (std::size_t i = 0; i < body["lines"].size(); ++i) {
    // Error keys count from zero, so a bad quantity on the second line is reported as
    // "lines.1.quantity".
    const json& line = body["lines"][i];
    const std::string at = "lines." + std::to_string(i);
    if (!line.is_object()) {
      f.fail(at, "Each line must be an object.");
      // Moves on to the next line instead of stopping, so the reply can name the problems of
      // several lines together.
      continue;
    }
    credit_notes::LineInput l;
    // Only a JSON integer is accepted: both "12" in quotes and 12.0 are refused, and nothing is
    // rounded or converted to find an invoice line.
    if (line.contains("invoice_item_id") && line["invoice_item_id"].is_number_integer())
      l.invoiceItemId = line["invoice_item_id"].get<std::int64_t>();
    else f.fail(at + ".invoice_item_id", "Name the invoice line to credit.");
    l.quantityMilli = decimal(f, line, at, "quantity", invoices::kQuantityScale);
    l.amountCents = decimal(f, line, at, "amount", 2);
    // The line is kept even when one of its fields failed. That does no harm because
    // issueCreditNote calls f.check() before the list is used.
    out.push_back(l);
  }
  return out;
}

void issueCreditNote(RequestContext& ctx) {
  auto invoiceId = ctx.idParam("invoice");
  FieldReader f(ctx);
  credit_notes::IssueInput in;
  in.whole = f.boolean("whole").value_or(false);
  in.lines = readLines(f, ctx.body());
  in.reason = f.text("reason", {.maxLength = 1000, .multiline = true}).value_or("");
  in.date = f.date("credit_date");
  // The empty string is among the choices, so a form may send the field blank. Blank and missing
  // both end up as "".
  in.excessTo = f.oneOf("excess_to", {"", "credit", "refund"}).value_or("");
  in.refundMethod = f.oneOf("refund_method", {"", "eft", "cash", "credit_card"}).value_or("");
  in.userId = ctx.userId;
  // Runs after the lines and the other fields have been read, so their errors are reported
  // together, and before the write, so a refused body changes nothing.
  f.check();
  auto note = ctx.app.store->write(
      [&](soci::session& sql) { return credit_notes::issue(sql, ctx.portfolioId, invoiceId, in); });
  ctx.ok({{"credit_note", toJson(note)}}, "Credit note " + note.creditNumber + " issued", 201);
}

void invoiceCreditNotes(RequestContext& ctx) {
  auto invoiceId = ctx.idParam("invoice");
  // The notes and the creditable figures are read through the same session. The object from
  // credit_notes::creditable forms the reply, and the notes are added to it under "credit_notes".
  json data = ctx.app.store->read([&](soci::session& sql) {
    json notes = json::array();
    for (const auto& n : credit_notes::forInvoice(sql, ctx.portfolioId, invoiceId)) notes.push_back(toJson(n));
    json out = credit_notes::creditable(sql, ctx.portfolioId, invoiceId);
    out["credit_notes"] = std::move(notes);
    return out;
  });
  ctx.ok(data, "Credit notes retrieved");
}

void listCreditNotes(RequestContext& ctx) {
  credit_notes::ListQuery q;
  q.search = ctx.query("search");
  if (q.search.size() > 200) throw invalidField("search", "The search may not be greater than 200 characters.");
  // An empty or missing client_id leaves the filter unset. It is tested first because std::stoll
  // throws on empty text.
  if (!ctx.query("client_id").empty()) {
    try {
      q.clientId = std::stoll(ctx.query("client_id"));
    } catch (const std::exception&) {
      // std::stoll throws one type for text that is not a number and another for one too large for
      // 64 bits. Both derive from std::exception, so either becomes a field error.
      throw invalidField("client_id", "The client id must be a whole number.");
    }
  }
  q.page = paging::read(ctx, 20, 100);
  json data = ctx.app.store->read([&](soci::session& sql) { return credit_notes::list(sql, ctx.portfolioId, q); });
  ctx.ok(data, "Credit notes retrieved");
}

void getCreditNote(RequestContext& ctx) {
  auto id = ctx.idParam("creditNote");
  json note =
      ctx.app.store->read([&](soci::session& sql) { return toJson(credit_notes::require(sql, ctx.portfolioId, id)); });
  ctx.ok({{"credit_note", note}}, "Credit note retrieved");
}

void voidCreditNote(RequestContext& ctx) {
  auto id = ctx.idParam("creditNote");
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  std::string reason = f.text("reason", {.maxLength = 1000, .multiline = true}).value_or("");
  // Unlike the reason, a missing date is not replaced here; it reaches voidNote as an unset value.
  auto date = f.date("void_date");
  f.check();
  auto note = ctx.app.store->write([&](soci::session& sql) {
    return credit_notes::voidNote(sql, ctx.portfolioId, id, version, reason, date, ctx.userId);
  });
  ctx.ok({{"credit_note", toJson(note)}}, "Credit note " + note.creditNumber + " voided");
}

void creditNotePdf(RequestContext& ctx) {
  auto id = ctx.idParam("creditNote");
  // Note and portfolio are fetched in one read and returned by value, so the PDF is drawn after
  // the read has finished.
  auto [note, portfolio] = ctx.app.store->read([&](soci::session& sql) {
    return std::make_pair(credit_notes::require(sql, ctx.portfolioId, id), portfolios::brief(sql, ctx.portfolioId, ""));
  });
  std::string bytes = pdf::creditNotePdf(note, portfolio, ctx.app.config.dataDir);
  std::string name;
  // The number goes into a quoted header value, so anything but letters, digits, hyphens and
  // underscores becomes an underscore: "CN/0042" gives "CN_0042". Quotes and line breaks cannot
  // get into the header. The cast is needed because std::isalnum is undefined for negative char
  // values.
  for (char c : note.creditNumber)
    name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  // The response is filled in directly because ctx.ok builds a JSON reply. "no-store" tells
  // browsers and proxies not to keep a copy of the document.
  ctx.res.status = 200;
  ctx.res.set_header("Content-Disposition", "attachment; filename=\"" + name + ".pdf\"");
  ctx.res.set_header("Cache-Control", "no-store");
  ctx.res.set_content(bytes, "application/pdf");
}

}  // namespace

void registerCreditNoteRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/credit-notes";
  routes.portfolio("GET", base, "CreditNote.view", listCreditNotes);
  routes.portfolio("GET", base + "/{creditNote}", "CreditNote.view", getCreditNote);
  routes.portfolio("GET", base + "/{creditNote}/pdf", "CreditNote.view", creditNotePdf);
  // Voiding asks for the same permission as issuing, not a separate one.
  routes.portfolio("POST", base + "/{creditNote}/void", "CreditNote.create", voidCreditNote);
  const std::string invoice = "/portfolios/{portfolio}/invoices/{invoice}/credit-notes";
  routes.portfolio("GET", invoice, "CreditNote.view", invoiceCreditNotes);
  routes.portfolio("POST", invoice, "CreditNote.create", issueCreditNote);
}

}  // namespace vessra
