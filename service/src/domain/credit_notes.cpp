/*
 * Issues credit notes against invoices, voids them, and answers how much of an invoice can still
 * be credited. Issuing works out the uncredited rest of each invoice line, turns the request into
 * credit lines, and sets the total against the invoice's balance; an excess goes to client credit
 * or a refund. The note is then stored, audited, posted to the books and entered for VAT, and
 * voiding undoes those effects with new entries dated on the void day. What remains creditable is
 * not stored anywhere: it is summed from notes in status 'issued', so voiding a note reopens its
 * lines.
 */
#include "domain/credit_notes.hpp"

#include <map>

#include "core/calendar.hpp"
#include "domain/audit_events.hpp"
#include "domain/books_closing.hpp"
#include "domain/credits.hpp"
#include "domain/invoices.hpp"
#include "domain/money.hpp"
#include "domain/numbering.hpp"
#include "domain/postings.hpp"
#include "domain/repository.hpp"
#include "domain/vat_codes.hpp"
#include "domain/vat_entries.hpp"
#include "domain/vat_periods.hpp"
#include "domain/vat_settings.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::credit_notes {
namespace {

// A product of two 64-bit amounts can exceed 64 bits before it is divided, so such products are
// worked out in 128 bits. The __extension__ mark keeps pedantic compiler warnings quiet about this
// non-standard type.
__extension__ typedef __int128 Wide;

// Rounds to the nearest whole, with halves going away from zero: 25000 over 10000 gives 3 and
// -25000 gives -3. The sign is taken off first because adding half the divisor to a negative value
// would round it the wrong way. The divisor must be positive.
std::int64_t divideHalfUp(Wide value, Wide divisor) {
  bool negative = value < 0;
  Wide v = negative ? -value : value;
  auto out = static_cast<std::int64_t>((v + divisor / 2) / divisor);
  return negative ? -out : out;
}

// Reads of credit_notes go through this mapping, while issue() names its columns by hand in the
// insert. A new stored field therefore has to be added in both places, or it is written but never
// loaded.
const RecordColumns<CreditNote>& columns() {
  static const RecordColumns<CreditNote> c = {{"id", &CreditNote::id},
                                              {"portfolio_id", &CreditNote::portfolioId},
                                              {"invoice_id", &CreditNote::invoiceId},
                                              {"client_id", &CreditNote::clientId},
                                              {"credit_number", &CreditNote::creditNumber},
                                              {"credit_date", &CreditNote::creditDate},
                                              {"reason", &CreditNote::reason},
                                              {"invoice_number", &CreditNote::invoiceNumber},
                                              {"invoice_date", &CreditNote::invoiceDate},
                                              {"client_name", &CreditNote::clientName},
                                              {"client_company", &CreditNote::clientCompany},
                                              {"client_address", &CreditNote::clientAddress},
                                              {"client_tax_number", &CreditNote::clientTaxNumber},
                                              {"client_email", &CreditNote::clientEmail},
                                              {"currency", &CreditNote::currency},
                                              {"net_cents", &CreditNote::netCents},
                                              {"vat_cents", &CreditNote::vatCents},
                                              {"total_cents", &CreditNote::totalCents},
                                              {"applied_cents", &CreditNote::appliedCents},
                                              {"excess_cents", &CreditNote::excessCents},
                                              {"excess_to", &CreditNote::excessTo},
                                              {"refund_method", &CreditNote::refundMethod},
                                              {"status", &CreditNote::status},
                                              {"void_date", &CreditNote::voidDate},
                                              {"void_reason", &CreditNote::voidReason},
                                              {"version", &CreditNote::version},
                                              {"created_at", &CreditNote::createdAt},
                                              {"updated_at", &CreditNote::updatedAt}};
  return c;
}

// The mapping for reading lines back; issue() writes the same columns itself. The table's
// portfolio_id is filtered on in loadLines but not loaded into the line.
const RecordColumns<Line>& lineColumns() {
  static const RecordColumns<Line> c = {{"id", &Line::id},
                                        {"credit_note_id", &Line::creditNoteId},
                                        {"invoice_item_id", &Line::invoiceItemId},
                                        {"description", &Line::description},
                                        {"quantity_milli", &Line::quantityMilli},
                                        {"unit_price_e4", &Line::unitPriceE4},
                                        {"net_cents", &Line::netCents},
                                        {"vat_rate_bp", &Line::vatRateBp},
                                        {"vat_cents", &Line::vatCents},
                                        {"vat_code", &Line::vatCode},
                                        {"sort_order", &Line::sortOrder}};
  return c;
}

// What one invoice line may still be credited: its net after its share of the invoice's
// discount (shared as the invoice's posting shares it), less what issued credit notes took.
struct Creditable {
  // Points into the items of the invoice passed to creditableLines, so that invoice must outlive
  // the list and its items must not be changed meanwhile.
  const invoices::Item* item = nullptr;
  // The line's net after discount, and the net and quantity that issued notes have taken. The two
  // credited figures move apart when a line is credited by amount, since such a credit records a
  // quantity of 0.
  std::int64_t netCents = 0, creditedNet = 0, creditedQuantity = 0;
  std::int64_t remainingNet() const { return netCents - creditedNet; }
};

// Shares the discount over the lines first, then adds what issued notes have taken. The result
// keeps one entry per invoice item, including items with nothing left, so callers have to look at
// remainingNet() themselves.
std::vector<Creditable> creditableLines(soci::session& sql, std::int64_t portfolioId, const invoices::Invoice& v) {
  std::vector<Creditable> out;
  std::int64_t left = v.discountCents;
  for (std::size_t i = 0; i < v.items.size(); ++i) {
    const auto& item = v.items[i];
    std::int64_t share = 0;
    // The last line takes whatever the rounded-down shares left over, so the shares add up to the
    // discount exactly. A discount of 100 over lines of 333, 333 and 334 gives 33, 33 and then 34.
    // With a subtotal of 0 nothing can be divided, and the last line carries the whole discount.
    if (i + 1 == v.items.size()) share = left;
    else if (v.subtotalCents != 0)
      share = static_cast<std::int64_t>(static_cast<Wide>(v.discountCents) * item.totalCents / v.subtotalCents);
    // Lowered also for a line that carries its own net and ignores the share, so the last line's
    // remainder still comes out right.
    left -= share;
    // A line worked out with its own VAT carries its net after the discount; an older line
    // takes its share of the document discount as it was split then.
    out.push_back({&item, item.netCents.value_or(item.totalCents - share), 0, 0});
  }
  // One slot for each selected column, in the order of the SELECT: item id, net, quantity. The
  // casts keep the sums as 64-bit integers to match the slots.
  std::vector<SqlSlot> into(3);
  for (auto& slot : into) slot.kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT l.invoice_item_id, CAST(SUM(l.net_cents) AS BIGINT), CAST(SUM(l.quantity_milli) AS BIGINT) FROM "
             "credit_note_lines l JOIN credit_notes n ON n.id = l.credit_note_id WHERE n.portfolio_id = :p AND "
             "n.invoice_id = :i AND n.status = 'issued' AND l.invoice_item_id IS NOT NULL GROUP BY l.invoice_item_id",
             {portfolioId, v.id}, into, [&] {
               for (auto& c : out)
                 if (c.item->id == into[0].number) {
                   c.creditedNet = into[1].number;
                   c.creditedQuantity = into[2].number;
                 }
             });
  return out;
}

