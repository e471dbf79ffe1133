/*
 * Works out which invoices still had a balance on a chosen day and groups what is owed by how late
 * it is. openItems derives each balance from dated payments and credit notes, agedDebtors folds
 * those items into one entry per client, and agedDebtorsJson cuts a page from the finished report.
 * Nothing is stored, so the figures follow the rows as they stand at the time of the call. Amounts
 * stay in whole cents until the JSON is built.
 */
#include "domain/ageing.hpp"

#include <algorithm>
#include <map>

#include "core/calendar.hpp"
#include "domain/money.hpp"
#include "store/bound_query.hpp"

namespace vessra::ageing {

// Taking 1 off before dividing keeps day 30 in the first late bucket: 29 / 30 + 1 is 1, while day
// 31 gives 30 / 30 + 1, which is 2. The two guards keep the result a valid index into the bucket
// arrays.
std::size_t bucketOf(int daysPastDue) {
  if (daysPastDue <= 0) return 0;
  if (daysPastDue > 120) return 5;
  return static_cast<std::size_t>(daysPastDue - 1) / 30 + 1;  // 1-30 -> 1 … 91-120 -> 4
}

std::int64_t Buckets::total() const {
  std::int64_t sum = 0;
  for (auto c : cents) sum += c;
  return sum;
}

json Buckets::toJson() const {
  json out = json::object();
  // Keys and amounts are matched by position, so kBucketKeys must keep the order that bucketOf
  // numbers.
  for (std::size_t i = 0; i < kBucketCount; ++i) out[kBucketKeys[i]] = money::centsText(cents[i]);
  out["total"] = money::centsText(total());
  return out;
}

// An invoice due in five days holds -5 but is shown as 0 days past due; the bucket is "current"
// for either value.
json toJson(const OpenItem& item) {
  return {{"invoice_id", item.invoiceId},
          {"invoice_number", item.invoiceNumber},
          {"client_id", item.clientId ? json(*item.clientId) : json(nullptr)},
          {"client_name", item.clientName},
          {"issue_date", item.issueDate},
          {"due_date", item.dueDate},
          {"currency", item.currency},
          {"total_amount", money::centsText(item.totalCents)},
          {"amount_paid", money::centsText(item.paidCents)},
          {"balance_due", money::centsText(item.balanceCents)},
          {"days_past_due", std::max(item.daysPastDue, 0)},
          {"bucket", kBucketKeys[bucketOf(item.daysPastDue)]}};
}

std::vector<OpenItem> openItems(soci::session& sql, std::int64_t portfolioId, const std::string& asOf,
                                std::optional<std::int64_t> clientId) {
  const auto asOfDate = calendar::parse(asOf);
  std::vector<OpenItem> items;
  // A date that cannot be parsed gives an empty list, not an error.
  if (!asOfDate) return items;
  std::vector<SqlSlot> into(10);
  // The positions follow the SELECT list below: the two ids, the total and the paid sum are
  // numbers, the rest text. A column added or moved there must be matched here and in the
  // callback.
  for (auto i : {0, 1, 7, 8}) into[static_cast<std::size_t>(i)].kind = SqlSlot::Kind::Number;
  for (auto i : {2, 3, 4, 5, 6, 9}) into[static_cast<std::size_t>(i)].kind = SqlSlot::Kind::Text;
  // One value for each placeholder, in the order they appear: payment, reversal, credit note and
  // void dates, the portfolio, then the issue date.
  SqlValues values = {asOf, asOf, asOf, asOf, portfolioId, asOf};
  std::string where;
  if (clientId) {
    where = " AND i.client_id = :c";
    // Goes last because the client condition is appended after the other placeholders.
    values.emplace_back(*clientId);
  }
  // Payments and credit notes dated after the day asked about were still owed on it; a payment
  // reversed (or a credit note voided) by then was never received. A void invoice is owed by nobody.
  selectInto(
      sql,
      "SELECT i.id, COALESCE(i.client_id, 0), i.invoice_number, "
      "CASE WHEN i.client_company <> '' THEN i.client_company ELSE i.client_name END, i.issue_date, "
      "i.due_date, i.currency, i.total_cents, "
      "CAST(COALESCE((SELECT SUM(p.amount_cents) FROM invoice_payments p WHERE p.invoice_id = i.id "
      "AND p.portfolio_id = i.portfolio_id AND p.payment_date <= :a AND NOT EXISTS (SELECT 1 FROM payment_reversals r "
      "WHERE r.payment_id = p.id AND r.reversal_date <= :ar)), 0) + COALESCE((SELECT SUM(n.applied_cents) FROM "
      "credit_notes n WHERE n.invoice_id = i.id AND n.portfolio_id = i.portfolio_id AND n.credit_date <= :an AND "
      "(n.void_date IS NULL OR n.void_date > :av)), 0) AS BIGINT), "
      "CASE WHEN i.client_id IS NULL THEN 'n' ELSE 'y' END "
      "FROM invoices i WHERE i.portfolio_id = :p AND i.status NOT IN ('draft', 'void') AND i.issue_date <= :a2" +
          where + " ORDER BY i.due_date, i.id",
      values, into, [&] {
        std::int64_t balance = into[7].number - into[8].number;
        // Settled and overpaid invoices are dropped, so an overpayment on one does not reduce what
        // is owed on another. A total of 10000 with 6000 paid by the day and 3000 after it stays
        // listed at 4000.
        if (balance <= 0) return;
        OpenItem item;
        item.invoiceId = into[0].number;
        // The id column turns a missing client into 0, so the separate y/n column decides whether
        // there is one.
        if (into[9].text == "y") item.clientId = into[1].number;
        item.invoiceNumber = into[2].text;
        item.clientName = into[3].text;
        item.issueDate = into[4].text;
        item.dueDate = into[5].text;
        item.currency = into[6].text;
        item.totalCents = into[7].number;
        item.paidCents = into[8].number;
        item.balanceCents = balance;
        auto due = calendar::parse(item.dueDate);
        // An unreadable due date counts as 0 days, which puts the invoice in the current bucket.
        item.daysPastDue = due ? calendar::daysBetween(*due, *asOfDate) : 0;
        items.push_back(std::move(item));
      });
  return items;
}

AgedDebtors agedDebtors(soci::session& sql, std::int64_t portfolioId, const std::string& asOf) {
  AgedDebtors report;
  report.asOf = asOf;
  std::vector<Debtor> debtors;
  // Maps a client id to an index in debtors. Indexes stay valid while the vector grows, but not
  // once it is sorted, so the sort has to come after the last lookup.
  std::map<std::int64_t, std::size_t> debtorOf;
  for (const auto& item : openItems(sql, portfolioId, asOf)) {
    // Skipped before the totals are touched, so the totals equal the sum of the listed debtors.
    if (!item.clientId) continue;
    report.totals.add(item.daysPastDue, item.balanceCents);
    // The current size is the index a new debtor will get; for a client already seen, the stored
    // index is kept.
    auto [it, added] = debtorOf.try_emplace(*item.clientId, debtors.size());
    if (added) {
      debtors.emplace_back();
      debtors.back().clientId = *item.clientId;
      debtors.back().name = item.clientName;
    }
    Debtor& d = debtors[it->second];
    d.invoiceCount += 1;
    d.buckets.add(item.daysPastDue, item.balanceCents);
  }
  // The client's own name and address as they are now, not as the oldest invoice printed them.
  std::vector<SqlSlot> into(3);
  into[0].kind = SqlSlot::Kind::Number;
  into[1].kind = into[2].kind = SqlSlot::Kind::Text;
  selectInto(sql,
             "SELECT id, CASE WHEN company <> '' THEN company ELSE TRIM(first_name || ' ' || last_name) END, email "
             "FROM clients WHERE portfolio_id = :p",
             {portfolioId}, into, [&] {
               auto found = debtorOf.find(into[0].number);
               // The query returns the portfolio's clients, including those who owe nothing on
               // that day.
               if (found == debtorOf.end()) return;
               Debtor& d = debtors[found->second];
               // A client without a name on record keeps the one from the oldest open invoice.
               if (!into[1].text.empty()) d.name = into[1].text;
               d.email = into[2].text;
             });
  // Equal balances are ordered by name, and equal names keep the order of their oldest due date.
  std::stable_sort(debtors.begin(), debtors.end(), [](const Debtor& a, const Debtor& b) {
    return a.buckets.total() != b.buckets.total() ? a.buckets.total() > b.buckets.total() : a.name < b.name;
  });
  report.debtors = std::move(debtors);
  return report;
}

json agedDebtorsJson(const AgedDebtors& report, const paging::Page& page) {
  json clients = json::array();
  const auto total = static_cast<std::int64_t>(report.debtors.size());
  // With 45 debtors and 20 a page, offset 40 lists the last five; an offset past the end gives an
  // empty list. The totals still cover the whole report.
  for (std::int64_t i = page.offset(); i < total && i < page.offset() + page.perPage; ++i) {
    const auto& d = report.debtors[static_cast<std::size_t>(i)];
    clients.push_back({{"client_id", d.clientId},
                       {"name", d.name},
                       {"email", d.email},
                       {"invoice_count", d.invoiceCount},
                       {"buckets", d.buckets.toJson()}});
  }
  return {{"as_of", report.asOf},
          {"totals", report.totals.toJson()},
          {"clients", clients},
          {"pagination", paging::describe(page, total, static_cast<std::int64_t>(clients.size()))}};
}

}  // namespace vessra::ageing
