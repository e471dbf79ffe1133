// Random batches of postings against the ledger domain on a real SQLite file. Whatever mix of
// good and bad transactions arrives, every stored transaction balances to the cent, the trial
// balance is zero, each account's balance is the sum of its postings, and a refused posting
// leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "core/api_error.hpp"
#include "domain/books_closing.hpp"
#include "domain/ledger_accounts.hpp"
#include "domain/ledger_transactions.hpp"
#include "families.hpp"
#include "security/crypto.hpp"
#include "store/bound_query.hpp"
#include "store/migrations.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

using ledger::LineInput;
using ledger::TransactionInput;
using nlohmann::json;

// Drives random creates, refusals, replacements and removals through the ledger domain while
// keeping a small model beside it: a map from account id to debits less credits. Lines the ledger
// returns are added to the model or taken back out, and expectInvariants then compares the model
// with the balances the ledger reports. Two further tests fix the audit trail of one transaction
// and the effect of closed books. Each test gets its own directory, database, user and pair of
// portfolios from SetUp, so no state passes between tests.
class LedgerProperties : public ::testing::Test {
 protected:
  // Runs once before the first SetUp, which already needs the crypto library for its random
  // directory name.
  static void SetUpTestSuite() { crypto::init(); }
  void SetUp() override {
    // The random suffix keeps runs that share the temporary directory from opening each other's
    // database.
    dir_ = std::filesystem::temp_directory_path() / ("vessra-ledger-" + crypto::randomHex(6));
    std::filesystem::create_directories(dir_);
    store_ = std::make_unique<Store>((dir_ / "ledger.db").string(), 1);
    store_->migrate(migrations());
    store_->write([&](soci::session& sql) {
      user_ = insertReturning(sql,
                              "INSERT INTO users (email, created_at, updated_at) VALUES ('p@example.com', 'x', 'x') "
                              "RETURNING id",
                              {});
      for (auto* p : {&mine_, &foreign_})
        *p = insertReturning(
            sql, "INSERT INTO portfolios (name, created_at, updated_at) VALUES ('P', 'x', 'x') RETURNING id", {});
      // Codes run from 1100 to 1105. The other portfolio also gets an 1100, so the same code
      // exists in both.
      for (int i = 0; i < 6; ++i) accounts_.push_back(addAccount(sql, mine_, "1" + std::to_string(100 + i), true));
      // Kept out of accounts_, so balancedLines cannot pick it; only brokenLines puts it on a
      // line.
      inactive_ = addAccount(sql, mine_, "1900", false);
      foreignAccount_ = addAccount(sql, foreign_, "1100", true);
    });
  }
  void TearDown() override {
    // Destroy the store first, while its database file still exists; the directory goes after it.
    store_.reset();
    std::filesystem::remove_all(dir_);
  }

  std::int64_t addAccount(soci::session& sql, std::int64_t portfolio, const std::string& code, bool active) {
    ledger::AccountFields f;
    f.code = code;
    f.name = "Account " + code;
    // The caller appends to accounts_ after this returns, so the six regular accounts take types 0
    // to 5 in turn. The inactive and the foreign account are both added at size 6 and get type 0.
    f.type = ledger::accountTypes()[accounts_.size() % 6];
    f.isActive = active;
    return ledger::createAccount(sql, portfolio, f).id;
  }

  // Balanced lines over random accounts: each debit is matched by credits that sum to it.
  std::vector<LineInput> balancedLines(std::mt19937& rng) {
    // Starts at one cent, so no line is generated with a zero amount.
    std::uniform_int_distribution<std::int64_t> cents(1, 5'000'000);
    // The upper bound is inclusive, hence the minus one; accounts_ must not be empty. Picks may
    // repeat, so one account can stand on several lines and on both sides.
    std::uniform_int_distribution<std::size_t> pick(0, accounts_.size() - 1);
    std::uniform_int_distribution<int> count(1, 3);
    std::vector<LineInput> lines;
    std::int64_t debits = 0;
    for (int i = count(rng); i > 0; --i) {
      std::int64_t amount = cents(rng);
      debits += amount;
      lines.push_back({accounts_[pick(rng)], "debit", amount, 0, ""});
    }
    // Split the total over one to three credit lines, each above zero.
    int credits = static_cast<int>(std::min<std::int64_t>(count(rng), debits));
    std::int64_t left = debits;
    for (int i = credits; i > 1; --i) {
      // Keep back at least one cent for each line still to come. With 10 cents left and three
      // lines to fill, the amount is 1 to 8, leaving 2 or more for the other two.
      std::int64_t amount = std::uniform_int_distribution<std::int64_t>(1, left - (i - 1))(rng);
      lines.push_back({accounts_[pick(rng)], "credit", 0, amount, ""});
      left -= amount;
    }
    // The last credit takes whatever remains, which makes the two sides equal by construction.
    lines.push_back({accounts_[pick(rng)], "credit", 0, left, ""});
    // After shuffling, the first and last lines may be debits or credits, so the damage done in
    // brokenLines falls on either side.
    std::shuffle(lines.begin(), lines.end(), rng);
    return lines;
  }

