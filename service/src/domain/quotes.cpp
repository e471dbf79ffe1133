/*
 * Takes a quote from draft through sending and the client's answer to an invoice. Create and
 * update clean the lines, resolve their VAT for the issue date, compute the totals by the invoice
 * rules and store the results, so reads return stored figures. Expiry is not a stored status: it
 * is derived from the status, the expiry date and today, once in shownStatus and once in the
 * list's SQL, and the two must agree. Create, update and convert run several statements without
 * opening a transaction, so the caller's has to hold them together.
 */
#include "domain/quotes.hpp"

#include "core/calendar.hpp"
#include "domain/clients.hpp"
#include "domain/money.hpp"
#include "domain/numbering.hpp"
#include "domain/public_links.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "security/crypto.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::quotes {
namespace {

// The ceiling for a subtotal in cents, equal to 1,000,000,000,000 whole currency units.
constexpr std::int64_t kMaxTotalCents = 100'000'000'000'000;

// The client's details are read from the client's row each time and are not copied into the quote,
// so a changed address also shows on older quotes. COALESCE turns the NULLs of a missing client
// into "".
const RecordColumns<Quote>& columns() {
  static const RecordColumns<Quote> c = {
      {"q.id", &Quote::id},
      {"q.portfolio_id", &Quote::portfolioId},
      {"q.client_id", &Quote::clientId},
      {"q.quote_number", &Quote::quoteNumber},
      {"q.status", &Quote::status},
      {"q.issue_date", &Quote::issueDate},
      {"q.expiry_date", &Quote::expiryDate},
      {"q.subtotal_cents", &Quote::subtotalCents},
      {"q.tax_rate_bp", &Quote::taxRateBp},
      {"q.tax_cents", &Quote::taxCents},
      {"q.discount_cents", &Quote::discountCents},
      {"q.total_cents", &Quote::totalCents},
      {"q.currency", &Quote::currency},
      {"q.terms", &Quote::terms},
      {"q.notes", &Quote::notes},
      {"q.public_token", &Quote::publicToken},
      {"q.invoice_id", &Quote::invoiceId},
      {"q.responded_at", &Quote::respondedAt},
      {"q.created_at", &Quote::createdAt},
      {"q.updated_at", &Quote::updatedAt},
      {"q.version", &Quote::version},
      {"q.prices_include_vat", &Quote::pricesIncludeVat},
      {"TRIM(COALESCE(c.first_name, '') || ' ' || COALESCE(c.last_name, ''))", &Quote::clientName},
      {"COALESCE(c.company, '')", &Quote::clientCompany},
      {"COALESCE(c.email, '')", &Quote::clientEmail},
      {"COALESCE(c.phone, '')", &Quote::clientPhone},
      {"COALESCE(c.tax_number, '')", &Quote::clientTaxNumber},
      {"COALESCE(c.address, '')", &Quote::clientStreet},
      {"COALESCE(c.city, '')", &Quote::clientCity},
      {"COALESCE(c.state, '')", &Quote::clientProvince},
      {"COALESCE(c.zip_code, '')", &Quote::clientPostalCode},
      {"COALESCE(c.country, '')", &Quote::clientCountry}};
  return c;
}

const char* kFrom = " FROM quotes q LEFT JOIN clients c ON c.id = q.client_id AND c.portfolio_id = q.portfolio_id";

const RecordColumns<Item>& itemColumns() {
  static const RecordColumns<Item> c = {{"id", &Item::id},
                                        {"quote_id", &Item::quoteId},
                                        {"description", &Item::description},
                                        {"quantity_milli", &Item::quantityMilli},
                                        {"unit_price_e4", &Item::unitPriceE4},
                                        {"total_cents", &Item::totalCents},
                                        {"sort_order", &Item::sortOrder},
                                        {"vat_code", &Item::vatCode},
                                        {"vat_rate_bp", &Item::vatRateBp},
                                        {"discount_cents", &Item::discountCents},
                                        {"net_cents", &Item::netCents},
                                        {"vat_cents", &Item::vatCents}};
  return c;
}

RowRef row(std::int64_t portfolioId, std::int64_t quoteId) {
  return {"quotes", quoteId, portfolioId, "Quote not found"};
}

// The condition of an expired quote, with the local date bound as :today.
const char* kExpired = "(q.status IN ('draft', 'sent') AND q.expiry_date <> '' AND q.expiry_date < :today)";

// Turns the lookup's error into one tied to the client_id field, so a form can show it beside the
// client choice.
void requireClient(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId) {
  try {
    clients::require(sql, portfolioId, clientId);
  } catch (const ApiError&) {
    throw invalidField("client_id", "The selected client was not found.");
  }
}

// The lines that carry something: a priced line needs a description, quotes name no service.
std::vector<invoices::LineInput> usableLines(const std::vector<invoices::LineInput>& lines) {
  std::vector<invoices::LineInput> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].description.empty()) {
      if (lines[i].unitPriceE4 == 0) continue;  // an untouched empty line
      throw invalidField("items." + std::to_string(i) + ".description", "Enter a description for this line.");
    }
    out.push_back(lines[i]);
    // Clears any service the caller sent, on the copy and not on the input.
    out.back().serviceId.reset();
  }
  if (out.empty()) throw invalidField("items", "Add at least one line to the quote.");
  return out;
}

