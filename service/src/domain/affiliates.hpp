#pragma once
// The referral programme: a user's links (random codes), the clicks and registrations they
// bring, commission credited on every charge recorded against a referred account, and
// payouts of the balance. Everything here belongs to one user; every query is scoped by it.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "store/soci.hpp"

namespace vessra::affiliates {

using nlohmann::json;

inline constexpr const char* kCurrency = "ZAR";

// Deployment settings the programme reads (Config).
struct Settings {
  std::int64_t commissionBasisPoints = 2000;  // 20 %
  std::string linkBase;                       // share address; "{code}" or a trailing "aff="
  std::string assetBase;                      // host of the marketing pictures
};

struct Link {
  std::int64_t id = 0;
  std::int64_t userId = 0;
  std::string code;
  std::optional<std::string> destinationUrl;
  bool active = true;
  std::int64_t clicks = 0;
  std::int64_t conversions = 0;
  std::string createdAt;
  std::string publicUrl;  // filled from the link base, not stored
};

struct Earning {
  std::int64_t id = 0;
  std::string createdAt;
  std::string type;
  std::int64_t amountCents = 0;
  std::string status;
  std::string userName;
  std::string userEmail;
  std::string linkCode;
};

struct Payout {
  std::int64_t id = 0;
  std::int64_t userId = 0;
  std::string userEmail;  // for the operator's list
  std::int64_t amountCents = 0;
  std::string currency;
  std::string method;
  std::string destination;
  std::string status;  // pending, paid, rejected
  std::string requestedAt;
  std::optional<std::string> processedAt;
  std::string createdAt;
};

json toJson(const Link& l);
json toJson(const Earning& e);
json toJson(const Payout& p);

// The share address of a code under the link base: "{code}" replaced, else appended after
// a trailing "aff=", else added as the query key aff.
std::string shareUrl(const std::string& linkBase, const std::string& code);

Link createLink(soci::session& sql, std::int64_t userId, const Settings& settings);
std::vector<Link> links(soci::session& sql, std::int64_t userId, const Settings& settings);

// Earnings less paid and pending payouts: the figure shown and the one a payout is checked against.
std::int64_t balanceCents(soci::session& sql, std::int64_t userId);
json stats(soci::session& sql, std::int64_t userId, const Settings& settings);
json balance(soci::session& sql, std::int64_t userId, const Settings& settings);

struct EarningsPage {
  std::vector<Earning> earnings;
  std::int64_t total = 0;       // number of earnings
  std::int64_t totalCents = 0;  // their sum
};
EarningsPage earnings(soci::session& sql, std::int64_t userId, std::int64_t limit, std::int64_t offset);

std::vector<Payout> payouts(soci::session& sql, std::int64_t userId);

struct PayoutRequest {
  std::int64_t amountCents = 0;
  std::string method;
  std::string destination;
};
// Above zero, at most the balance, one pending request at a time. The user's row is locked
// first so that parallel requests are checked one after the other.
Payout requestPayout(soci::session& sql, std::int64_t userId, const PayoutRequest& request);

// Counts a click on an active link; false when the code names none.
bool recordClick(soci::session& sql, const std::string& code);

// Whether a click report from this visitor counts: once per code and visitor within a
// visitor session, and a bounded number per client address. Per process.
bool admitClick(const std::string& code, const std::string& address, const std::string& visitor);

// A new account came with a referral code: the referral is recorded on the code's link.
// Nothing happens for an unknown or inactive code, the link owner's own account, or an
// account already referred.
void recordConversion(soci::session& sql, std::int64_t referredUserId, const std::string& code);

struct ChargeResult {
  std::int64_t chargeId = 0;
  std::optional<std::int64_t> commissionCents;  // when the account was referred
  std::string referrerEmail;
};
// A charge against the account with this address; credits the referrer at the commission rate.
ChargeResult recordCharge(soci::session& sql, const std::string& email, std::int64_t amountCents,
                          const std::string& description, std::int64_t commissionBasisPoints);

// Commission on an amount, rounded down to the cent (never more than the rate gives).
std::int64_t commissionOn(std::int64_t amountCents, std::int64_t basisPoints);

// The operator's view: every payout, or those of one status.
std::vector<Payout> allPayouts(soci::session& sql, const std::string& status = "");
// Marks a pending payout paid or rejected (a rejected one returns to the balance).
Payout settlePayout(soci::session& sql, std::int64_t payoutId, const std::string& status);

}  // namespace vessra::affiliates