// Names the request field an error belongs to, counting lines from 0: the third line's amount is
// "lines.2.amount".
std::string lineField(std::size_t i, const char* name) { return "lines." + std::to_string(i) + "." + name; }

// The lines of the new credit note, each checked against what remains of its invoice line.
std::vector<Line> creditLines(const invoices::Invoice& v, const std::vector<Creditable>& lines,
                              const IssueInput& input) {
  std::vector<Line> out;
  // Builds one line from an invoice line. The description, price and VAT code are copied, so the
  // credit note holds its own record of what was credited.
  auto make = [&](const Creditable& c, std::int64_t quantity, std::int64_t net) {
    Line l;
    l.invoiceItemId = c.item->id;
    l.description = c.item->description;
    l.quantityMilli = quantity;
    l.unitPriceE4 = c.item->unitPriceE4;
    l.netCents = net;
    // The VAT of the invoice line: its own code and rate; crediting the whole line takes its VAT
    // exactly, so no cent is left over between the invoice and its credit note.
    l.vatCode = c.item->vatCode;
    // An item without its own rate uses the rate of the whole invoice.
    l.vatRateBp = c.item->vatRateBp.value_or(v.taxRateBp);
    // The item's stored VAT is used when nothing was credited before and the whole net is credited
    // now. Otherwise VAT is worked out from the credited net and the rate in basis points: a net
    // of 503 at 1500 gives 75.45, stored as 75.
    l.vatCents = c.creditedNet == 0 && net == c.netCents && c.item->vatCents
                     ? *c.item->vatCents
                     : divideHalfUp(static_cast<Wide>(net) * l.vatRateBp, 10'000);
    l.sortOrder = static_cast<std::int64_t>(out.size());
    return l;
  };
  // Crediting the whole invoice means the rest of it: lines with nothing left are skipped and
  // earlier partial credits are taken off. Lines named in the input are ignored in this mode.
  if (input.whole) {
    for (const auto& c : lines) {
      if (c.remainingNet() <= 0) continue;
      // Held at 0 so that a line with net left but no open quantity does not get a negative
      // quantity.
      std::int64_t quantity = c.item->quantityMilli - c.creditedQuantity;
      out.push_back(make(c, quantity > 0 ? quantity : 0, c.remainingNet()));
    }
    if (out.empty()) throw ApiError(409, "Invoice " + v.invoiceNumber + " has been credited in full already.");
    return out;
  }
  if (input.lines.empty()) throw invalidField("lines", "Choose the lines to credit, or credit the whole invoice.");
  std::map<std::int64_t, bool> seen;
  for (std::size_t i = 0; i < input.lines.size(); ++i) {
    const LineInput& in = input.lines[i];
    const Creditable* c = nullptr;
    for (const auto& candidate : lines)
      if (candidate.item->id == in.invoiceItemId) c = &candidate;
    if (!c) throw invalidField(lineField(i, "invoice_item_id"), "This line is not a line of the invoice.");
    // Every entry is checked against the same figures, which are not lowered as lines are added.
    // Two entries for one line could each pass alone and together credit more than remains, so a
    // repeat is refused.
    if (seen[in.invoiceItemId]) throw invalidField(lineField(i, "invoice_item_id"), "This line is named twice.");
    seen[in.invoiceItemId] = true;
    // The two flags are equal when both values are given or neither is, and both cases are
    // refused.
    if (in.quantityMilli.has_value() == in.amountCents.has_value())
      throw invalidField(lineField(i, "quantity"), "Give either a quantity or an amount to credit.");
    std::int64_t quantity = 0, net = 0;
    if (in.quantityMilli) {
      quantity = *in.quantityMilli;
      // Earlier credits by amount do not reduce the open quantity. If 6000 of a line of 3 units at
      // a net of 9000 was credited by amount, 3 units are still open, and crediting all 3 takes
      // the remaining 3000.
      const std::int64_t open = c->item->quantityMilli - c->creditedQuantity;
      if (quantity <= 0) throw invalidField(lineField(i, "quantity"), "The quantity must be more than zero.");
      if (quantity > open)
        throw invalidField(lineField(i, "quantity"), "At most " + money::formatScaled(open, invoices::kQuantityScale) +
                                                         " of this line remains uncredited.");
      // The quantity's share of the line's net; the last of the quantity takes what is left.
      net = quantity == open ? c->remainingNet()
                             : divideHalfUp(static_cast<Wide>(c->netCents) * quantity, c->item->quantityMilli);
    } else {
      // A credit by amount leaves the quantity at 0, so the line is recorded as a reduction in
      // price and not as goods returned.
      net = *in.amountCents;
      if (net <= 0) throw invalidField(lineField(i, "amount"), "The amount must be more than zero.");
    }
    // Needed for quantities too: in the example of 6000 credited by amount out of 9000, 2 of the 3
    // units would come to 6000 while 3000 remains. The error is put on whichever field the caller
    // filled in.
    if (net > c->remainingNet())
      throw invalidField(lineField(i, in.amountCents ? "amount" : "quantity"),
                         "At most " + money::centsText(c->remainingNet()) + " of this line remains uncredited.");
    out.push_back(make(*c, quantity, net));
  }
  return out;
}

// The closing day itself counts as closed. Dates are compared as text, which puts them in calendar
// order as long as they are written year first with padded months and days.
void refuseInClosedBooks(soci::session& sql, std::int64_t portfolioId, const std::string& date) {
  const auto closed = books_closing::current(sql, portfolioId).closedThrough;
  if (closed && date <= *closed)
    throw ApiError(409, "The books are closed up to " + *closed + ": date the credit note after that.");
}

// Names the bank account role that the posting of a refund uses. Everything but cash and
// credit_card falls through to EFT; issue() has refused unknown methods before it gets here.
std::string bankRole(const std::string& method) {
  if (method == "cash") return "bank_cash";
  if (method == "credit_card") return "bank_credit_card";
  return "bank_eft";
}

// Fills the lines in place with one query per note, in the order the note was issued with; the id
// settles equal sort orders.
void loadLines(soci::session& sql, std::int64_t portfolioId, std::vector<CreditNote>& notes) {
  for (auto& n : notes)
    n.lines = lineColumns().all(
        sql, " FROM credit_note_lines WHERE credit_note_id = :n AND portfolio_id = :p ORDER BY sort_order, id",
        {n.id, portfolioId});
}

// The line's total is not stored but added up here from its net and VAT.
json lineJson(const Line& l) {
  return {{"id", l.id},
          {"invoice_item_id", l.invoiceItemId ? json(*l.invoiceItemId) : json(nullptr)},
          {"description", l.description},
          {"quantity", money::scaledNumber(l.quantityMilli, invoices::kQuantityScale)},
          {"unit_price", money::formatScaled(l.unitPriceE4, invoices::kUnitPriceScale)},
          {"net_amount", money::centsText(l.netCents)},
          {"vat_rate", money::scaledNumber(l.vatRateBp, 2)},
          {"vat_amount", money::centsText(l.vatCents)},
          {"vat_code", l.vatCode},
          {"total_amount", money::centsText(l.netCents + l.vatCents)}};
}

}  // namespace

