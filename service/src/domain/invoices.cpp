/*
 * Keeps a portfolio's invoices: creates, edits, issues, voids, deletes, lists and sums them.
 * create and update share one path: drop empty lines, check services, give each line its VAT rate,
 * work out totals, write the row and its lines, read the invoice back, then hand it to postings
 * and vat_entries so that the books follow. Some refusals come after rows are written, so callers
 * need a transaction that is undone on a throw. Money is in whole cents, tax rates are in
 * hundredths of a percent, and dates are YYYY-MM-DD text, which compares in date order.
 */
#include "domain/invoices.hpp"

#include <algorithm>
#include <ctime>

#include "core/calendar.hpp"
#include "domain/audit_events.hpp"
#include "domain/books_closing.hpp"
#include "domain/clients.hpp"
#include "domain/money.hpp"
#include "domain/numbering.hpp"
#include "domain/postings.hpp"
#include "domain/public_links.hpp"
#include "domain/repository.hpp"
#include "domain/vat_codes.hpp"
#include "domain/vat_entries.hpp"
#include "domain/vat_periods.hpp"
#include "domain/vat_settings.hpp"
#include "domain/wire.hpp"
#include "security/crypto.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::invoices {
namespace {

constexpr std::int64_t kMaxTotalCents = 100'000'000'000'000;  // one trillion in the currency unit

// Pairs each stored column with the member it is read into, for every query that loads invoices.
// `items` is absent because lines have a table of their own: a record read through this list alone
// has no lines until require or list adds them.
const RecordColumns<Invoice>& columns() {
  static const RecordColumns<Invoice> c = {{"id", &Invoice::id},
                                           {"portfolio_id", &Invoice::portfolioId},
                                           {"client_id", &Invoice::clientId},
                                           {"invoice_number", &Invoice::invoiceNumber},
                                           {"status", &Invoice::status},
                                           {"client_name", &Invoice::clientName},
                                           {"client_company", &Invoice::clientCompany},
                                           {"client_email", &Invoice::clientEmail},
                                           {"client_phone", &Invoice::clientPhone},
                                           {"client_address", &Invoice::clientAddress},
                                           {"client_tax_number", &Invoice::clientTaxNumber},
                                           {"issue_date", &Invoice::issueDate},
                                           {"due_date", &Invoice::dueDate},
                                           {"paid_at", &Invoice::paidAt},
                                           {"subtotal_cents", &Invoice::subtotalCents},
                                           {"tax_rate_bp", &Invoice::taxRateBp},
                                           {"tax_cents", &Invoice::taxCents},
                                           {"discount_cents", &Invoice::discountCents},
                                           {"total_cents", &Invoice::totalCents},
                                           {"paid_cents", &Invoice::paidCents},
                                           {"credited_cents", &Invoice::creditedCents},
                                           {"currency", &Invoice::currency},
                                           {"terms", &Invoice::terms},
                                           {"notes", &Invoice::notes},
                                           {"public_token", &Invoice::publicToken},
                                           {"created_at", &Invoice::createdAt},
                                           {"updated_at", &Invoice::updatedAt},
                                           {"version", &Invoice::version},
                                           {"prices_include_vat", &Invoice::pricesIncludeVat}};
  return c;
}

// The same pairing for lines. The VAT figures can be missing on older rows, which is why itemJson
// and setStatus test netCents before relying on them.
const RecordColumns<Item>& itemColumns() {
  static const RecordColumns<Item> c = {{"id", &Item::id},
                                        {"invoice_id", &Item::invoiceId},
                                        {"description", &Item::description},
                                        {"quantity_milli", &Item::quantityMilli},
                                        {"unit_price_e4", &Item::unitPriceE4},
                                        {"total_cents", &Item::totalCents},
                                        {"service_id", &Item::serviceId},
                                        {"sort_order", &Item::sortOrder},
                                        {"vat_code", &Item::vatCode},
                                        {"vat_rate_bp", &Item::vatRateBp},
                                        {"discount_cents", &Item::discountCents},
                                        {"net_cents", &Item::netCents},
                                        {"vat_cents", &Item::vatCents}};
  return c;
}

// Addresses one invoice for a patch or a delete. The portfolio is part of the address, so an id
// from another portfolio is answered as not found.
RowRef row(std::int64_t portfolioId, std::int64_t invoiceId) {
  return {"invoices", invoiceId, portfolioId, "Invoice not found"};
}

// Four-decimal unit prices read as short as they are exact: 12.5 -> "12.50", 12.345 -> "12.345".
std::string unitPriceText(std::int64_t e4) {
  std::string t = money::formatScaled(e4, kUnitPriceScale);
  while (t.size() > 3 && t.back() == '0' && t[t.size() - 3] != '.') t.pop_back();
  return t;
}

// Empty parts bring no separator with them: {"Ann", ""} joined by a space gives "Ann", with no
// trailing space.
std::string joined(std::initializer_list<std::string> parts, const std::string& separator) {
  std::string out;
  for (const auto& p : parts)
    if (!p.empty()) out += (out.empty() ? "" : separator) + p;
  return out;
}

// The client's data as the invoice carries it, copied when the client is chosen; returns the
// client's payment terms in days.
std::int64_t copyClient(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId, Columns& values) {
  clients::Client c;
  // A missing client becomes an error on the client_id field, so an editor can mark the field
  // instead of reading the failure as a missing invoice.
  try {
    c = clients::require(sql, portfolioId, clientId);
  } catch (const ApiError&) {
    throw invalidField("client_id", "The selected client was not found.");
  }
  // These are copies, not references: a later change to the client leaves the invoice as it was
  // until copyClient runs again, when a draft is issued or another client is chosen.
  values.set("client_id", clientId);
  values.set("client_name", joined({c.firstName, c.lastName}, " "));
  values.set("client_company", c.company);
  values.set("client_email", c.email);
  values.set("client_phone", c.phone);
  values.set("client_address", clients::postalAddress(c.address, c.city, c.state, c.zipCode, c.country));
  values.set("client_tax_number", c.taxNumber);
  return c.paymentTerms;
}

// The portfolio is part of the lookup, so a service belonging to another portfolio is refused in
// the same words as one that does not exist. Lines without a service pass.
void checkServices(soci::session& sql, std::int64_t portfolioId, const std::vector<LineInput>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].serviceId) continue;
    if (selectNumber(sql, "SELECT COUNT(*) FROM products WHERE id = :id AND portfolio_id = :p",
                     {*lines[i].serviceId, portfolioId}) == 0)
      throw invalidField("items." + std::to_string(i) + ".service_id", "The selected service was not found.");
  }
}