// A discount equal to the total passes and gives a quote of zero; one cent more is refused. The
// size limit is tested on the subtotal, so a large discount cannot bring an oversized quote under
// it.
invoices::Totals checkedTotals(const std::vector<invoices::LineInput>& lines, std::int64_t discountCents,
                               bool inclusive) {
  auto t = invoices::computeTotals(lines, discountCents, inclusive);
  if (t.totalCents < 0) throw invalidField("discount_amount", "The discount may not be more than the total.");
  if (t.subtotalCents > kMaxTotalCents) throw invalidField("items", "The quote total is too large.");
  return t;
}

// Writes the inputs (rate, discount, VAT mode) together with the figures computed from them.
// Keeping them in one set means a stored total cannot end up beside a discount it was not worked
// out with.
Columns totalColumns(const invoices::Totals& t, std::int64_t taxRateBp, std::int64_t discountCents, bool inclusive) {
  return Columns()
      .set("prices_include_vat", inclusive)
      .set("subtotal_cents", t.subtotalCents)
      .set("tax_rate_bp", taxRateBp)
      .set("tax_cents", t.taxCents)
      .set("discount_cents", discountCents)
      .set("total_cents", t.totalCents);
}

// Replaces the quote's lines as a whole, so their ids change with each rewrite. The totals must
// have been computed from this same list, because line i takes its amounts from totals.lines[i].
void writeLines(soci::session& sql, std::int64_t portfolioId, std::int64_t quoteId,
                const std::vector<invoices::LineInput>& lines, const invoices::Totals& totals) {
  execute(sql, "DELETE FROM quote_items WHERE quote_id = :q AND portfolio_id = :p", {quoteId, portfolioId});
  for (std::size_t i = 0; i < lines.size(); ++i)
    insertRecord(sql, "quote_items",
                 Columns()
                     .set("portfolio_id", portfolioId)
                     .set("quote_id", quoteId)
                     .set("description", lines[i].description)
                     .set("quantity_milli", lines[i].quantityMilli)
                     .set("unit_price_e4", lines[i].unitPriceE4)
                     .set("total_cents", totals.lines[i].amountCents)
                     .set("sort_order", static_cast<std::int64_t>(i))
                     .set("vat_code", lines[i].vatCode.value_or(""))
                     .set("vat_rate_bp", lines[i].vatRateBp)
                     .set("discount_cents", totals.lines[i].discountCents)
                     .set("net_cents", totals.lines[i].netCents)
                     .set("vat_cents", totals.lines[i].vatCents));
}

