/*
 * Pairs the lines of a statement with the stored lines they repeat. find() loads the account's
 * lines over the candidates' date range into a map keyed by date, amount and normalized
 * description, then looks each candidate up there and lets agrees() rule out pairs whose reference
 * or balance differ.
 */
#include "domain/bank_duplicates.hpp"

#include <algorithm>
#include <unordered_map>

#include "domain/bank_text.hpp"
#include "store/bound_query.hpp"

namespace vessra::bank_duplicates {
namespace {

struct Stored {
  std::int64_t id = 0;
  std::string reference;
  std::optional<std::int64_t> balanceCents;
  bool used = false;
};

// The free text comes last, so a '|' inside it cannot shift the other parts.
std::string keyOf(const std::string& date, std::int64_t cents, const std::string& description) {
  return date + '|' + std::to_string(cents) + '|' + bank_text::normalized(description);
}

// A reference or balance missing on either side is no conflict; only two differing values are.
bool agrees(const Stored& s, const Candidate& c) {
  if (!s.reference.empty() && !c.reference.empty() &&
      bank_text::normalized(s.reference) != bank_text::normalized(c.reference))
    return false;
  return !(s.balanceCents && c.balanceCents && *s.balanceCents != *c.balanceCents);
}

}  // namespace

std::vector<std::optional<std::int64_t>> find(soci::session& sql, std::int64_t portfolioId, std::int64_t bankAccountId,
                                              const std::vector<Candidate>& candidates) {
  std::vector<std::optional<std::int64_t>> out(candidates.size());
  std::string from, to;
  for (const auto& c : candidates) {
    // A candidate without a date takes no part and stays nullopt; callers use this to exempt a
    // line. The range is compared as text, which relies on dates written year first.
    if (c.date.empty()) continue;
    if (from.empty() || c.date < from) from = c.date;
    if (to.empty() || c.date > to) to = c.date;
  }
  if (from.empty()) return out;
  std::unordered_map<std::string, std::vector<Stored>> stored;
  std::vector<SqlSlot> into(6);
  into[0].kind = SqlSlot::Kind::Number;
  into[1].kind = SqlSlot::Kind::Text;
  into[2].kind = SqlSlot::Kind::Number;
  into[3].kind = SqlSlot::Kind::Text;
  into[4].kind = SqlSlot::Kind::Text;
  into[5].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT id, line_date, amount_cents, description, reference, balance_cents FROM bank_statement_lines "
             "WHERE portfolio_id = :p AND bank_account_id = :b AND line_date >= :f AND line_date <= :t ORDER BY id",
             {portfolioId, bankAccountId, from, to}, into, [&] {
               Stored s;
               s.id = into[0].number;
               s.reference = into[4].isNull() ? "" : into[4].text;
               if (!into[5].isNull()) s.balanceCents = into[5].number;
               stored[keyOf(into[1].text, into[2].number, into[3].isNull() ? "" : into[3].text)].push_back(s);
             });
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto& c = candidates[i];
    auto it = stored.find(keyOf(c.date, c.amountCents, c.description));
    if (it == stored.end()) continue;
    auto match =
        std::find_if(it->second.begin(), it->second.end(), [&](const Stored& s) { return !s.used && agrees(s, c); });
    if (match == it->second.end()) continue;
    // With one stored line and two equal candidates, the first gets its id and the second nullopt.
    // Lines were read by id, so the lowest free one goes first.
    match->used = true;
    out[i] = match->id;
  }
  return out;
}

}  // namespace vessra::bank_duplicates