// The lines that carry something, checked: a priced line needs a description.
std::vector<LineInput> usableLines(const std::vector<LineInput>& lines) {
  std::vector<LineInput> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].description.empty()) {
      // The quantity plays no part here: a line with a quantity but no text, price or service
      // still counts as empty and is dropped. With a price or a service it is refused instead, so
      // that no charge disappears silently.
      if (lines[i].unitPriceE4 == 0 && !lines[i].serviceId) continue;  // an untouched empty line
      throw invalidField("items." + std::to_string(i) + ".description", "Enter a description for this line.");
    }
    out.push_back(lines[i]);
  }
  if (out.empty()) throw invalidField("items", "Add at least one line to the invoice.");
  return out;
}

// Every path that stores totals comes through here. A negative total can only be refused after the
// sum is made, since the discount is set against the worked-out lines. The upper limit leaves
// ample room in 64 bits: tens of thousands of invoices of that size can still be added together
// without overflow.
Totals checkedTotals(const std::vector<LineInput>& lines, std::int64_t discountCents, bool inclusive) {
  Totals t = computeTotals(lines, discountCents, inclusive);
  if (t.totalCents < 0) throw invalidField("discount_amount", "The discount may not be more than the total.");
  if (t.subtotalCents > kMaxTotalCents) throw invalidField("items", "The invoice total is too large.");
  return t;
}

// Replaces all lines rather than matching old to new, so line ids change with each call and
// nothing should hold on to them. `totals` must come from these same `lines`, because entry i of
// one is stored with entry i of the other. The position becomes sort_order, which is how the lines
// are later read back in order.
void writeLines(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId,
                const std::vector<LineInput>& lines, const Totals& totals) {
  execute(sql, "DELETE FROM invoice_items WHERE invoice_id = :i AND portfolio_id = :p", {invoiceId, portfolioId});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    insertRecord(sql, "invoice_items",
                 Columns()
                     .set("portfolio_id", portfolioId)
                     .set("invoice_id", invoiceId)
                     .set("description", lines[i].description)
                     .set("quantity_milli", lines[i].quantityMilli)
                     .set("unit_price_e4", lines[i].unitPriceE4)
                     .set("total_cents", totals.lines[i].amountCents)
                     .set("service_id", nullable(lines[i].serviceId))
                     .set("sort_order", static_cast<std::int64_t>(i))
                     .set("vat_code", lines[i].vatCode.value_or(""))
                     .set("vat_rate_bp", lines[i].vatRateBp)
                     .set("discount_cents", totals.lines[i].discountCents)
                     .set("net_cents", totals.lines[i].netCents)
                     .set("vat_cents", totals.lines[i].vatCents));
  }
}

// Holds the inputs (rate, discount, inclusive flag) beside the results worked out from them, so
// create, update and setStatus cannot store one without the other.
Columns totalColumns(const Totals& t, std::int64_t taxRateBp, std::int64_t discountCents, bool inclusive) {
  return Columns()
      .set("prices_include_vat", inclusive)
      .set("subtotal_cents", t.subtotalCents)
      .set("tax_rate_bp", taxRateBp)
      .set("tax_cents", t.taxCents)
      .set("discount_cents", discountCents)
      .set("total_cents", t.totalCents);
}

// Tells a real change from an editor sending the stored lines back untouched. Order matters, and a
// line sent without a VAT code counts as unchanged in that respect, so a client that knows nothing
// of codes can still save notes on a paid invoice.
bool sameLines(const std::vector<Item>& stored, const std::vector<LineInput>& lines) {
  if (stored.size() != lines.size()) return false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Item& s = stored[i];
    const LineInput& l = lines[i];
    if (s.description != l.description || s.quantityMilli != l.quantityMilli || s.unitPriceE4 != l.unitPriceE4 ||
        s.serviceId != l.serviceId || (l.vatCode && *l.vatCode != s.vatCode))
      return false;
  }
  return true;
}

// The condition of an overdue invoice, with the local date bound as :today.
const char* kOverdue = "(status NOT IN ('paid', 'void') AND due_date < :today)";

}  // namespace

// 30 days from 2025-01-31 gives 2025-03-02. Terms of zero or less, or a date that cannot be
// parsed, return the issue date itself. Terms are capped at 3650 days, which also keeps the cast
// to int in range.
std::string dueByTerms(const std::string& issueDate, std::int64_t paymentTermsDays) {
  auto issue = calendar::parse(issueDate);
  if (!issue || paymentTermsDays <= 0) return issueDate;
  return calendar::format(calendar::addDays(*issue, static_cast<int>(std::min<std::int64_t>(paymentTermsDays, 3650))));
}

// "overdue" is worked out on reading, here and by the same condition in kOverdue; the two must
// change together or the list filter and the shown status would disagree. An invoice due today is
// not overdue yet: the comparison is strict.
std::string Invoice::shownStatus(const std::string& today) const {
  return status != "paid" && status != "void" && dueDate < today ? "overdue" : status;
}

