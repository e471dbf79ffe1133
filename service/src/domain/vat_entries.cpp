/*
 * Keeps a ledger of VAT amounts per source document, where a correction adds rows instead of
 * changing old ones. `recordDocument` compares what a source's rows add up to with what its lines
 * now say, and on a difference cancels the old amounts and writes the new. Invoices reach it
 * through `invoiceChanged`, or, on the payments basis, piece by piece through `paymentRecorded`.
 * Repeating a call with the same data therefore adds nothing.
 */
#include "domain/vat_entries.hpp"

#include <map>

#include "core/calendar.hpp"
#include "domain/repository.hpp"
#include "domain/vat_codes.hpp"
#include "domain/vat_periods.hpp"
#include "domain/vat_settings.hpp"
#include "store/bound_query.hpp"

namespace vessra::vat_entries {
namespace {

// The net and VAT totals of one code, either as already in the ledger or as wanted by a document.
struct Held {
  std::string vatCode, box;
  std::int64_t netCents = 0, vatCents = 0;
};

// What the source's rows add up to now, by code.
std::map<std::string, Held> heldBy(soci::session& sql, std::int64_t portfolioId, const std::string& sourceType,
                                   std::int64_t sourceId) {
  std::map<std::string, Held> out;
  std::vector<SqlSlot> into(4);
  into[0].kind = into[1].kind = SqlSlot::Kind::Text;
  into[2].kind = into[3].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT vat_code, box, CAST(SUM(net_cents) AS BIGINT), CAST(SUM(vat_cents) AS BIGINT) FROM vat_entries "
             "WHERE portfolio_id = :p AND source_type = :t AND source_id = :i GROUP BY vat_code, box",
             {portfolioId, sourceType, sourceId}, into, [&] {
               // Amounts that cancel out are left out, so a fully reversed document looks the same
               // as one never recorded.
               if (into[2].number != 0 || into[3].number != 0)
                 out[into[0].text] = {into[0].text, into[1].text, into[2].number, into[3].number};
             });
  return out;
}

// Adds up lines that share a code, giving the same shape as `heldBy` so that the two can be
// compared.
std::map<std::string, Held> summed(const std::vector<VatLine>& lines) {
  std::map<std::string, Held> out;
  for (const auto& l : lines) {
    Held& h = out[l.vatCode];
    h.vatCode = l.vatCode;
    h.box = l.box;
    h.netCents += l.netCents;
    h.vatCents += l.vatCents;
  }
  // Drops zero totals as `heldBy` does; otherwise such a code would look like a difference each
  // time. `erase` returns the next iterator, which keeps the loop valid while removing.
  for (auto it = out.begin(); it != out.end();)
    it = it->second.netCents == 0 && it->second.vatCents == 0 ? out.erase(it) : std::next(it);
  return out;
}

bool same(const std::map<std::string, Held>& a, const std::map<std::string, Held>& b) {
  // The loop looks up only the codes of `a`, so equal sizes are needed to rule out extra codes in
  // `b`.
  if (a.size() != b.size()) return false;
  for (const auto& [code, h] : a) {
    auto it = b.find(code);
    if (it == b.end() || it->second.netCents != h.netCents || it->second.vatCents != h.vatCents) return false;
  }
  return true;
}

// `sign` is 1 to record the amounts and -1 to cancel them. The period is stored separately from
// the document's date and comes from the caller.
void write(soci::session& sql, std::int64_t portfolioId, const VatDocument& d, const std::string& periodEnd,
           const Held& h, int sign) {
  insertRecord(sql, "vat_entries",
               Columns()
                   .set("portfolio_id", portfolioId)
                   .set("source_type", d.sourceType)
                   .set("source_id", d.sourceId)
                   .set("source_number", d.sourceNumber)
                   .set("party_name", d.partyName)
                   .set("document_date", d.date)
                   .set("period_end", periodEnd)
                   .set("vat_code", h.vatCode)
                   .set("box", h.box)
                   .set("net_cents", sign * h.netCents)
                   .set("vat_cents", sign * h.vatCents));
}

}  // namespace

