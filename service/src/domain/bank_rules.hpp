#pragma once
// A business's bank rules, in order: conditions on a statement line and what to do with a line
// that meets them. A rule only proposes; nothing posts until the user confirms the proposal.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/bank_allocation.hpp"
#include "domain/bank_lines.hpp"

namespace vessra::bank_rules {

using nlohmann::json;

inline constexpr const char* kDescriptionMatches[] = {"", "contains", "starts_with"};
inline constexpr const char* kDirections[] = {"any", "in", "out"};
inline constexpr const char* kActions[] = {"allocate", "split", "client"};
inline constexpr const char* kSplitModes[] = {"amount", "percent"};

struct Split {
  std::int64_t accountId = 0;
  std::int64_t amountCents = 0;        // split_mode "amount"
  std::int64_t percentHundredths = 0;  // split_mode "percent": 10000 is all of the line
  std::string vatCode;
};

struct Rule {
  std::int64_t id = 0;
  std::string name;
  std::int64_t position = 0;
  bool isActive = true;
  std::string descriptionMatch, descriptionText, referenceText;
  std::optional<std::int64_t> minCents, maxCents;
  std::string direction = "any";
  std::string action;
  std::optional<std::int64_t> accountId;
  std::string vatCode, splitMode;
  std::optional<std::int64_t> clientId;
  std::int64_t version = 1;
  std::string createdAt, updatedAt;
  std::vector<Split> splits;
};

// What a rule's conditions test; the rule meets a line when every condition set holds.
bool meets(const Rule& rule, const bank_lines::Line& line);

using Share = bank_allocation::Share;
// How the rule divides `cents` (the line's size): fixed amounts or half-up percentages, with
// what is left to the last split. Empty when the fixed amounts do not leave the last split
// anything, or for a client rule.
std::vector<Share> sharesOf(const Rule& rule, std::int64_t cents);

json toJson(const Rule& rule);

std::vector<Rule> list(soci::session& sql, std::int64_t portfolioId);
Rule require(soci::session& sql, std::int64_t portfolioId, std::int64_t ruleId);

// Every field a create names; an update replaces the rule as a whole.
struct Fields {
  std::string name;
  bool isActive = true;
  std::string descriptionMatch, descriptionText, referenceText;
  std::optional<std::int64_t> minCents, maxCents;
  std::string direction = "any";
  std::string action;
  std::optional<std::int64_t> accountId;
  std::string vatCode, splitMode;
  std::optional<std::int64_t> clientId;
  std::vector<Split> splits;
};

// 422 for a rule without a condition, a minimum above the maximum, an account that is not an
// active one of the business, fewer than two splits, percentages that do not make 100, or a
// client of another business. A new rule goes last.
Rule create(soci::session& sql, std::int64_t portfolioId, const Fields& fields);
Rule update(soci::session& sql, std::int64_t portfolioId, std::int64_t ruleId, std::optional<std::int64_t> version,
            const Fields& fields);
void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t ruleId);
// Swaps the rule with its neighbour ("up" or "down"); at either end nothing moves.
std::vector<Rule> move(soci::session& sql, std::int64_t portfolioId, std::int64_t ruleId, const std::string& direction);

// The first active rule (in order) that meets the line, if any.
std::optional<Rule> firstFor(const std::vector<Rule>& rules, const bank_lines::Line& line);

// {line, rule, shares, client, invoices}: what the rule would do with the line. `rule` is null
// when none meets it; a client rule offers that client's open invoices.
json proposal(soci::session& sql, std::int64_t portfolioId, const std::vector<Rule>& rules,
              const bank_lines::Line& line);

// Confirms what `rule` proposes for an unmatched line: posts its shares in one entry and marks
// the line allocated. 409 for a client rule (its invoices are matched instead), 422 when the rule
// does not meet the line or its splits do not fit it.
bank_lines::Line confirm(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t lineId,
                         const Rule& rule);

}  // namespace vessra::bank_rules