// Only quantity, unit price and VAT rate reach the sum, and the results keep the order of the
// lines. resolveVat must run first, since the rates are taken from the lines as they stand.
Totals computeTotals(const std::vector<LineInput>& lines, std::int64_t discountCents, bool pricesIncludeVat) {
  std::vector<document_totals::Line> figures;
  figures.reserve(lines.size());
  for (const auto& l : lines) figures.push_back({l.quantityMilli, l.unitPriceE4, l.vatRateBp});
  return document_totals::compute(figures, discountCents, pricesIncludeVat);
}

// Fills in the code and rate of each line in place, as they apply on `date`. A business with no
// VAT settings uses the document's rate (1500 is 15%) on lines without a code; one that has said
// it is not registered charges nothing, whatever code was sent. Otherwise the line's own code
// wins, then the code of its service, then the standard sales code.
void resolveVat(soci::session& sql, std::int64_t portfolioId, const std::string& date, std::vector<LineInput>& lines,
                std::int64_t documentRateBp) {
  const auto settings = vat_settings::read(sql, portfolioId);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    LineInput& l = lines[i];
    // An empty code counts as none here. A line that does name a code goes on to be resolved even
    // without VAT settings.
    if (!settings.configured && (!l.vatCode || l.vatCode->empty())) {
      l.vatCode.reset();
      l.vatRateBp = documentRateBp;
      continue;
    }
    if (settings.configured && !settings.registered) {
      l.vatCode.reset();
      l.vatRateBp = 0;
      continue;
    }
    std::string code = l.vatCode.value_or("");
    if (code.empty() && l.serviceId) {
      std::vector<SqlSlot> into(1);
      selectInto(sql, "SELECT vat_code FROM products WHERE id = :id AND portfolio_id = :p", {*l.serviceId, portfolioId},
                 into, [&] { code = into[0].text; });
    }
    if (code.empty()) code = vat_codes::kStandardSales;
    // The date goes along because the rate is the one for that day, and the field name lets a
    // refused code be shown against its line.
    auto resolved =
        vat_codes::resolve(sql, portfolioId, code, date, "output", "items." + std::to_string(i) + ".vat_code");
    l.vatCode = resolved.code;
    l.vatRateBp = resolved.rateBp;
  }
}

// Money and unit prices go out as text, so no reader rounds them through floating point;
// quantities and rates go out as numbers.
json itemJson(const Item& i) {
  json out = {{"id", i.id},
              {"description", i.description},
              {"quantity", money::scaledNumber(i.quantityMilli, kQuantityScale)},
              {"unit_price", unitPriceText(i.unitPriceE4)},
              {"total_price", money::centsText(i.totalCents)},
              {"service_id", i.serviceId ? json(*i.serviceId) : json(nullptr)},
              {"sort_order", i.sortOrder}};
  // A line saved before VAT was worked out per line reads as it always did.
  if (i.netCents) {
    out["vat_code"] = i.vatCode;
    out["vat_rate"] = money::scaledNumber(i.vatRateBp.value_or(0), 2);
    out["discount_amount"] = money::centsText(i.discountCents.value_or(0));
    out["net_amount"] = money::centsText(*i.netCents);
    out["vat_amount"] = money::centsText(i.vatCents.value_or(0));
  }
  return out;
}

// `status` is what people see and may say "overdue"; `stored_status` is the value in the table,
// which editing works from. paidCents also counts credit notes, so amount_paid takes them off: 1
// 000.00 settled, of which 200.00 was credited, shows 800.00 paid and 200.00 credited.
json toJson(const Invoice& v, const std::string& today) {
  json items = json::array();
  for (const auto& i : v.items) items.push_back(itemJson(i));
  return {{"id", v.id},
          {"portfolio_id", v.portfolioId},
          {"invoice_number", v.invoiceNumber},
          {"status", v.shownStatus(today)},
          {"stored_status", v.status},
          {"client_id", v.clientId ? json(*v.clientId) : json(nullptr)},
          {"client_name", v.clientName},
          {"client_company", v.clientCompany},
          {"client_email", v.clientEmail},
          {"client_phone", v.clientPhone},
          {"client_address", v.clientAddress},
          {"client_tax_number", v.clientTaxNumber},
          {"issue_date", v.issueDate},
          {"due_date", v.dueDate},
          {"paid_at", v.paidAt ? json(*v.paidAt) : json(nullptr)},
          {"subtotal", money::centsText(v.subtotalCents)},
          {"tax_rate", money::scaledNumber(v.taxRateBp, 2)},
          {"tax_amount", money::centsText(v.taxCents)},
          {"discount_amount", money::centsText(v.discountCents)},
          {"total_amount", money::centsText(v.totalCents)},
          {"prices_include_vat", v.pricesIncludeVat},
          {"amount_paid", money::centsText(v.paidCents - v.creditedCents)},
          {"credited_amount", money::centsText(v.creditedCents)},
          {"balance_due", money::centsText(v.balanceCents())},
          {"currency", v.currency},
          {"terms", v.terms},
          {"notes", v.notes},
          {"public_token", v.publicToken},
          {"items", items},
          {"created_at", v.createdAt},
          {"updated_at", v.updatedAt},
          {"version", v.version}};
}

// Loads the invoice with its lines. Writers in this namespace use it both for the state before a
// change and for the state after it, so the books are given what was really stored. An invoice of
// another portfolio is not found.
Invoice require(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId) {
  Invoice v =
      requireRow(columns().one(sql, " FROM invoices WHERE id = :id AND portfolio_id = :p", {invoiceId, portfolioId}),
                 "Invoice not found");
  v.items =
      itemColumns().all(sql, " FROM invoice_items WHERE invoice_id = :i AND portfolio_id = :p ORDER BY sort_order, id",
                        {invoiceId, portfolioId});
  return v;
}