// Returns the end of the period written to, or an empty string when nothing was written: the
// business is not a VAT vendor, or the ledger already matches.
std::string recordDocument(soci::session& sql, std::int64_t portfolioId, const VatDocument& d) {
  if (!vat_settings::read(sql, portfolioId).vatVendor()) return "";
  auto held = heldBy(sql, portfolioId, d.sourceType, d.sourceId);
  auto wanted = summed(d.lines);
  if (same(held, wanted)) return "";
  std::string periodEnd = vat_periods::reportingPeriodEnd(sql, portfolioId, d.date, d.sales);
  // If SR stood at 10000 net and 1500 VAT and is now 12000 and 1800, this adds -10000 and -1500,
  // then 12000 and 1800, and the rows sum to the new amounts. Both sets go into the same period. A
  // document left without lines gets only the cancelling rows.
  for (const auto& [code, h] : held) write(sql, portfolioId, d, periodEnd, h, -1);
  for (const auto& [code, h] : wanted) write(sql, portfolioId, d, periodEnd, h, 1);
  return periodEnd;
}

// Cancels whatever the source still holds, in the period for `date` rather than that of the
// original rows. A second call finds nothing held and returns.
void reverseDocument(soci::session& sql, std::int64_t portfolioId, const std::string& sourceType, std::int64_t sourceId,
                     const std::string& date) {
  auto held = heldBy(sql, portfolioId, sourceType, sourceId);
  if (held.empty()) return;
  VatDocument d;
  d.sourceType = sourceType;
  d.sourceId = sourceId;
  d.date = date;
  std::vector<SqlSlot> into(2);
  into[0].kind = into[1].kind = SqlSlot::Kind::Text;
  // The caller gives only type and id, so the number and party are copied from the source's first
  // row.
  selectInto(sql,
             "SELECT source_number, party_name FROM vat_entries WHERE portfolio_id = :p AND source_type = :t AND "
             "source_id = :i ORDER BY id LIMIT 1",
             {portfolioId, sourceType, sourceId}, into, [&] {
               d.sourceNumber = into[0].text;
               d.partyName = into[1].text;
             });
  const std::string periodEnd = vat_periods::reportingPeriodEnd(sql, portfolioId, date, false);
  for (const auto& [code, h] : held) write(sql, portfolioId, d, periodEnd, h, -1);
}

// Drafts and void invoices yield no lines, so they owe no VAT.
std::vector<VatLine> invoiceLines(soci::session& sql, std::int64_t portfolioId, const invoices::Invoice& v) {
  std::vector<VatLine> out;
  if (v.status == "draft" || v.status == "void") return out;
  std::map<std::string, std::string> boxes;
  // The box comes from the code as it is set up now, since the invoice item supplies only the
  // code.
  for (const auto& c : vat_codes::list(sql, portfolioId)) boxes[c.code] = c.box;
  for (const auto& item : v.items) {
    if (!item.netCents || item.vatCode.empty()) continue;  // saved before VAT was worked out per line
    out.push_back({item.vatCode, boxes[item.vatCode], *item.netCents, item.vatCents.value_or(0)});
  }
  return out;
}

void invoiceChanged(soci::session& sql, std::int64_t portfolioId, const invoices::Invoice& after) {
  auto settings = vat_settings::read(sql, portfolioId);
  if (!settings.vatVendor()) return;
  // Handled before the basis check, so an invoice already in the ledger is cancelled whichever
  // basis applies now. Today's date is used, not the issue date.
  if (after.status == "void") {
    reverseDocument(sql, portfolioId, "invoice", after.id, calendar::today());
    return;
  }
  // On the payments basis the invoice itself reports nothing; `paymentRecorded` does so as money
  // comes in.
  if (after.status == "draft" || settings.paymentsBasis()) return;
  recordDocument(
      sql, portfolioId,
      {"invoice", after.id, after.invoiceNumber, after.clientCompany.empty() ? after.clientName : after.clientCompany,
       after.issueDate, true, invoiceLines(sql, portfolioId, after)});
}