// Read when a quote is created; the quote then keeps that currency, as update does not touch it.
// ZAR stands in when the portfolio has no currency or is not found.
std::string portfolioCurrency(soci::session& sql, std::int64_t portfolioId) {
  std::string currency;
  std::vector<SqlSlot> into(1);
  selectInto(sql, "SELECT currency FROM portfolios WHERE id = :p", {portfolioId}, into,
             [&] { currency = into[0].text; });
  return currency.empty() ? "ZAR" : currency;
}

// Turns stored lines back into input for a new calculation or for an invoice. The VAT code goes
// along but the stored rate, net and VAT amounts do not, so the lines need their VAT resolved
// again before totals are computed. An empty code becomes "none given", the reverse of what
// writeLines does.
std::vector<invoices::LineInput> storedLines(const Quote& q) {
  std::vector<invoices::LineInput> out;
  for (const auto& i : q.items)
    out.push_back({i.description, i.quantityMilli, i.unitPriceE4, std::nullopt,
                   i.vatCode.empty() ? std::nullopt : std::optional<std::string>(i.vatCode)});
  return out;
}

}  // namespace

// The expiry date itself is still a valid day: a sent quote expiring on 2024-06-30 shows "sent" on
// that date and "expired" from 2024-07-01. An accepted or declined quote keeps its status however
// old it is. Any change to this rule must also be made in kExpired.
std::string Quote::shownStatus(const std::string& today) const {
  bool open = status == "draft" || status == "sent";
  return open && !expiryDate.empty() && expiryDate < today ? "expired" : status;
}

json toJson(const Quote& q, const std::string& today) {
  json items = json::array();
  for (const auto& i : q.items) {
    // The line is passed through the invoice's item format, so both kinds of document give lines
    // of the same shape. The 0 fills the invoice id, which a quote line does not have. Values are
    // matched by position and must follow the order of the members of invoices::Item.
    invoices::Item shown{i.id,         0,           i.description, i.quantityMilli, i.unitPriceE4,   i.totalCents,
                         std::nullopt, i.sortOrder, i.vatCode,     i.vatRateBp,     i.discountCents, i.netCents,
                         i.vatCents};
    items.push_back(invoices::itemJson(shown));
  }
  auto opt = [](const auto& v) { return v ? json(*v) : json(nullptr); };
  // Carries both statuses: a quote past its expiry date has "expired" in status and still "sent"
  // or "draft" in stored_status.
  return {{"id", q.id},
          {"portfolio_id", q.portfolioId},
          {"quote_number", q.quoteNumber},
          {"status", q.shownStatus(today)},
          {"stored_status", q.status},
          {"client_id", opt(q.clientId)},
          {"client_name", q.clientName},
          {"client_company", q.clientCompany},
          {"client_email", q.clientEmail},
          {"issue_date", q.issueDate},
          {"expiry_date", q.expiryDate.empty() ? json(nullptr) : json(q.expiryDate)},
          {"subtotal", money::centsText(q.subtotalCents)},
          {"tax_rate", money::scaledNumber(q.taxRateBp, 2)},
          {"tax_amount", money::centsText(q.taxCents)},
          {"discount_amount", money::centsText(q.discountCents)},
          {"total_amount", money::centsText(q.totalCents)},
          {"prices_include_vat", q.pricesIncludeVat},
          {"currency", q.currency},
          {"terms", q.terms},
          {"notes", q.notes},
          {"token", q.publicToken},
          {"invoice_id", opt(q.invoiceId)},
          {"responded_at", opt(q.respondedAt)},
          {"items", items},
          {"created_at", q.createdAt},
          {"updated_at", q.updatedAt},
          {"version", q.version}};
}

Quote require(soci::session& sql, std::int64_t portfolioId, std::int64_t quoteId) {
  Quote q = requireRow(
      columns().one(sql, std::string(kFrom) + " WHERE q.id = :id AND q.portfolio_id = :p", {quoteId, portfolioId}),
      "Quote not found");
  // Lines are loaded here and not by the shared columns. Quotes read through columns() alone, as
  // in list, have no items.
  q.items =
      itemColumns().all(sql, " FROM quote_items WHERE quote_id = :q AND portfolio_id = :p ORDER BY sort_order, id",
                        {quoteId, portfolioId});
  return q;
}