// The token alone finds the invoice, with no portfolio to narrow it, so an empty one is turned
// away before the query. A link that is no longer live gives the same empty answer as an unknown
// token. The second read goes through require to bring in the lines.
std::optional<Invoice> findByToken(soci::session& sql, const std::string& token) {
  if (token.empty()) return std::nullopt;
  auto v = columns().one(sql, " FROM invoices WHERE public_token = :t", {token});
  if (!v || !public_links::live(sql, public_links::Kind::Invoice, v->id)) return std::nullopt;
  return require(sql, v->portfolioId, v->id);
}

// Absent fields take defaults: no tax, no discount, prices without VAT, issued today, status
// draft. The issue date has to be settled before resolveVat and the due date, as both depend on
// it.
Invoice create(soci::session& sql, std::int64_t portfolioId, const InvoiceFields& f, std::int64_t userId) {
  if (!f.clientId) throw invalidField("client_id", "Choose the client to bill.");
  std::vector<LineInput> lines = usableLines(f.lines.value_or(std::vector<LineInput>{}));
  checkServices(sql, portfolioId, lines);
  std::int64_t taxRateBp = f.taxRateBp.value_or(0), discountCents = f.discountCents.value_or(0);
  const bool inclusive = f.pricesIncludeVat.value_or(false);
  std::string issue = f.issueDate.value_or("");
  if (issue.empty()) issue = calendar::today();
  // A draft may carry a date in a filed VAT period, because it is tested when it is issued.
  if (f.status && *f.status != "draft") vat_periods::refuseSalesInFiledPeriod(sql, portfolioId, issue);
  resolveVat(sql, portfolioId, issue, lines, taxRateBp);
  Totals totals = checkedTotals(lines, discountCents, inclusive);
  std::string number = f.invoiceNumber.value_or("");
  // Only a number chosen by the caller is looked up; one drawn from the sequence comes later. The
  // clash is reported both as the reply's message and against the invoice_number field.
  if (!number.empty() &&
      selectNumber(sql, "SELECT COUNT(*) FROM invoices WHERE portfolio_id = :p AND invoice_number = :n",
                   {portfolioId, number}) > 0)
    throw ApiError(409, "Invoice number " + number + " is already in use.",
                   {{"invoice_number", json::array({"Invoice number " + number + " is already in use."})}});
  // The currency is the one asked for, else the portfolio's, else ZAR.
  std::string currency = f.currency.value_or("");
  if (currency.empty()) {
    std::vector<SqlSlot> into(1);
    selectInto(sql, "SELECT currency FROM portfolios WHERE id = :p", {portfolioId}, into,
               [&] { currency = into[0].text; });
    if (currency.empty()) currency = "ZAR";
  }
  // Both follow from other facts: "paid" from recorded payments and "overdue" from the due date,
  // so neither can be a starting status.
  if (f.status == "paid" || f.status == "overdue")
    throw invalidField("status", "A new invoice is a draft, sent or pending; record a payment to mark it paid.");
  Columns values = totalColumns(totals, taxRateBp, discountCents, inclusive);
  std::int64_t paymentTerms = copyClient(sql, portfolioId, *f.clientId, values);
  std::string due = f.dueDate.value_or("");
  if (due.empty()) due = dueByTerms(issue, paymentTerms);
  if (due < issue) throw invalidField("due_date", "The due date may not be before the issue date.");
  // The number is taken last, once nothing else can refuse the invoice.
  if (number.empty()) number = numbering::take(sql, portfolioId, numbering::Kind::Invoice);
  else numbering::noteUsed(sql, portfolioId, numbering::Kind::Invoice, number);
  // Terms sent as empty text stay empty; only terms left out altogether take the portfolio's
  // default.
  std::string terms = f.terms ? *f.terms : numbering::read(sql, portfolioId, numbering::Kind::Invoice).defaultTerms;

  values.set("portfolio_id", portfolioId).set("invoice_number", number).set("status", f.status.value_or("draft"));
  values.set("issue_date", issue).set("due_date", due).set("currency", currency);
  values.set("terms", terms).set("notes", f.notes.value_or(""));
  values.set("public_token", crypto::randomToken(24));
  std::int64_t id = insertRecord(sql, "invoices", std::move(values));
  writeLines(sql, portfolioId, id, lines, totals);
  Invoice created = require(sql, portfolioId, id);
  // Tested on the stored invoice, so it judges the client details and total exactly as they will
  // print. A draft is let through and meets this test when update issues it.
  if (created.status != "draft") requireFullTaxInvoice(sql, portfolioId, created);
  // The empty "before" tells the postings that there is no earlier state to compare with.
  postings::invoiceChanged(sql, portfolioId, userId, std::nullopt, created);
  vat_entries::invoiceChanged(sql, portfolioId, created);
  return created;
}

// Applies above 500 000 cents, so exactly R5 000.00 passes and R5 000.01 is tested. The client
// must have a name or company and an address, and also a VAT number if marked as a vendor.
void requireFullTaxInvoice(soci::session& sql, std::int64_t portfolioId, const Invoice& v) {
  constexpr std::int64_t kFullTaxInvoiceAboveCents = 500'000;
  if (v.totalCents <= kFullTaxInvoiceAboveCents) return;
  // The client's own street or town: a country alone (the default) is no address.
  bool vendor = false, located = !v.clientAddress.empty() && !v.clientId;
  // With a linked client the street and town come from the client's record, since the invoice's
  // one-line address cannot show whether it is more than a country. Without one, the address on
  // the invoice has to do.
  if (v.clientId) {
    std::vector<SqlSlot> into(3);
    into[0].kind = SqlSlot::Kind::Number;
    selectInto(sql, "SELECT vat_vendor, address, city FROM clients WHERE id = :c AND portfolio_id = :p",
               {*v.clientId, portfolioId}, into, [&] {
                 vendor = into[0].number != 0;
                 located = !into[1].text.empty() || !into[2].text.empty();
               });
  }
  std::vector<std::string> missing;
  if (v.clientName.empty() && v.clientCompany.empty()) missing.emplace_back("name");
  if (!located || v.clientAddress.empty()) missing.emplace_back("address");
  if (vendor && v.clientTaxNumber.empty()) missing.emplace_back("VAT number");
  if (missing.empty()) return;
  // All gaps are named at once: three read "name, address and VAT number", two read "name and
  // address".
  std::string list;
  for (std::size_t i = 0; i < missing.size(); ++i)
    list += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
  const std::string text = "A tax invoice over R5 000 must show the client's " + list +
                           ": add them to the client before the invoice is sent.";
  throw ApiError(422, text, {{"client_id", json::array({text})}});
}

