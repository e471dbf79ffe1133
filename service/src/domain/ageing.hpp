#pragma once
// Ageing of what clients owe: every issued invoice with an open balance on a date, placed in a
// bucket by the days past its due date. Statements and the aged debtors report both read
// these figures, so a client's buckets are the same wherever they are shown.
#include "store/soci.hpp"

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/paging.hpp"

namespace vessra::ageing {

using nlohmann::json;

inline constexpr std::size_t kBucketCount = 6;
// Wire keys and printed titles of the buckets, in order.
inline constexpr std::array<const char*, kBucketCount> kBucketKeys = {"current",    "days_1_30",   "days_31_60",
                                                                      "days_61_90", "days_91_120", "days_over_120"};
inline constexpr std::array<const char*, kBucketCount> kBucketTitles = {"Current",    "1-30 days",   "31-60 days",
                                                                        "61-90 days", "91-120 days", "120+ days"};

// Not yet due or due today: 0; then 1-30, 31-60, 61-90, 91-120 and more than 120 days past due.
std::size_t bucketOf(int daysPastDue);

struct Buckets {
  std::array<std::int64_t, kBucketCount> cents{};
  void add(int daysPastDue, std::int64_t balanceCents) { cents[bucketOf(daysPastDue)] += balanceCents; }
  std::int64_t total() const;
  // {current, days_1_30, …, days_over_120, total} as decimal text.
  json toJson() const;
};

struct OpenItem {
  std::int64_t invoiceId = 0;
  std::optional<std::int64_t> clientId;
  std::string invoiceNumber, clientName, issueDate, dueDate, currency;
  std::int64_t totalCents = 0, paidCents = 0, balanceCents = 0;
  int daysPastDue = 0;  // negative while not yet due
};
json toJson(const OpenItem& item);

// Issued invoices (never drafts) dated on or before `asOf` whose total exceeds the payments
// dated on or before it; oldest due date first. `clientId` narrows them to one client.
std::vector<OpenItem> openItems(soci::session& sql, std::int64_t portfolioId, const std::string& asOf,
                                std::optional<std::int64_t> clientId = std::nullopt);

struct Debtor {
  std::int64_t clientId = 0;
  std::string name, email;
  std::int64_t invoiceCount = 0;
  Buckets buckets;
};

struct AgedDebtors {
  std::string asOf;
  Buckets totals;               // of the debtors; invoices without a client are left out
  std::vector<Debtor> debtors;  // largest balance first
};
AgedDebtors agedDebtors(soci::session& sql, std::int64_t portfolioId, const std::string& asOf);

// {as_of, totals, clients: [the page's debtors], pagination}.
json agedDebtorsJson(const AgedDebtors& report, const paging::Page& page);

}  // namespace vessra::ageing