// Reports the part of the invoice's VAT that one payment covers and returns that VAT in cents, or
// 0 when this basis does not apply or nothing is owed.
std::int64_t paymentRecorded(soci::session& sql, std::int64_t portfolioId, const invoices::Invoice& invoice,
                             std::int64_t paymentId, std::int64_t amountCents, const std::string& date) {
  auto settings = vat_settings::read(sql, portfolioId);
  // The total is the divisor in `share` below, so zero must be turned away here.
  if (!settings.paymentsBasis() || invoice.totalCents <= 0) return 0;
  auto owed = summed(invoiceLines(sql, portfolioId, invoice));
  if (owed.empty()) return 0;
  // What this invoice's earlier payments already reported, by code.
  std::map<std::string, Held> earlier;
  std::vector<SqlSlot> into(3);
  into[0].kind = SqlSlot::Kind::Text;
  into[1].kind = into[2].kind = SqlSlot::Kind::Number;
  // The current payment is excluded, so recording it again does not count its own rows as earlier
  // ones.
  selectInto(sql,
             "SELECT vat_code, CAST(SUM(net_cents) AS BIGINT), CAST(SUM(vat_cents) AS BIGINT) FROM vat_entries WHERE "
             "portfolio_id = :p AND source_type = 'payment' AND source_id IN (SELECT id FROM invoice_payments WHERE "
             "invoice_id = :i AND portfolio_id = :p2 AND id <> :me) GROUP BY vat_code",
             {portfolioId, invoice.id, portfolioId, paymentId}, into, [&] {
               earlier[into[0].text] = {into[0].text, "", into[1].number, into[2].number};
             });
  // `paidCents` must already include this payment; otherwise the one that settles the invoice
  // would not be recognised as the last.
  const bool last = invoice.paidCents >= invoice.totalCents;
  // Takes the payment's proportion of an amount, rounded half away from zero. With a total of
  // 11500 and VAT of 1500, a payment of 3333 gives 434.74, so 435.
  auto share = [&](std::int64_t whole) {
    // The product of two 64-bit amounts may not fit in 64 bits, so it is worked out in 128.
    __extension__ typedef __int128 Wide;
    Wide v = static_cast<Wide>(whole) * amountCents;
    Wide half = invoice.totalCents / 2;
    return static_cast<std::int64_t>(v >= 0 ? (v + half) / invoice.totalCents : -((-v + half) / invoice.totalCents));
  };
  VatDocument d{"payment",
                paymentId,
                invoice.invoiceNumber,
                invoice.clientCompany.empty() ? invoice.clientName : invoice.clientCompany,
                date,
                true,
                {}};
  std::int64_t moved = 0;
  for (const auto& [code, h] : owed) {
    // A code with no earlier rows gets a zero entry here, so a single full payment reports the
    // whole amount.
    const Held& before = earlier[code];
    std::int64_t net = last ? h.netCents - before.netCents : share(h.netCents);
    // The last payment takes what is left, so that rounding cannot add up to a different total.
    // Payments of 3333, 3333 and 4834 on that invoice give 435, 435 and 630; a rounded share would
    // give 631 and a sum of 1501.
    std::int64_t vat = last ? h.vatCents - before.vatCents : share(h.vatCents);
    d.lines.push_back({code, h.box, net, vat});
    moved += vat;
  }
  // Filed under the payment's id, not the invoice's, so each payment can be corrected or reversed
  // by itself.
  recordDocument(sql, portfolioId, d);
  return moved;
}

}  // namespace vessra::vat_entries