// 409 for an issued invoice dated on or before the books' closing date.
void refuseInClosedBooks(soci::session& sql, std::int64_t portfolioId, const Invoice& v) {
  // With no closing date nothing is refused. Books closed through 2025-02-28 hold an invoice of
  // that day, while one dated 2025-03-01 is free.
  const auto closed = books_closing::current(sql, portfolioId).closedThrough;
  if (closed && v.issueDate <= *closed)
    throw ApiError(409, "The books are closed up to " + *closed + ": invoice " + v.invoiceNumber +
                            " is dated inside them and is corrected only by a credit note.");
}

// Changes only the fields that were given, after comparing them with the stored invoice. The
// refusals come in order of finality: void, outdated version, paid, credited, closed books, filed
// VAT period. Postings then receive both states, before and after.
Invoice update(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId,
               std::optional<std::int64_t> version, const InvoiceFields& f, std::int64_t userId) {
  Invoice before = require(sql, portfolioId, invoiceId);
  if (before.status == "void") throw ApiError(409, "A void invoice cannot be changed.");
  checkVersion(before.version, version, "invoice");
  if (f.invoiceNumber && *f.invoiceNumber != before.invoiceNumber)
    throw invalidField("invoice_number", "The invoice number cannot be changed.");
  // A field left out takes its stored value, so the comparisons below see a difference only where
  // the caller asked for one.
  std::int64_t taxRateBp = f.taxRateBp.value_or(before.taxRateBp);
  std::int64_t discountCents = f.discountCents.value_or(before.discountCents);
  std::optional<std::vector<LineInput>> lines;
  if (f.lines) lines = usableLines(*f.lines);
  // "pending" (part paid) and "overdue" (past due) follow from payments and the due date: an
  // editor can choose only draft or sent, and is told so rather than silently ignored.
  std::optional<std::string> status = f.status;
  // An editor that sends its whole form returns the stored status with it. Dropping an unchanged
  // one first keeps a part-paid invoice editable, although "pending" itself cannot be chosen.
  if (status && *status == before.status) status.reset();
  if (status && (*status == "pending" || *status == "overdue"))
    throw invalidField("status", "\"" + *status +
                                     "\" follows from payments and the due date; choose draft or sent, or record a "
                                     "payment.");

  // The fields are compared by value, so sending the same figures back is no change. Notes and
  // terms are not in the list and may still be edited after payment.
  if (before.status == "paid") {
    bool changes = (lines && !sameLines(before.items, *lines)) || taxRateBp != before.taxRateBp ||
                   discountCents != before.discountCents || (f.currency && *f.currency != before.currency) ||
                   (f.clientId && f.clientId != before.clientId) || (f.issueDate && *f.issueDate != before.issueDate) ||
                   (f.dueDate && *f.dueDate != before.dueDate) || status;
    if (changes) throw ApiError(409, "A paid invoice is corrected only by a credit note.");
  }
  // Issued credit notes were made out against these lines and this client, so changing either
  // would leave the notes crediting something the invoice no longer says. Credit notes in another
  // status do not count.
  if (before.status != "draft" &&
      ((lines && !sameLines(before.items, *lines)) || taxRateBp != before.taxRateBp ||
       discountCents != before.discountCents || (f.clientId && f.clientId != before.clientId)) &&
      selectNumber(sql,
                   "SELECT COUNT(*) FROM credit_notes WHERE invoice_id = :i AND portfolio_id = :p AND status = "
                   "'issued'",
                   {invoiceId, portfolioId}) > 0)
    throw ApiError(409, "Invoice " + before.invoiceNumber +
                            " has credit notes against its lines: it is corrected only by a further credit note.");
  if (before.status != "draft") {
    // The books up to the closing date are final: an issued invoice dated in them keeps its
    // figures, date and client, and is corrected only by a credit note.
    bool moves = (lines && !sameLines(before.items, *lines)) || taxRateBp != before.taxRateBp ||
                 discountCents != before.discountCents || (f.currency && *f.currency != before.currency) ||
                 (f.clientId && f.clientId != before.clientId) || (f.issueDate && *f.issueDate != before.issueDate);
    // The due date is not among these: moving it alters no booked figure, so it stays open to
    // change even in closed books.
    moves = moves || (f.pricesIncludeVat && *f.pricesIncludeVat != before.pricesIncludeVat);
    if (moves) refuseInClosedBooks(sql, portfolioId, before);
  }
  if (status && *status == "draft" && before.status != "draft")
    throw invalidField("status", "An issued invoice cannot return to draft; void it instead.");
  // Accepted only when nothing is left to pay; otherwise the invoice would read as settled with no
  // payment behind it.
  if (status && *status == "paid" && before.balanceCents() > 0)
    throw invalidField("status", "Record a payment to mark the invoice as paid.");

  const bool inclusive = f.pricesIncludeVat.value_or(before.pricesIncludeVat);
  std::string issue = f.issueDate && !f.issueDate->empty() ? *f.issueDate : before.issueDate;
  // Issuing means leaving draft in this very call. It brings on the filed-period test, a fresh
  // calculation, a fresh copy of the client and the full tax invoice check.
  const bool issuing = before.status == "draft" && status && *status != "draft";
  const bool stillIssued = before.status != "draft" || issuing;
  if (stillIssued && (issuing || issue != before.issueDate || (lines && !sameLines(before.items, *lines)) ||
                      discountCents != before.discountCents || inclusive != before.pricesIncludeVat)) {
    // Moving an issued invoice from one date to another can alter two VAT periods: the one it
    // leaves and the one it enters, so both dates are tested. A draft being issued leaves none,
    // and only its new date matters.
    if (!issuing) vat_periods::refuseSalesInFiledPeriod(sql, portfolioId, before.issueDate);
    vat_periods::refuseSalesInFiledPeriod(sql, portfolioId, issue);
  }

  Columns changes;
  // A draft is worked out afresh when it is issued, so it charges the VAT of its issue date.
  if (lines || f.taxRateBp || f.discountCents || f.pricesIncludeVat || issuing ||
      (before.status == "draft" && issue != before.issueDate)) {
    std::vector<LineInput> current = lines.value_or(std::vector<LineInput>{});
    // With no new lines the stored ones are worked out again, for instance when only the discount
    // changes. A stored empty code goes back to "none", so that resolveVat chooses afresh.
    if (!lines)
      for (const auto& i : before.items)
        current.push_back({i.description, i.quantityMilli, i.unitPriceE4, i.serviceId,
                           i.vatCode.empty() ? std::nullopt : std::optional<std::string>(i.vatCode)});
    checkServices(sql, portfolioId, current);
    resolveVat(sql, portfolioId, issue, current, taxRateBp);
    Totals totals = checkedTotals(current, discountCents, inclusive);
    // Otherwise the client would have paid more than the invoice asks, and the balance would turn
    // negative.
    if (totals.totalCents < before.paidCents)
      throw invalidField("items", "The total may not be less than the amount already paid (" +
                                      money::centsText(before.paidCents) + ").");
    // This assignment replaces the whole set of columns, so it has to stay ahead of copyClient and
    // the other additions below.
    changes = totalColumns(totals, taxRateBp, discountCents, inclusive);
    // An edit can settle an invoice: with 800.00 already paid, cutting the total from 1 000.00 to
    // 800.00 leaves nothing owed, so it becomes paid now. The requested status is cleared because
    // setIf further down would otherwise write over "paid".
    if (before.status != "paid" && before.paidCents > 0 && totals.totalCents == before.paidCents) {
      changes.set("status", std::string("paid")).set("paid_at", nowIso());
      status.reset();
    }
    writeLines(sql, portfolioId, invoiceId, current, totals);
  }
  if (f.clientId && f.clientId != before.clientId) copyClient(sql, portfolioId, *f.clientId, changes);
  // Issuing a draft prints the client as it is now, so details added since are on the invoice.
  else if (issuing && before.clientId) copyClient(sql, portfolioId, *before.clientId, changes);
  // An empty date counts as not given. Moving the issue date past the stored due date therefore
  // needs a new due date in the same call: due 2025-03-31 and issued 2025-04-05 is refused.
  std::string due = f.dueDate && !f.dueDate->empty() ? *f.dueDate : before.dueDate;
  if (due < issue) throw invalidField("due_date", "The due date may not be before the issue date.");
  changes.set("issue_date", issue).set("due_date", due);
  if (f.currency && !f.currency->empty()) changes.set("currency", *f.currency);
  changes.setIf("terms", f.terms).setIf("notes", f.notes).setIf("status", status);
  // The version goes with the write as well as through the check at the start, since the checks in
  // between take time in which another editor may save.
  applyVersionedPatch(sql, row(portfolioId, invoiceId), changes, *version, "invoice");
  Invoice after = require(sql, portfolioId, invoiceId);
  if (before.status == "draft" && after.status != "draft") requireFullTaxInvoice(sql, portfolioId, after);
  postings::invoiceChanged(sql, portfolioId, userId, before, after);
  vat_entries::invoiceChanged(sql, portfolioId, after);
  return after;
}