std::optional<Quote> findByToken(soci::session& sql, const std::string& token) {
  // Without the test for an empty token, a quote stored with no token would match it. The length
  // limit turns away oversized input before it reaches the database.
  if (token.empty() || token.size() > 64) return std::nullopt;
  auto q = columns().one(sql, std::string(kFrom) + " WHERE q.public_token = :t", {token});
  // An unknown token and an expired link give the same empty result. The token is the sole key
  // here, so the portfolio for the full read comes from the row it found.
  if (!q || !public_links::live(sql, public_links::Kind::Quote, q->id)) return std::nullopt;
  return require(sql, q->portfolioId, q->id);
}

Quote create(soci::session& sql, std::int64_t portfolioId, const QuoteFields& f) {
  if (!f.clientId) throw invalidField("client_id", "Choose the client to quote.");
  requireClient(sql, portfolioId, *f.clientId);
  // Missing lines are treated as an empty list, which usableLines refuses.
  auto lines = usableLines(f.lines.value_or(std::vector<invoices::LineInput>{}));
  std::int64_t taxRateBp = f.taxRateBp.value_or(0), discountCents = f.discountCents.value_or(0);
  const bool inclusive = f.pricesIncludeVat.value_or(false);
  std::string issue = f.issueDate.value_or("");
  if (issue.empty()) issue = calendar::today();
  // The issue date has to be settled before this step, because VAT is resolved for that date, and
  // the totals have to wait until after it.
  invoices::resolveVat(sql, portfolioId, issue, lines, taxRateBp);
  auto totals = checkedTotals(lines, discountCents, inclusive);
  std::string expiry = f.expiryDate.value_or("");
  if (!expiry.empty() && expiry < issue)
    throw invalidField("expiry_date", "The expiry date may not be before the issue date.");

  Columns values = totalColumns(totals, taxRateBp, discountCents, inclusive);
  // The quote number is taken after the checks above, so a request they refuse does not use one
  // up.
  values.set("portfolio_id", portfolioId)
      .set("client_id", *f.clientId)
      .set("quote_number", numbering::take(sql, portfolioId, numbering::Kind::Quote))
      .set("status", std::string("draft"))
      .set("issue_date", issue)
      .set("expiry_date", expiry)
      .set("currency", portfolioCurrency(sql, portfolioId))
      .set("terms", f.terms.value_or(""))
      .set("notes", f.notes.value_or(""))
      .set("public_token", crypto::randomToken(24));
  std::int64_t id = insertRecord(sql, "quotes", std::move(values));
  writeLines(sql, portfolioId, id, lines, totals);
  return require(sql, portfolioId, id);
}

Quote update(soci::session& sql, std::int64_t portfolioId, std::int64_t quoteId, std::optional<std::int64_t> version,
             const QuoteFields& f) {
  Quote before = require(sql, portfolioId, quoteId);
  checkVersion(before.version, version, "quote");
  // An answered quote is closed to edits, so the client's answer keeps standing for the text and
  // figures it was given on.
  if (before.answered()) throw ApiError(409, "This quote has been " + before.status + ". Editing is disabled.");
  Columns changes;
  std::string issueDate = f.issueDate && !f.issueDate->empty() ? *f.issueDate : before.issueDate;
  // A new issue date alone also leads here, since the VAT is resolved for that date. A change of
  // just the notes or terms skips this block and leaves the lines and their ids as they were.
  if (f.lines || f.taxRateBp || f.discountCents || f.pricesIncludeVat || issueDate != before.issueDate) {
    auto lines = f.lines ? usableLines(*f.lines) : storedLines(before);
    std::int64_t taxRateBp = f.taxRateBp.value_or(before.taxRateBp);
    std::int64_t discountCents = f.discountCents.value_or(before.discountCents);
    const bool inclusive = f.pricesIncludeVat.value_or(before.pricesIncludeVat);
    invoices::resolveVat(sql, portfolioId, issueDate, lines, taxRateBp);
    auto totals = checkedTotals(lines, discountCents, inclusive);
    changes = totalColumns(totals, taxRateBp, discountCents, inclusive);
    // The lines are replaced before the client and expiry checks and the versioned patch below. If
    // one of those throws, the caller's transaction has to roll back, or the new lines would stay
    // beside the old totals.
    writeLines(sql, portfolioId, quoteId, lines, totals);
  }
  // The client is looked up only when it changes, so saving other fields does not depend on that
  // lookup.
  if (f.clientId && f.clientId != before.clientId) {
    requireClient(sql, portfolioId, *f.clientId);
    changes.set("client_id", *f.clientId);
  }
  std::string issue = f.issueDate && !f.issueDate->empty() ? *f.issueDate : before.issueDate;
  // An empty expiry date clears the stored one, while an empty issue date keeps it: a quote must
  // have an issue date but need not expire.
  std::string expiry = f.expiryDate ? *f.expiryDate : before.expiryDate;
  if (!expiry.empty() && expiry < issue)
    throw invalidField("expiry_date", "The expiry date may not be before the issue date.");
  // Both dates are written even when unchanged, so the patch has columns to set whichever fields
  // were given.
  changes.set("issue_date", issue).set("expiry_date", expiry);
  changes.setIf("terms", f.terms).setIf("notes", f.notes);
  applyVersionedPatch(sql, row(portfolioId, quoteId), changes, *version, "quote");
  return require(sql, portfolioId, quoteId);
}