// Writes the lines the note holds in memory, so a note read without loadLines shows an empty list.
// The client's e-mail address is stored but not part of this reply. The version is sent so that a
// later void can be checked against it.
json toJson(const CreditNote& n) {
  json lines = json::array();
  for (const auto& l : n.lines) lines.push_back(lineJson(l));
  return {{"id", n.id},
          {"invoice_id", n.invoiceId},
          {"client_id", n.clientId ? json(*n.clientId) : json(nullptr)},
          {"credit_number", n.creditNumber},
          {"credit_date", n.creditDate},
          {"reason", n.reason},
          {"invoice_number", n.invoiceNumber},
          {"invoice_date", n.invoiceDate},
          {"client_name", n.clientName},
          {"client_company", n.clientCompany},
          {"client_address", n.clientAddress},
          {"client_tax_number", n.clientTaxNumber},
          {"currency", n.currency},
          {"net_amount", money::centsText(n.netCents)},
          {"vat_amount", money::centsText(n.vatCents)},
          {"total_amount", money::centsText(n.totalCents)},
          {"applied_amount", money::centsText(n.appliedCents)},
          {"excess_amount", money::centsText(n.excessCents)},
          {"excess_to", n.excessTo},
          {"refund_method", n.refundMethod},
          {"status", n.status},
          {"void_date", n.voidDate ? json(*n.voidDate) : json(nullptr)},
          {"void_reason", n.voidReason},
          {"lines", lines},
          {"created_at", n.createdAt},
          {"updated_at", n.updatedAt},
          {"version", n.version}};
}