// Returns true when the invoice was voided and stays on record, false when a draft was really
// deleted. Only a draft can vanish; an issued number must remain accounted for.
bool remove(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId, std::int64_t userId) {
  Invoice v = require(sql, portfolioId, invoiceId);
  if (v.status == "paid") throw ApiError(409, "A paid invoice cannot be deleted.");
  // Payment rows are counted without regard to reversal, so an invoice whose only payment was
  // reversed is still refused: the row refers to it.
  if (v.paidCents > 0 ||
      selectNumber(sql, "SELECT COUNT(*) FROM invoice_payments WHERE invoice_id = :i", {invoiceId}) > 0)
    throw ApiError(409, "An invoice with recorded payments cannot be deleted.");
  if (v.status == "void") throw ApiError(409, "This invoice is already void.");
  if (v.status != "draft") {
    refuseInClosedBooks(sql, portfolioId, v);
    // Issued: it stays, void, and its posting is reversed.
    setStatus(sql, portfolioId, invoiceId, "void", userId);
    return true;
  }
  deleteRecord(sql, row(portfolioId, invoiceId));
  // The audit entry carries the invoice as it was loaded at the top, because after the delete
  // there is nothing left to read. The empty last value stands for no state afterwards.
  audit_events::record(
      sql, portfolioId, userId,
      {"books", "invoice", std::to_string(invoiceId), "delete", toJson(v, calendar::today()), nullptr});
  return false;
}

bool isStatus(const std::string& status) {
  return std::any_of(kStatuses.begin(), kStatuses.end(), [&](const char* s) { return status == s; });
}

// Written for error messages: three statuses a, b and c read "a, b or c". Built from kStatuses,
// like isStatus, so the words and the test agree.
std::string statusChoices() {
  std::string out;
  for (std::size_t i = 0; i < kStatuses.size(); ++i)
    out += (i == 0 ? "" : i + 1 == kStatuses.size() ? " or " : ", ") + std::string(kStatuses[i]);
  return out;
}