void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t quoteId) {
  deleteRecord(sql, row(portfolioId, quoteId));
}

// Sending again is allowed while the quote is unanswered, and then changes no status. The link's
// lifetime is not extended here; public_links::renew does that.
Quote markSent(soci::session& sql, std::int64_t portfolioId, std::int64_t quoteId) {
  Quote q = require(sql, portfolioId, quoteId);
  if (q.answered()) throw ApiError(409, "This quote has already been " + q.status + ".");
  if (q.status == "draft") applyPatch(sql, row(portfolioId, quoteId), Columns().set("status", std::string("sent")));
  return require(sql, portfolioId, quoteId);
}

Response respond(soci::session& sql, const Quote& quote, Answer answer) {
  // An answer that comes too late is no error: the quote goes back as it was passed in, with
  // false. This test works on the caller's copy, which may be out of date, so the UPDATE tests the
  // status again in the database.
  if (quote.answered() || quote.shownStatus(calendar::today()) == "expired") return {quote, false};
  // Conditional: of two answers racing, only the first finds the quote unanswered.
  long long changed = execute(sql,
                              "UPDATE quotes SET status = :s, responded_at = :at, updated_at = :u WHERE id = :id AND "
                              "portfolio_id = :p AND status IN ('draft', 'sent')",
                              {std::string(answer == Answer::Accept ? "accepted" : "declined"), nowIso(), nowIso(),
                               quote.id, quote.portfolioId});
  // The row count tells whether this call recorded the answer. The second of two racing answers
  // changes 0 rows and gets false, with the quote read afresh.
  return {require(sql, quote.portfolioId, quote.id), changed > 0};
}

Conversion convert(soci::session& sql, std::int64_t portfolioId, std::int64_t quoteId) {
  // Touching the row first locks it, so two conversions at once cannot both find it unconverted.
  applyPatch(sql, row(portfolioId, quoteId), Columns());
  Quote q = require(sql, portfolioId, quoteId);
  // Converting again returns the invoice made the first time, with false, instead of billing the
  // client twice.
  if (q.invoiceId) return {*q.invoiceId, false};
  // Only a declined quote is refused for its status. A draft, a sent quote or one past its expiry
  // date can still be converted, so the business can honour it without a recorded answer.
  if (q.status == "declined") throw ApiError(409, "A declined quote cannot be converted to an invoice.");
  if (!q.clientId) throw ApiError(409, "The quote's client no longer exists.");
  invoices::InvoiceFields fields;
  fields.clientId = q.clientId;
  // Number, due date (the client's payment terms) and terms (the business's invoice terms)
  // are the invoice's own: the quote's validity is no payment term.
  fields.status = "draft";
  fields.issueDate = calendar::today();
  fields.currency = q.currency;
  fields.notes = q.notes.empty() ? "From quote " + q.quoteNumber : q.notes;
  fields.taxRateBp = q.taxRateBp;
  fields.discountCents = q.discountCents;
  fields.pricesIncludeVat = q.pricesIncludeVat;
  // The lines go in as input, without their stored amounts; the invoice is made from these
  // together with the rate, discount and VAT mode set above.
  fields.lines = storedLines(q);
  auto invoice = invoices::create(sql, portfolioId, fields);
  // Recording the invoice is what makes a later call stop at the invoiceId test. It must share a
  // transaction with the creation, or a failure between the two would leave an invoice the quote
  // does not know of.
  applyPatch(sql, row(portfolioId, quoteId), Columns().set("invoice_id", invoice.id));
  return {invoice.id, true};
}