// A note of another portfolio is reported as not found, just like a missing one. The single note
// is put in a vector because loadLines works on a list.
CreditNote require(soci::session& sql, std::int64_t portfolioId, std::int64_t creditNoteId) {
  std::vector<CreditNote> one = {requireRow(
      columns().one(sql, " FROM credit_notes WHERE id = :id AND portfolio_id = :p", {creditNoteId, portfolioId}),
      "Credit note not found")};
  loadLines(sql, portfolioId, one);
  return one.front();
}

// Voided notes are included, oldest first, unlike in credited() and the creditable figures, which
// count issued notes.
std::vector<CreditNote> forInvoice(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId) {
  auto notes = columns().all(sql, " FROM credit_notes WHERE invoice_id = :i AND portfolio_id = :p ORDER BY id",
                             {invoiceId, portfolioId});
  loadLines(sql, portfolioId, notes);
  return notes;
}

bool credited(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId) {
  return selectNumber(sql,
                      "SELECT COUNT(*) FROM credit_notes WHERE invoice_id = :i AND portfolio_id = :p AND status = "
                      "'issued'",
                      {invoiceId, portfolioId}) > 0;
}

// Shows the remaining quantity and net before VAT, whereas the balance due is that of the whole
// invoice. Lines credited in full stay in the list. It changes nothing and reserves nothing, so
// issue() works the figures out afresh.
json creditable(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId) {
  invoices::Invoice v = invoices::require(sql, portfolioId, invoiceId);
  json lines = json::array();
  for (const auto& c : creditableLines(sql, portfolioId, v))
    lines.push_back(
        {{"invoice_item_id", c.item->id},
         {"description", c.item->description},
         {"quantity", money::scaledNumber(c.item->quantityMilli - c.creditedQuantity, invoices::kQuantityScale)},
         {"net_amount", money::centsText(c.remainingNet())}});
  return {{"lines", lines}, {"balance_due", money::centsText(v.balanceCents())}};
}