// Changes the status without an editor's version, for steps such as sending and voiding. It keeps
// the books in step like update does, handing over the states before and after. It does not judge
// whether the change makes sense, so callers such as remove and recordSent test that first.
void setStatus(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId, const std::string& status,
               std::int64_t userId) {
  Invoice before = require(sql, portfolioId, invoiceId);
  if (before.status == "draft" && status != "draft") {
    vat_periods::refuseSalesInFiledPeriod(sql, portfolioId, before.issueDate);
    // A draft saved before VAT was worked out per line is worked out afresh as it is issued.
    const bool legacy =
        std::any_of(before.items.begin(), before.items.end(), [](const Item& i) { return !i.netCents.has_value(); });
    // A draft going straight to void is never charged, so its lines are left as they are.
    if (legacy && status != "void") {
      std::vector<LineInput> lines;
      // The code and the zero rate are only placeholders: resolveVat sets both for each line
      // before the totals are made.
      for (const auto& i : before.items)
        lines.push_back({i.description, i.quantityMilli, i.unitPriceE4, i.serviceId, std::nullopt, 0});
      resolveVat(sql, portfolioId, before.issueDate, lines, before.taxRateBp);
      Totals totals = checkedTotals(lines, before.discountCents, before.pricesIncludeVat);
      writeLines(sql, portfolioId, invoiceId, lines, totals);
      applyPatch(sql, row(portfolioId, invoiceId),
                 totalColumns(totals, before.taxRateBp, before.discountCents, before.pricesIncludeVat));
    }
  }
  // The status is one of the editor's fields: an editor still holding the copy from before
  // the sending must reload rather than put the old status back.
  if (execute(sql,
              "UPDATE invoices SET status = :s, version = version + 1, updated_at = :t WHERE id = :id AND "
              "portfolio_id = :p",
              {status, nowIso(), invoiceId, portfolioId}) == 0)
    throw notFound("Invoice not found");
  // Read again because the lines and totals may have been rewritten above, and the postings need
  // the stored result.
  Invoice after = require(sql, portfolioId, invoiceId);
  postings::invoiceChanged(sql, portfolioId, userId, before, after);
  vat_entries::invoiceChanged(sql, portfolioId, after);
}

json list(soci::session& sql, std::int64_t portfolioId, const ListQuery& query) {
  std::string today = calendar::today();
  BoundQuery q;
  q.search({"invoice_number", "client_name", "client_company"}, query.search);
  // Matches what the list shows: a sent invoice that fell due yesterday appears under "overdue"
  // and no longer under "sent". Hence each other status filter excludes overdue ones, and an empty
  // filter takes everything.
  if (query.status == "overdue") q.add(kOverdue, {today});
  else if (!query.status.empty()) q.add("status = :st AND NOT " + std::string(kOverdue), {query.status, today});
  // The values stand in the order of their placeholders: the portfolio first, then whatever the
  // search and the status filter added. The count and the page query share them, so the total
  // always fits the filter.
  SqlValues values = {portfolioId};
  values.insert(values.end(), q.values.begin(), q.values.end());
  const std::string from = " FROM invoices WHERE portfolio_id = :p" + q.where;
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*)" + from, values);
  // Both numbers come from paging::read as validated integers.
  auto records = columns().all(sql,
                               from + " ORDER BY issue_date DESC, id DESC LIMIT " + std::to_string(query.page.perPage) +
                                   " OFFSET " + std::to_string(query.page.offset()),
                               values);
  // One query fetches the lines for the whole page instead of one per invoice. An empty page skips
  // it, since "IN ()" is not valid SQL.
  if (!records.empty()) {
    std::string ids;
    SqlValues itemValues = {portfolioId};
    for (const auto& r : records) {
      // The size is 1 at first because the portfolio is already in, so the names run :i1, :i2 and
      // so on. It must be read before the id is added.
      ids += (ids.empty() ? ":i" : ", :i") + std::to_string(itemValues.size());
      itemValues.push_back(r.id);
    }
    auto items = itemColumns().all(
        sql, " FROM invoice_items WHERE portfolio_id = :p AND invoice_id IN (" + ids + ") ORDER BY sort_order, id",
        itemValues);
    // The lines arrive sorted by sort_order, and adding them in that sequence keeps each invoice's
    // lines in order. The double loop stays small because it covers one page only.
    for (auto& r : records)
      for (const auto& i : items)
        if (i.invoiceId == r.id) r.items.push_back(i);
  }
  json out = json::array();
  for (const auto& r : records) out.push_back(toJson(r, today));
  return wire::listReply("invoices", std::move(out), query.page, total);
}

// Sums what is still owed on issued invoices, in one row: the open amount, the overdue part of it,
// the number overdue and the number open. Drafts, paid and void invoices are left out. The
// optional scope narrows by client and issue date, with both end dates included.
OpenBalances openBalances(soci::session& sql, std::int64_t portfolioId, const std::string& today,
                          const BalanceScope& scope) {
  std::vector<SqlSlot> into(4);
  for (auto& slot : into) slot.kind = SqlSlot::Kind::Number;
  // Today appears twice because the statement uses it under two names, both ahead of the
  // portfolio. Each condition added below appends its value at the same moment, so the two orders
  // stay equal.
  SqlValues values = {today, today, portfolioId};
  std::string where = " FROM invoices WHERE portfolio_id = :p AND status NOT IN ('draft', 'paid', 'void')";
  if (scope.clientId) {
    where += " AND client_id = :c";
    values.push_back(*scope.clientId);
  }
  if (scope.issuedFrom) {
    where += " AND issue_date >= :f";
    values.push_back(*scope.issuedFrom);
  }
  if (scope.issuedTo) {
    where += " AND issue_date <= :e";
    values.push_back(*scope.issuedTo);
  }
  // A sum over no rows is NULL in SQL, and COALESCE turns it into 0. An aggregate without grouping
  // gives exactly one row, so the row callback has nothing to do and the slots are read
  // afterwards.
  selectInto(sql,
             "SELECT CAST(COALESCE(SUM(total_cents - paid_cents), 0) AS BIGINT), CAST(COALESCE(SUM(CASE WHEN due_date "
             "< :t THEN total_cents - paid_cents ELSE 0 END), 0) AS BIGINT), CAST(COALESCE(SUM(CASE WHEN due_date < "
             ":t2 THEN 1 ELSE 0 END), 0) AS BIGINT), COUNT(*)" +
                 where,
             values, into, [] {});
  return {into[0].number, into[1].number, into[2].number, into[3].number};
}

