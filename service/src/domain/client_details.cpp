/*
 * Collects what a client's page shows into one JSON reply. A single pass over the client's
 * invoices fills the invoice list, the billed and paid sums and the status buckets; further
 * queries find the last payment and the products billed. The outstanding total comes from
 * invoices::openBalances(), with the same date used here to decide what is overdue. The client is
 * looked up first, so the later steps run for a client of this portfolio.
 */
#include "domain/client_details.hpp"

#include "core/calendar.hpp"
#include "domain/clients.hpp"
#include "domain/invoices.hpp"
#include "domain/money.hpp"
#include "store/bound_query.hpp"

namespace vessra::client_details {
namespace {

using nlohmann::json;

// Sums stay in whole cents and become text only in toJson(), so adding them up loses nothing.
struct Bucket {
  std::int64_t count = 0, cents = 0;
  json toJson() const { return {{"count", count}, {"amount", money::centsText(cents)}}; }
};

}  // namespace

json details(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId) {
  auto client = clients::require(sql, portfolioId, clientId);
  const std::string today = calendar::today();

  // Drafts are not billed: they count as drafts and nowhere else.
  json invoiceRows = json::array();
  std::int64_t gross = 0, paid = 0;
  Bucket paidBucket, pending, draft, overdue;
  std::string lastInvoice;
  std::vector<SqlSlot> into(9);
  for (auto i : {0, 1, 2, 3, 4, 5, 8}) into[static_cast<std::size_t>(i)].kind = SqlSlot::Kind::Text;
  into[6].kind = into[7].kind = SqlSlot::Kind::Number;
  // Must follow the loop above, which also sets slot 0 to text; the id is read as a number.
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT id, invoice_number, issue_date, due_date, status, currency, total_cents, paid_cents, created_at "
             "FROM invoices WHERE portfolio_id = :p AND client_id = :c ORDER BY issue_date DESC, id DESC",
             {portfolioId, clientId}, into, [&] {
               const std::string& stored = into[4].text;
               std::int64_t total = into[6].number, paidCents = into[7].number;
               // Dates compare as text, which works for year-month-day order. An invoice due today
               // is not late yet: one due on 10 March becomes overdue on 11 March. A paid invoice
               // stays paid however old it is.
               std::string shown = stored != "paid" && into[3].text < today ? "overdue" : stored;
               invoiceRows.push_back({{"id", into[0].number},
                                      {"number", into[1].text},
                                      {"invoice_number", into[1].text},
                                      {"issue_date", into[2].text},
                                      {"due_date", into[3].text},
                                      {"total_amount", money::centsText(total)},
                                      {"amount_paid", money::centsText(paidCents)},
                                      {"currency", into[5].text},
                                      {"status", shown}});
               // Rows arrive by issue date, so the latest creation stamp need not be in the first
               // one and is searched for. Drafts take part too, since this runs before they are
               // set aside.
               if (lastInvoice < into[8].text) lastInvoice = into[8].text;
               // Leaving here keeps drafts out of the billed and paid sums and the other buckets,
               // though they are already in the invoice list.
               if (stored == "draft") {
                 draft = {draft.count + 1, draft.cents + total};
                 return;
               }
               gross += total;
               paid += paidCents;
               Bucket& b = stored == "paid" ? paidBucket : shown == "overdue" ? overdue : pending;
               // The paid bucket holds full totals, the other two what is still open: a total of
               // 100000 cents with 40000 paid adds 60000.
               b = {b.count + 1, b.cents + (stored == "paid" ? total : total - paidCents)};
             });

  std::string lastPayment;
  std::vector<SqlSlot> last(1);
  last[0].kind = SqlSlot::Kind::Text;
  // The portfolio is bound twice because each placeholder takes its own value, in the order of the
  // text.
  selectInto(sql,
             "SELECT MAX(pay.payment_date) FROM invoice_payments pay JOIN invoices i ON i.id = pay.invoice_id "
             "WHERE pay.portfolio_id = :p AND i.portfolio_id = :p2 AND i.client_id = :c",
             {portfolioId, portfolioId, clientId}, last, [&] { lastPayment = last[0].text; });

  json services = json::array();
  std::vector<SqlSlot> s(5);
  for (auto& slot : s) slot.kind = SqlSlot::Kind::Text;
  s[0].kind = s[3].kind = SqlSlot::Kind::Number;
  // The IN test lists a product once however many invoice lines refer to it. Name and price come
  // from the product, not from the invoice line, and items on drafts count as well.
  selectInto(
      sql,
      "SELECT p.id, p.name, p.description, p.unit_price_cents, p.currency FROM products p WHERE p.portfolio_id = "
      ":p AND p.id IN (SELECT it.service_id FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id "
      "WHERE i.portfolio_id = :p2 AND i.client_id = :c) ORDER BY p.name",
      {portfolioId, portfolioId, clientId}, s, [&] {
        services.push_back({{"id", s[0].number},
                            {"name", s[1].text},
                            {"description", s[2].text},
                            {"unit_price", money::centsText(s[3].number)},
                            {"currency", s[4].text}});
      });

  // A date that was not found goes out as JSON null instead of an empty string.
  auto orNull = [](const std::string& v) { return v.empty() ? json(nullptr) : json(v); };
  // total_invoices is the length of the list and so includes drafts, while gross_billed does not.
  json summary = {
      {"totals",
       {{"gross_billed", money::centsText(gross)},
        {"billed_paid", money::centsText(paid)},
        {"outstanding",
         money::centsText(invoices::openBalances(sql, portfolioId, today, {clientId, {}, {}}).outstandingCents)}}},
      {"counts",
       {{"total_invoices", static_cast<std::int64_t>(invoiceRows.size())},
        {"paid", paidBucket.toJson()},
        {"pending", pending.toJson()},
        {"draft", draft.toJson()},
        {"overdue", overdue.toJson()}}},
      {"dates", {{"last_invoice", orNull(lastInvoice)}, {"last_payment", orNull(lastPayment)}}}};
  return {
      {"client", toJson(client)}, {"invoices", invoiceRows}, {"services", services}, {"financial_summary", summary}};
}

}  // namespace vessra::client_details
