/*
 * Reports one account's ledger lines a page at a time, with a balance after each line. Sums are
 * kept as debits minus credits throughout and turned round for display only. The opening balance
 * covers what lies before the range, the running balance adds the lines of earlier pages, and the
 * closing balance covers the whole range, so the figures agree from page to page.
 */
#include "domain/account_ledger.hpp"

#include "domain/ledger_accounts.hpp"
#include "domain/ledger_sums.hpp"
#include "domain/money.hpp"
#include "domain/wire.hpp"
#include "store/bound_query.hpp"

namespace vessra::account_ledger {
namespace {

// The lines of the account in the range, in the order the report lists them.
const std::string kOrder = " ORDER BY l.transaction_date, l.transaction_id, l.id";

// `from` is a complete SELECT that must name its column `net`. Wrapping it as a subquery lets the
// caller limit which rows are summed. The sum comes back as two numbers, hence the two slots, and
// is joined into one.
std::int64_t netSum(soci::session& sql, const std::string& from, const SqlValues& values) {
  std::vector<SqlSlot> into(2);
  for (auto& slot : into) slot.kind = SqlSlot::Kind::Number;
  std::int64_t net = 0;
  selectInto(sql, "SELECT " + ledger::splitSumColumns("s.net") + " FROM (" + from + ") s", values, into,
             [&] { net = ledger::joinSplitSum(into[0].number, into[1].number); });
  return net;
}

}  // namespace

json accountLedger(soci::session& sql, std::int64_t portfolioId, std::int64_t accountId, const Query& q) {
  auto account = ledger::requireAccount(sql, portfolioId, accountId);
  const bool creditSide = account.type == "liability" || account.type == "equity" || account.type == "revenue";
  // Liabilities, equity and revenue grow by credits: a net of -2'400'000 cents on a revenue
  // account is shown as 24 000.00. Negation goes through clampedSub because a plain minus on the
  // smallest int64 would overflow.
  auto shown = [&](std::int64_t netDebit) { return creditSide ? ledger::clampedSub(0, netDebit) : netDebit; };

  // Shared by the count, the sums and the page, so they cover the same lines. It must keep a
  // single " WHERE", where the page query is split to insert its join, and the l. prefix, which
  // keeps column names clear after that join.
  std::string range = " FROM ledger_lines l WHERE l.portfolio_id = :p AND l.account_id = :a";
  SqlValues values = {portfolioId, accountId};
  if (!q.startDate.empty()) {
    range += " AND l.transaction_date >= :from";
    values.emplace_back(q.startDate);
  }
  if (!q.endDate.empty()) {
    range += " AND l.transaction_date <= :to";
    values.emplace_back(q.endDate);
  }
  // Without a start date the range reaches back to the first line, so nothing comes before it.
  const std::int64_t opening =
      q.startDate.empty()
          ? 0
          : netSum(sql,
                   "SELECT l.debit_cents - l.credit_cents AS net FROM ledger_lines l WHERE l.portfolio_id = :p AND "
                   "l.account_id = :a AND l.transaction_date < :from",
                   {portfolioId, accountId, q.startDate});
  // Counts the whole range, not the page. The sum below must use the same order as the page query,
  // or it would take in the wrong lines: with an opening of 100, lines of +50, -20 and +30 and an
  // offset of 2, the page starts from 130 and its line shows 160.
  const std::int64_t total = selectNumber(sql, "SELECT COUNT(*)" + range, values);
  // The page starts from the balance after every earlier line of the range.
  std::int64_t running = ledger::clampedAdd(
      opening, q.page.offset() == 0 ? 0
                                    : netSum(sql,
                                             "SELECT l.debit_cents - l.credit_cents AS net" + range + kOrder +
                                                 " LIMIT " + std::to_string(q.page.offset()),
                                             values));
  // Does not depend on the page; it equals the balance of the last line on the last page.
  const std::int64_t closing =
      ledger::clampedAdd(opening, netSum(sql, "SELECT l.debit_cents - l.credit_cents AS net" + range, values));

  json entries = json::array();
  std::vector<SqlSlot> into(8);
  // These positions follow the column list of the SELECT below, so a column added or moved there
  // changes them and the indexes in the callback.
  for (std::size_t i : {0, 1, 6, 7}) into[i].kind = SqlSlot::Kind::Number;
  // Both numbers come from paging::read as validated integers.
  selectInto(sql,
             "SELECT l.id, l.transaction_id, l.transaction_date, COALESCE(NULLIF(l.description, ''), t.description), "
             "t.reference_number, t.source_type, l.debit_cents, l.credit_cents" +
                 range.substr(0, range.find(" WHERE")) + " JOIN ledger_transactions t ON t.id = l.transaction_id" +
                 range.substr(range.find(" WHERE")) + kOrder + " LIMIT " + std::to_string(q.page.perPage) + " OFFSET " +
                 std::to_string(q.page.offset()),
             values, into, [&] {
               // Runs once per row and relies on the rows arriving in report order. The line is
               // added before its balance is written, so each balance includes its own line.
               running = ledger::clampedAdd(running, ledger::clampedSub(into[6].number, into[7].number));
               entries.push_back({{"line_id", into[0].number},
                                  {"transaction_id", into[1].number},
                                  {"transaction_date", into[2].text},
                                  {"description", into[3].text},
                                  {"reference_number", into[4].text},
                                  {"source_type", into[5].text},
                                  {"debit_amount", money::centsText(into[6].number)},
                                  {"credit_amount", money::centsText(into[7].number)},
                                  {"balance", money::centsText(shown(running))}});
             });
  json reply = wire::listReply("entries", std::move(entries), q.page, total);
  reply["account"] = ledger::toJson(account);
  // A bound that was not given is reported as null, not as an empty string.
  reply["start_date"] = q.startDate.empty() ? json(nullptr) : json(q.startDate);
  reply["end_date"] = q.endDate.empty() ? json(nullptr) : json(q.endDate);
  reply["opening_balance"] = money::centsText(shown(opening));
  reply["closing_balance"] = money::centsText(shown(closing));
  return reply;
}

}  // namespace vessra::account_ledger