// The first day is included and the last is not: December 2025 runs from 2025-12-01 to 2026-01-01,
// so no caller needs the length of a month. Reversed payments do not count as received.
std::int64_t receivedBetween(soci::session& sql, std::int64_t portfolioId, const std::string& fromDate,
                             const std::string& toDate) {
  return selectNumber(sql,
                      "SELECT CAST(COALESCE(SUM(amount_cents), 0) AS BIGINT) FROM invoice_payments WHERE portfolio_id "
                      "= :p AND reversed_at IS NULL AND payment_date >= :f AND payment_date < :t",
                      {portfolioId, fromDate, toDate});
}

json summary(soci::session& sql, std::int64_t portfolioId) {
  std::string today = calendar::today();
  int year = std::stoi(today.substr(0, 4)), month = std::stoi(today.substr(5, 2));
  std::string monthStart = calendar::format({year, month, 1});
  // December ends at 1 January of the next year; the other months just step to the next one.
  std::string monthEnd = month == 12 ? calendar::format({year + 1, 1, 1}) : calendar::format({year, month + 1, 1});

  std::string currency = "ZAR";
  std::vector<SqlSlot> cur(1);
  selectInto(sql, "SELECT currency FROM portfolios WHERE id = :p", {portfolioId}, cur, [&] {
    if (!cur[0].text.empty()) currency = cur[0].text;
  });

  // One pass over the portfolio's invoices in index order, grouped by issue date (months are
  // summed here: grouping by an expression would sort). Unpaid amounts are the total less the
  // paid ones, so each row evaluates only the conditions that cannot be derived.
  std::vector<SqlSlot> into(4);
  into[0].kind = SqlSlot::Kind::Text;
  for (std::size_t i = 1; i < into.size(); ++i) into[i].kind = SqlSlot::Kind::Number;
  std::int64_t count = 0, revenue = 0;
  // These cover the current year only, one entry per month, while `count` and `revenue` run over
  // all years.
  std::int64_t monthPaid[12] = {}, monthUnpaid[12] = {};
  selectInto(sql,
             // What credit notes took off an invoice was never billed: it is neither paid nor unpaid.
             "SELECT issue_date, COUNT(*), CAST(COALESCE(SUM(total_cents - credited_cents), 0) AS BIGINT), "
             "CAST(COALESCE(SUM(CASE WHEN status = 'paid' THEN total_cents - credited_cents ELSE 0 END), 0) AS BIGINT) "
             "FROM invoices WHERE portfolio_id = :p AND status <> 'void' GROUP BY issue_date",
             {portfolioId}, into, [&] {
               // Amounts are net of credit notes: a paid invoice of 1 150.00 with 150.00 credited
               // adds 1 000.00 to both figures. An invoice counts as paid here only once its
               // status says so, so a part-paid one stands wholly under unpaid in its month.
               std::int64_t total = into[2].number, paid = into[3].number;
               count += into[1].number;
               revenue += paid;
               const std::string& ym = into[0].text;
               // The length is tested before any digits are read, because std::stoi throws on
               // empty text. Rows with such dates still count in the overall figures, just not in
               // a month.
               if (ym.size() == 10 && std::stoi(ym.substr(0, 4)) == year) {
                 int m = std::stoi(ym.substr(5, 2));
                 if (m >= 1 && m <= 12) {
                   monthPaid[m - 1] += paid;
                   monthUnpaid[m - 1] += total - paid;
                 }
               }
             });
  const OpenBalances open = openBalances(sql, portfolioId, today);
  const std::int64_t outstanding = open.outstandingCents, overdue = open.overdueCents;
  // The overdue amount is part of the outstanding one, so it is taken off to keep the shares by
  // status from overlapping: 5 000 outstanding with 2 000 overdue leaves 3 000 unpaid but not yet
  // late.
  const std::int64_t unpaidNotOverdue = outstanding - overdue;
  // This goes by payment date, unlike the monthly figures, which go by issue date: an invoice
  // issued in March and paid in April counts in April here and in March there.
  const std::int64_t paidThisMonth = receivedBetween(sql, portfolioId, monthStart, monthEnd);
  static const char* labels[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  json byMonth = json::array();
  for (int m = 0; m < 12; ++m)
    byMonth.push_back({{"month", m + 1},
                       {"label", labels[m]},
                       {"paid", money::centsText(monthPaid[m])},
                       {"unpaid", money::centsText(monthUnpaid[m])}});
  return {{"currency", currency},
          {"invoice_count", count},
          {"total_revenue", money::centsText(revenue)},
          {"paid_this_month", money::centsText(paidThisMonth)},
          {"outstanding", money::centsText(outstanding)},
          {"overdue", money::centsText(overdue)},
          {"by_month", byMonth},
          {"by_status",
           {{"paid", money::centsText(revenue)},
            {"unpaid", money::centsText(unpaidNotOverdue)},
            {"overdue", money::centsText(overdue)}}}};
}

// Adds four of the summary's figures to a wider set under other names. pending_amount is the whole
// outstanding sum, overdue included, so it must not be added to overdue_amount.
void addStats(soci::session& sql, std::int64_t portfolioId, json& stats) {
  json s = summary(sql, portfolioId);
  stats["total_invoices"] = s["invoice_count"];
  stats["total_revenue"] = s["total_revenue"];
  stats["pending_amount"] = s["outstanding"];
  stats["overdue_amount"] = s["overdue"];
}

}  // namespace vessra::invoices