// The credit note's VAT as the returns read it. In the invoice's own (open) period it reduces
// the boxes the invoice reported in; against an invoice of a filed period it is an adjustment of
// the open period (box 18), since a filed return is never changed.
void recordVat(soci::session& sql, std::int64_t portfolioId, const invoices::Invoice& invoice, const CreditNote& note) {
  const auto settings = vat_settings::read(sql, portfolioId);
  // It is the period of the invoice's issue date that decides, not that of the credit note.
  // Without configured VAT settings and a category no period can be worked out, and the invoice is
  // treated as unfiled.
  const bool againstFiled =
      settings.configured && !settings.category.empty() &&
      vat_periods::isFiled(sql, portfolioId, vat_periods::periodOf(settings.category, invoice.issueDate).end);
  std::map<std::string, std::string> boxOf;
  for (const auto& code : vat_codes::list(sql, portfolioId)) boxOf[code.code] = code.box;
  vat_entries::VatDocument doc;
  doc.sourceType = "credit_note";
  doc.sourceId = note.id;
  doc.sourceNumber = note.creditNumber;
  doc.partyName = invoice.clientCompany.empty() ? invoice.clientName : invoice.clientCompany;
  doc.date = note.creditDate;
  doc.sales = true;
  for (const auto& l : note.lines) {
    const std::string code = l.vatCode.empty() ? vat_codes::kStandardSales : l.vatCode;
    // A line without a code counts as a standard sale, and a code missing from the portfolio's
    // list is reported in box 1.
    const std::string box = boxOf.count(code) ? boxOf[code] : "1";
    if (againstFiled) {
      // The sign depends on the box. A credit of 10000 net with 1500 VAT is entered as +10000 and
      // +1500 in box 18, but as -10000 and -1500 in the invoice's own box. Lines without VAT have
      // nothing to adjust in box 18 and are left out.
      if (l.vatCents != 0) doc.lines.push_back({code, "18", l.netCents, l.vatCents});
    } else {
      doc.lines.push_back({code, box, -l.netCents, -l.vatCents});
    }
  }
  vat_entries::recordDocument(sql, portfolioId, doc);
}