// Puts a quote into the invoice's shape, with the quote number as the invoice number and the
// expiry date as the due date. The result is not a stored invoice: its id is the quote's, so it
// must not go to code that loads or changes invoices by id.
invoices::Invoice asDocument(const Quote& q) {
  invoices::Invoice d;
  d.id = q.id;
  d.portfolioId = q.portfolioId;
  d.invoiceNumber = q.quoteNumber;
  d.clientName = q.clientName;
  d.clientCompany = q.clientCompany;
  d.clientEmail = q.clientEmail;
  d.clientPhone = q.clientPhone;
  d.clientTaxNumber = q.clientTaxNumber;
  d.clientAddress =
      clients::postalAddress(q.clientStreet, q.clientCity, q.clientProvince, q.clientPostalCode, q.clientCountry);
  d.issueDate = q.issueDate;
  d.dueDate = q.expiryDate;
  d.subtotalCents = q.subtotalCents;
  d.taxRateBp = q.taxRateBp;
  d.taxCents = q.taxCents;
  d.discountCents = q.discountCents;
  d.totalCents = q.totalCents;
  d.currency = q.currency;
  d.terms = q.terms;
  d.notes = q.notes;
  for (const auto& i : q.items)
    d.items.push_back({i.id, q.id, i.description, i.quantityMilli, i.unitPriceE4, i.totalCents, std::nullopt,
                       i.sortOrder, i.vatCode, i.vatRateBp, i.discountCents, i.netCents, i.vatCents});
  return d;
}

json list(soci::session& sql, std::int64_t portfolioId, const ListQuery& query) {
  std::string today = calendar::today();
  BoundQuery b;
  b.search({"q.quote_number", "c.first_name", "c.last_name", "c.company", "c.email"}, query.search);
  // A sent quote whose date has passed is found under "expired" and not under "sent", matching the
  // status the list shows. Other values, such as "accepted", are compared with the stored status
  // directly.
  if (query.status == "expired") b.add(kExpired, {today});
  else if (query.status == "draft" || query.status == "sent")
    b.add("q.status = :st AND NOT " + std::string(kExpired), {query.status, today});
  else if (!query.status.empty()) b.add("q.status = :st", {query.status});
  if (query.clientId) b.add("q.client_id = :c", {*query.clientId});
  // The portfolio goes first because :p stands first in the WHERE clause; the filters' values
  // follow in the order they were added. The count and the page query share this list and the same
  // FROM text, so the total counts the rows being paged.
  SqlValues values = {portfolioId};
  values.insert(values.end(), b.values.begin(), b.values.end());
  const std::string from = std::string(kFrom) + " WHERE q.portfolio_id = :p" + b.where;
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*)" + from, values);
  // Both numbers come from paging::read as validated integers.
  auto records =
      columns().all(sql,
                    from + " ORDER BY q.issue_date DESC, q.id DESC LIMIT " + std::to_string(query.page.perPage) +
                        " OFFSET " + std::to_string(query.page.offset()),
                    values);
  json out = json::array();
  for (const auto& r : records) out.push_back(toJson(r, today));
  return wire::listReply("quotes", std::move(out), query.page, total);
}

}  // namespace vessra::quotes
