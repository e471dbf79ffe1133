// Referral rules on a real (migrated) SQLite file: who counts as a referral, what a charge
// credits, and that a payout is settled once.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/api_error.hpp"
#include "domain/affiliates.hpp"
#include "domain/repository.hpp"
#include "families.hpp"
#include "security/crypto.hpp"
#include "store/bound_query.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

// Gives each test its own database with one owner and that owner's link. The helpers run each call
// in its own store read or write, so a test sees only what earlier calls stored.
class Affiliates : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { crypto::init(); }
  void SetUp() override {
    // The random suffix keeps tests that run at the same time out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() / ("vessra-affiliates-" + crypto::randomHex(6));
    std::filesystem::create_directories(dir_);
    store_ = std::make_unique<Store>((dir_ / "t.db").string(), 1);
    store_->migrate(migrations());
    // The order matters: the users table comes from the migrations, and the link needs an owner
    // that exists.
    owner_ = user("owner@example.com");
    link_ = store_->write([&](soci::session& sql) { return affiliates::createLink(sql, owner_, settings_); });
  }
  void TearDown() override {
    // The store goes first so that the database file is closed before its folder is deleted.
    store_.reset();
    std::filesystem::remove_all(dir_);
  }

  std::int64_t user(const std::string& email) {
    return store_->write([&](soci::session& sql) {
      return insertRecord(sql, "users", Columns().set("email", email).set("first_name", std::string("Lebo")));
    });
  }
  // Counts only referrals credited to owner_, which is enough here because only the owner has a
  // link.
  std::int64_t conversions() {
    return store_->read([&](soci::session& sql) {
      return selectNumber(sql, "SELECT COUNT(*) FROM affiliate_referrals WHERE referrer_user_id = :u", {owner_});
    });
  }
  void convert(std::int64_t userId, const std::string& code) {
    store_->write([&](soci::session& sql) { affiliates::recordConversion(sql, userId, code); });
  }
  // The rate is passed in hundredths of a percent, so 2000 means 20 %.
  affiliates::ChargeResult charge(const std::string& email, std::int64_t cents) {
    return store_->write(
        [&](soci::session& sql) { return affiliates::recordCharge(sql, email, cents, "March", 2000); });
  }

  std::filesystem::path dir_;
  std::unique_ptr<Store> store_;
  affiliates::Settings settings_{2000, "https://vessra.example/signup?aff=", ""};
  std::int64_t owner_ = 0;
  affiliates::Link link_;
};

TEST_F(Affiliates, OnlyAnotherAccountsFirstReferralWithAKnownCodeConverts) {
  convert(owner_, link_.code);  // the link's own owner
  convert(user("stranger@example.com"), "no-such-code");
  convert(user("empty@example.com"), "");
  EXPECT_EQ(conversions(), 0);

  auto referred = user("referred@example.com");
  convert(referred, link_.code);
  convert(referred, link_.code);  // counted once per account
  EXPECT_EQ(conversions(), 1);
}

TEST_F(Affiliates, ChargesCreditCommissionOnlyForReferredAccounts) {
  // This account exists but was never referred, so its charge goes through without a commission.
  // An address with no account at all throws, as checked further down.
  user("direct@example.com");
  EXPECT_FALSE(charge("direct@example.com", 19900).commissionCents);
  convert(user("referred@example.com"), link_.code);
  auto credited = charge("referred@example.com", 19999);
  ASSERT_TRUE(credited.commissionCents);
  // 19999 × 2000 / 10000 is 3999.8, and the fraction of a cent is dropped.
  EXPECT_EQ(*credited.commissionCents, 3999);  // 20 % of 199.99, rounded down
  EXPECT_EQ(credited.referrerEmail, "owner@example.com");
  EXPECT_EQ(store_->read([&](soci::session& sql) { return affiliates::balanceCents(sql, owner_); }), 3999);

  EXPECT_THROW(charge("nobody@example.com", 100), ApiError);
  EXPECT_THROW(charge("referred@example.com", 0), ApiError);
}

TEST_F(Affiliates, APayoutIsSettledOnceAndARejectedOneReturnsToTheBalance) {
  convert(user("referred@example.com"), link_.code);
  charge("referred@example.com", 10000);  // 2000 earned
  auto request = [&](std::int64_t cents) {
    return store_->write([&](soci::session& sql) {
      return affiliates::requestPayout(sql, owner_, {cents, "eft", ""});
    });
  };
  auto settle = [&](std::int64_t id, const std::string& status) {
    return store_->write([&](soci::session& sql) { return affiliates::settlePayout(sql, id, status); });
  };
  auto balance = [&] {
    return store_->read([&](soci::session& sql) { return affiliates::balanceCents(sql, owner_); });
  };

  auto first = request(1500);
  // An open request already counts against the balance: 2000 − 1500 leaves 500, although nothing
  // has been paid yet.
  EXPECT_EQ(balance(), 500);
  EXPECT_THROW(request(100), ApiError);  // one open request at a time
  EXPECT_EQ(settle(first.id, "rejected").status, "rejected");
  EXPECT_EQ(balance(), 2000);
  // A settled request is final. Paying it now would hand out the 1500 that the rejection has just
  // returned to the balance.
  EXPECT_THROW(settle(first.id, "paid"), ApiError);

  // This also shows that a rejected request no longer blocks a new one, and that the whole balance
  // may be asked for.
  auto second = request(2000);
  auto paid = settle(second.id, "paid");
  EXPECT_EQ(paid.status, "paid");
  EXPECT_TRUE(paid.processedAt);
  EXPECT_EQ(balance(), 0);
  // No request is open any more, so it is the empty balance that refuses even one cent.
  EXPECT_THROW(request(1), ApiError);
}

// A base that ends in aff= gets the code appended, and a {code} placeholder is replaced where it
// stands. Otherwise an aff parameter is added, with ? when the base has no query yet and & when it
// has one.
TEST(AffiliateShareUrl, FollowsTheShapeOfTheBase) {
  struct Case {
    const char* base;
    const char* expected;
  } cases[] = {
      {"https://v.example/signup?aff=", "https://v.example/signup?aff=ab1"},
      {"https://v.example/r/{code}/join", "https://v.example/r/ab1/join"},
      {"https://v.example/signup", "https://v.example/signup?aff=ab1"},
      {"https://v.example/signup?lang=en", "https://v.example/signup?lang=en&aff=ab1"},
  };
  for (const auto& c : cases) EXPECT_EQ(affiliates::shareUrl(c.base, "ab1"), c.expected) << c.base;
}

}  // namespace
}  // namespace vessra