// Checks the request and works out all amounts before the first write. The writes that follow span
// the invoice, the note, client credit, postings and VAT, and no transaction is opened here: the
// caller must hold one for them to stand or fall together.
CreditNote issue(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId, const IssueInput& input) {
  invoices::Invoice v = invoices::require(sql, portfolioId, invoiceId);
  if (v.status == "draft" || v.status == "void")
    throw ApiError(409, "Only an issued invoice can be credited; a draft is edited or deleted instead.");
  if (input.reason.empty()) throw invalidField("reason", "Say why the invoice is credited.");
  std::string date = input.date.value_or("");
  // A missing and an empty date both mean today. The filled-in date then goes through the same
  // checks as a given one.
  if (date.empty()) date = calendar::today();
  if (date < v.issueDate) throw invalidField("credit_date", "A credit note cannot be dated before its invoice.");
  refuseInClosedBooks(sql, portfolioId, date);
  vat_periods::refuseSalesInFiledPeriod(sql, portfolioId, date);

  std::vector<Line> lines = creditLines(v, creditableLines(sql, portfolioId, v), input);
  std::int64_t net = 0, vat = 0;
  for (const auto& l : lines) {
    net += l.netCents;
    vat += l.vatCents;
  }
  const std::int64_t total = net + vat;
  // The part that settles the invoice; an overpaid invoice has no balance to settle, hence the
  // floor of 0. A credit of 11500 against a balance of 5000 applies 5000 and leaves an excess of
  // 6500. The applied part is added to both paid_cents and credited_cents, so the balance falls as
  // it would with a payment.
  const std::int64_t applied = std::min(total, std::max<std::int64_t>(v.balanceCents(), 0));
  const std::int64_t excess = total - applied;
  std::string excessTo, refundMethod;
  // Without an excess the caller's choices are ignored and both fields are stored empty. Later
  // steps rely on this: a non-empty excessTo means there is an amount to place.
  if (excess > 0) {
    excessTo = input.excessTo;
    if (excessTo != "credit" && excessTo != "refund")
      throw invalidField("excess_to", "The credit is " + money::centsText(excess) +
                                          " more than the balance due: choose client credit or a refund.");
    if (excessTo == "credit" && !v.clientId)
      throw invalidField("excess_to", "This invoice has no client to hold the credit: choose a refund.");
    if (excessTo == "refund") {
      refundMethod = input.refundMethod.empty() ? "eft" : input.refundMethod;
      if (refundMethod != "eft" && refundMethod != "cash" && refundMethod != "credit_card")
        throw invalidField("refund_method", "The refund method must be eft, cash or credit_card.");
    }
  }

  // The balance is lowered with a condition, so a payment racing for the same balance fails.
  if (applied > 0 &&
      execute(sql,
              "UPDATE invoices SET paid_cents = paid_cents + :a, credited_cents = credited_cents + :a2, status = CASE "
              "WHEN paid_cents + :a3 >= total_cents THEN 'paid' ELSE status END, paid_at = CASE WHEN paid_cents + :a4 "
              ">= total_cents THEN :d ELSE paid_at END, updated_at = :u, version = version + 1 WHERE id = :id AND "
              "portfolio_id = :p AND total_cents - paid_cents >= :a5",
              {applied, applied, applied, applied, date, nowIso(), invoiceId, portfolioId, applied}) == 0)
    throw ApiError(409, "The invoice's balance changed meanwhile; reload it and try again.");

  // Taken after the checks and the balance update, so a request refused there uses up no number.
  const std::string number = numbering::take(sql, portfolioId, numbering::Kind::CreditNote);
  // The client's and invoice's details are copied into the note, so that it keeps reading as
  // issued when those records change later.
  const std::int64_t id = insertRecord(sql, "credit_notes",
                                       Columns()
                                           .set("portfolio_id", portfolioId)
                                           .set("invoice_id", invoiceId)
                                           .set("client_id", nullable(v.clientId))
                                           .set("credit_number", number)
                                           .set("credit_date", date)
                                           .set("reason", input.reason)
                                           .set("invoice_number", v.invoiceNumber)
                                           .set("invoice_date", v.issueDate)
                                           .set("client_name", v.clientName)
                                           .set("client_company", v.clientCompany)
                                           .set("client_address", v.clientAddress)
                                           .set("client_tax_number", v.clientTaxNumber)
                                           .set("client_email", v.clientEmail)
                                           .set("currency", v.currency.empty() ? std::string("ZAR") : v.currency)
                                           .set("net_cents", net)
                                           .set("vat_cents", vat)
                                           .set("total_cents", total)
                                           .set("applied_cents", applied)
                                           .set("excess_cents", excess)
                                           .set("excess_to", excessTo)
                                           .set("refund_method", refundMethod)
                                           .set("status", std::string("issued")));
  for (const auto& l : lines)
    insertRecord(sql, "credit_note_lines",
                 Columns()
                     .set("portfolio_id", portfolioId)
                     .set("credit_note_id", id)
                     .set("invoice_item_id", nullable(l.invoiceItemId))
                     .set("description", l.description)
                     .set("quantity_milli", l.quantityMilli)
                     .set("unit_price_e4", l.unitPriceE4)
                     .set("net_cents", l.netCents)
                     .set("vat_rate_bp", l.vatRateBp)
                     .set("vat_code", l.vatCode)
                     .set("vat_cents", l.vatCents)
                     .set("sort_order", l.sortOrder));
  // The checks on the excess have made sure that the invoice has a client here. A refund is not
  // handled in this step: it reaches the books through the posting's bank role.
  if (excessTo == "credit")
    credits::change(sql, portfolioId, *v.clientId, excess, "credit_note", "Credit note " + number, invoiceId,
                    input.userId);

  // Read back so that the audit entry, the VAT entries and the reply all show the stored row with
  // its lines, id and version.
  CreditNote note = require(sql, portfolioId, id);
  audit_events::record(sql, portfolioId, input.userId,
                       {"books", "credit_note", std::to_string(id), "create", nullptr, toJson(note)});
  // The last value tells the posting where the excess goes: client credit, the bank role of the
  // refund method, or empty when there is none.
  postings::creditNoteIssued(sql, portfolioId, input.userId,
                             {id, number, v.invoiceNumber, date, net, vat, applied, excess,
                              excessTo == "credit"   ? "client_credit"
                              : excessTo == "refund" ? bankRole(refundMethod)
                                                     : ""});
  recordVat(sql, portfolioId, v, note);
  return note;
}