  // One of the ways a posting goes wrong.
  std::vector<LineInput> brokenLines(std::mt19937& rng) {
    auto lines = balancedLines(rng);
    switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
      case 0:  // one cent out
        (lines.front().debitCents > 0 ? lines.front().debitCents : lines.front().creditCents) += 1;
        // Adding to the side already in use keeps the line well formed; the transaction's totals
        // alone are wrong.
        break;
      case 1: lines.back().accountId = foreignAccount_; break;
      case 2: lines.front().accountId = inactive_; break;
      // One line that carries a debit and a credit at once.
      case 3: lines.front().debitCents = lines.front().creditCents = 5; break;
      // A single line cannot balance, since its amount is at least one cent.
      case 4: lines.resize(1); break;
      default: lines.back().accountId = 999'999; break;
    }
    return lines;
  }

  // Row counts and the debit total over the whole database, taken before and after a refused
  // posting. The total catches an amount changed in place, which the counts would miss. A line
  // moved to another account leaves all three equal and shows up in the balances instead.
  struct Snapshot {
    std::int64_t lines = 0, transactions = 0, debits = 0;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() {
    return store_->read([&](soci::session& sql) {
      return Snapshot{selectNumber(sql, "SELECT COUNT(*) FROM ledger_lines", {}),
                      selectNumber(sql, "SELECT COUNT(*) FROM ledger_transactions", {}),
                      selectNumber(sql, "SELECT CAST(COALESCE(SUM(debit_cents), 0) AS BIGINT) FROM ledger_lines", {})};
    });
  }

  // Takes the expected balance of each account in cents; an account absent from the map has had no
  // postings and must stand at zero.
  void expectInvariants(const std::map<std::int64_t, std::int64_t>& expected) {
    store_->read([&](soci::session& sql) {
      // Groups the stored lines by transaction and counts the groups whose sides differ, so the
      // answer must be zero.
      EXPECT_EQ(selectNumber(sql,
                             "SELECT COUNT(*) FROM (SELECT transaction_id FROM ledger_lines GROUP BY transaction_id "
                             "HAVING SUM(debit_cents) <> SUM(credit_cents)) x",
                             {}),
                0);
      json balances = ledger::balancesByType(sql, mine_);
      EXPECT_EQ(balances["trial_balance"]["difference"], "0.00");
      EXPECT_TRUE(balances["trial_balance"]["is_balanced"].get<bool>());
      for (const auto& account : ledger::listAccounts(sql, mine_)) {
        auto it = expected.find(account.id);
        EXPECT_EQ(account.balanceCents, it == expected.end() ? 0 : it->second) << account.code;
      }
      // The random test posts to mine_ alone, so a line here would mean that a refused posting to
      // the foreign account had left something behind.
      EXPECT_EQ(selectNumber(sql, "SELECT COUNT(*) FROM ledger_lines WHERE portfolio_id = :p", {foreign_}), 0);
    });
  }

  // A sign of 1 applies the lines and -1 takes them back: a debit of 500 cents adds 500, and
  // undoing it subtracts the same 500. The account's type plays no part.
  static void post(std::map<std::int64_t, std::int64_t>& model, const std::vector<ledger::Line>& lines, int sign) {
    for (const auto& l : lines) model[l.accountId] += sign * (l.debitCents - l.creditCents);
  }

  std::filesystem::path dir_;
  std::unique_ptr<Store> store_;
  std::int64_t user_ = 0, mine_ = 0, foreign_ = 0, inactive_ = 0, foreignAccount_ = 0;
  std::vector<std::int64_t> accounts_;
};

TEST_F(LedgerProperties, RandomBatchesKeepTheLedgerBalanced) {
  // The fixed seed repeats the same sequence on each run with the same standard library, so the
  // round number in a failure can be replayed.
  std::mt19937 rng(20261215);
  std::map<std::int64_t, std::int64_t> model;
  std::vector<std::int64_t> stored;
  for (int round = 0; round < 300; ++round) {
    // Of ten equally likely values, 0 to 4 create, 5 to 7 are refused, 8 replaces and 9 removes.
    int action = std::uniform_int_distribution<int>(0, 9)(rng);
    TransactionInput in;
    // The remainder keeps the day between 1 and 9, one digit after the written zero.
    in.date = "2026-03-0" + std::to_string(1 + round % 9);
    in.description = "Case " + std::to_string(round);
    // With nothing stored there is no target to choose, and rng() % 0 would be undefined, so the
    // round becomes a create.
    if (action < 5 || stored.empty()) {
      in.lines = balancedLines(rng);
      auto t = store_->write([&](soci::session& sql) { return ledger::createTransaction(sql, mine_, user_, in); });
      // The model follows the lines the ledger returned, not those sent in.
      post(model, t.lines, 1);
      stored.push_back(t.id);
    } else if (action < 8) {
      // A refused create or replacement changes nothing at all.
      in.lines = brokenLines(rng);
      Snapshot before = snapshot();
      std::int64_t target = stored[rng() % stored.size()];
      // Action 5 tries a create, 6 and 7 a replacement. The version is read inside the same write,
      // so a stale version cannot be the reason for the refusal.
      EXPECT_THROW(store_->write([&](soci::session& sql) {
        if (action == 5) ledger::createTransaction(sql, mine_, user_, in);
        else
          ledger::updateTransaction(sql, mine_, user_, target, ledger::requireTransaction(sql, mine_, target).version,
                                    in);
      }),
                   ApiError)
          << "round " << round;
      EXPECT_EQ(snapshot(), before) << "round " << round;
    } else {
      std::int64_t target = stored[rng() % stored.size()];
      auto old = store_->read([&](soci::session& sql) { return ledger::requireTransaction(sql, mine_, target); });
      // Both a replacement and a removal cancel the old lines, so they leave the model before the
      // two cases part.
      post(model, old.lines, -1);
      if (action == 8) {
        in.lines = balancedLines(rng);
        auto t = store_->write(
            [&](soci::session& sql) { return ledger::updateTransaction(sql, mine_, user_, target, old.version, in); });
        post(model, t.lines, 1);
      } else {
        store_->write([&](soci::session& sql) { ledger::removeTransaction(sql, mine_, user_, target); });
        // Forget the id, or a later round would pick a transaction that is gone.
        stored.erase(std::find(stored.begin(), stored.end(), target));
      }
    }
    // Checks after rounds 0, 25 and so on up to 275; the call after the loop covers the last 24
    // rounds.
    if (round % 25 == 0) expectInvariants(model);
  }
  expectInvariants(model);
}

TEST_F(LedgerProperties, AuditKeepsEveryChangeWithItsAuthor) {
  TransactionInput in;
  in.date = "2026-04-01";
  in.description = "Rent";
  // The side is left blank here; the amounts alone show which line is the debit.
  in.lines = std::vector<LineInput>{{accounts_[0], "", 150000, 0, ""}, {accounts_[1], "", 0, 150000, ""}};
  auto t = store_->write([&](soci::session& sql) { return ledger::createTransaction(sql, mine_, user_, in); });
  in.lines = std::vector<LineInput>{{accounts_[2], "", 99999, 0, ""}, {accounts_[1], "", 0, 99999, ""}};
  store_->write([&](soci::session& sql) { ledger::updateTransaction(sql, mine_, user_, t.id, t.version, in); });
  store_->write([&](soci::session& sql) { ledger::removeTransaction(sql, mine_, user_, t.id); });

  // Read after the removal: the trail must outlive the transaction it describes, in the order the
  // changes were made.
  json trail = store_->read([&](soci::session& sql) { return ledger::auditTrail(sql, mine_, t.id); })["audit"];
  // Stops the test on a wrong size, because the lines below index the entries.
  ASSERT_EQ(trail.size(), 3u);
  EXPECT_EQ(trail[0]["action"], "create");
  EXPECT_TRUE(trail[0]["before"].is_null());
  EXPECT_EQ(trail[1]["before"]["total_debits"], "1500.00");
  EXPECT_EQ(trail[1]["after"]["total_debits"], "999.99");
  EXPECT_EQ(trail[2]["action"], "delete");
  EXPECT_TRUE(trail[2]["after"].is_null());
  for (const auto& e : trail) EXPECT_EQ(e["user_id"], user_);
  // Another portfolio sees no trail of it.
  EXPECT_THROW(store_->read([&](soci::session& sql) { return ledger::auditTrail(sql, foreign_, t.id); }), ApiError);
}

// Document postings go through the same create as manual ones, so the closed books refuse them
// too, and only in the business whose books are closed.
TEST_F(LedgerProperties, ClosedBooksRefuseADocumentsPosting) {
  store_->write([&](soci::session& sql) { books_closing::closeThrough(sql, mine_, user_, "2026-02-28"); });
  TransactionInput in;
  in.date = "2026-02-28";
  in.description = "Invoice INV-0001";
  in.reference = "INV-0001";
  in.sourceType = "invoice";
  in.sourceId = "1";
  in.lines = std::vector<LineInput>{{accounts_[0], "", 115000, 0, ""}, {accounts_[1], "", 0, 115000, ""}};
  // Caught by hand rather than with EXPECT_THROW, so that the status can be checked too.
  try {
    store_->write([&](soci::session& sql) { ledger::createTransaction(sql, mine_, user_, in); });
    ADD_FAILURE() << "posted into closed books";
  } catch (const ApiError& e) {
    EXPECT_EQ(e.status, 422);
  }
  // The day after the closing date is open. The refused posting goes through with nothing but its
  // date changed.
  in.date = "2026-03-01";
  EXPECT_NO_THROW(store_->write([&](soci::session& sql) { ledger::createTransaction(sql, mine_, user_, in); }));
  // Well inside the period closed for mine_, yet accepted for the other portfolio. Both lines use
  // one account, which is allowed as long as they balance.
  in.date = "2026-02-01";
  in.lines = std::vector<LineInput>{{foreignAccount_, "", 100, 0, ""}, {foreignAccount_, "", 0, 100, ""}};
  EXPECT_NO_THROW(store_->write([&](soci::session& sql) { ledger::createTransaction(sql, foreign_, user_, in); }));
}

}  // namespace
}  // namespace vessra