// Marks the note void first and then takes back the invoice credit and client credit. As in
// issue(), the caller must hold the transaction, because the client credit step can refuse after
// the note and invoice have been changed.
CreditNote voidNote(soci::session& sql, std::int64_t portfolioId, std::int64_t creditNoteId,
                    std::optional<std::int64_t> version, const std::string& reason,
                    const std::optional<std::string>& date, std::int64_t userId) {
  CreditNote before = require(sql, portfolioId, creditNoteId);
  checkVersion(before.version, version, "credit note");
  if (before.status == "void") throw ApiError(409, "This credit note is already void.");
  if (before.excessTo == "refund")
    throw ApiError(409, "This credit note's refund has left the bank: issue an invoice for the amount instead.");
  if (reason.empty()) throw invalidField("reason", "Say why the credit note is voided.");
  std::string on = date.value_or("");
  if (on.empty()) on = calendar::today();
  if (on < before.creditDate) throw invalidField("void_date", "A credit note cannot be voided before its date.");
  refuseInClosedBooks(sql, portfolioId, on);
  // Repeats the status and version conditions in the update itself. If another request voided or
  // changed the note since it was read, no row matches and the amounts below are not taken back a
  // second time.
  if (execute(sql,
              "UPDATE credit_notes SET status = 'void', void_date = :d, void_reason = :r, version = version + 1, "
              "updated_at = :u WHERE id = :id AND portfolio_id = :p AND status = 'issued' AND version = :v",
              {on, reason, nowIso(), creditNoteId, portfolioId, before.version}) == 0)
    throw staleVersion("credit note");
  // Undoes the balance change. A paid invoice goes back to 'pending' if other payments remain and
  // to 'sent' if none do: with 10000 paid, of which 6000 was this credit, 4000 stays and it
  // becomes 'pending'. An invoice in another status keeps it, along with its paid_at.
  if (before.appliedCents > 0)
    execute(sql,
            "UPDATE invoices SET paid_cents = paid_cents - :a, credited_cents = credited_cents - :a2, status = CASE "
            "WHEN status = 'paid' AND paid_cents - :a3 > 0 THEN 'pending' WHEN status = 'paid' THEN 'sent' ELSE status "
            "END, paid_at = CASE WHEN status = 'paid' THEN NULL ELSE paid_at END, updated_at = :u, version = version "
            "+ 1 WHERE id = :id AND portfolio_id = :p",
            {before.appliedCents, before.appliedCents, before.appliedCents, nowIso(), before.invoiceId, portfolioId});
  // The credit it gave the client goes back; 422 when the client has spent it since.
  if (before.excessTo == "credit" && before.clientId)
    credits::change(sql, portfolioId, *before.clientId, -before.excessCents, "credit_note_void",
                    "Void of credit note " + before.creditNumber, before.invoiceId, userId);
  CreditNote after = require(sql, portfolioId, creditNoteId);
  audit_events::record(sql, portfolioId, userId,
                       {"books", "credit_note", std::to_string(after.id), "void", toJson(before), toJson(after)});
  // The books and the VAT entries are both reversed on the void date, not on the credit note's own
  // date.
  postings::creditNoteVoided(sql, portfolioId, userId, after.id, after.creditNumber, on);
  vat_entries::reverseDocument(sql, portfolioId, "credit_note", after.id, on);
  return after;
}

// Returns one page of notes, newest credit date first, with the count of all matches. Lines are
// not loaded, so each note's "lines" is empty here; require() gives the full note.
json list(soci::session& sql, std::int64_t portfolioId, const ListQuery& query) {
  BoundQuery q;
  q.search({"credit_number", "invoice_number", "client_name", "client_company"}, query.search);
  if (query.clientId) q.add("client_id = :c", {*query.clientId});
  // The portfolio id comes first because its placeholder precedes the search and client conditions
  // in the statement. The count and the page share this list and the same FROM text, so the total
  // fits the filter.
  SqlValues values = {portfolioId};
  values.insert(values.end(), q.values.begin(), q.values.end());
  const std::string from = " FROM credit_notes WHERE portfolio_id = :p" + q.where;
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*)" + from, values);
  // Both numbers come from paging::read as validated integers.
  auto notes = columns().all(sql,
                             from + " ORDER BY credit_date DESC, id DESC LIMIT " + std::to_string(query.page.perPage) +
                                 " OFFSET " + std::to_string(query.page.offset()),
                             values);
  json out = json::array();
  for (const auto& n : notes) out.push_back(toJson(n));
  return wire::listReply("credit_notes", std::move(out), query.page, total);
}

}  // namespace vessra::credit_notes
