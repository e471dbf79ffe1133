// Staged statement imports on a real database: committed once, duplicates found against
// every earlier line of the account, allocation posting one balanced entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/api_error.hpp"
#include "domain/bank_accounts.hpp"
#include "domain/bank_imports.hpp"
#include "domain/bank_lines.hpp"
#include "families.hpp"
#include "security/crypto.hpp"
#include "store/bound_query.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(VESSRA_FIXTURE_DIR) + "/bank/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class BankImportStore : public ::testing::Test {
 protected:
  void SetUp() override {
    crypto::init();
    dir_ = std::filesystem::temp_directory_path() / ("vessra-bank-" + crypto::randomHex(6));
    std::filesystem::create_directories(dir_);
    store_ = std::make_unique<Store>((dir_ / "t.db").string(), 1);
    store_->migrate(migrations());
    store_->write([&](soci::session& sql) {
      const std::string at = "2026-10-01T10:00:00Z";
      execute(sql, "INSERT INTO portfolios (id, name, created_at, updated_at) VALUES (1, 'Co', :a, :b)", {at, at});
      execute(sql, "INSERT INTO users (id, email, created_at, updated_at) VALUES (1, 'a@b.co', :a, :b)", {at, at});
      execute(sql,
              "INSERT INTO ledger_accounts (id, portfolio_id, account_code, account_name, account_type, is_active, "
              "created_at, updated_at) VALUES (50, 1, '6100', 'Bank charges', 'expense', 1, :a, :b)",
              {at, at});
      bank_accounts::Fields f;
      f.name = "Cheque";
      f.kind = "current";
      f.accountNumber = "62812345678";
      bankId_ = bank_accounts::create(sql, 1, f).id;
    });
  }
  void TearDown() override {
    store_.reset();
    std::filesystem::remove_all(dir_);
  }

  bank_imports::Batch stage(const std::string& bytes, std::optional<std::int64_t> account) {
    return store_->write(
        [&](soci::session& sql) { return bank_imports::stage(sql, 1, 1, account, "s.csv", bytes, {}); });
  }
  nlohmann::json commit(const bank_imports::Batch& b) {
    return store_->write([&](soci::session& sql) { return bank_imports::commit(sql, 1, 1, b.id, b.version); });
  }
  std::int64_t number(const std::string& text) {
    return store_->read([&](soci::session& sql) { return selectNumber(sql, text, {}); });
  }

  std::filesystem::path dir_;
  std::unique_ptr<Store> store_;
  std::int64_t bankId_ = 0;
};

TEST_F(BankImportStore, CommitsOnceAndAStagedRepeatFindsEveryLineAlreadyThere) {
  // No account named: the file's account number picks it.
  auto first = stage(fixture("fnb.csv"), std::nullopt);
  EXPECT_EQ(first.bankAccountId, bankId_);
  EXPECT_EQ(first.readyCount, 7);
  // Staged in the same state, this one is committed after the first: its lines are then duplicates.
  auto second = stage(fixture("fnb.csv"), bankId_);
  auto done = commit(first);
  EXPECT_EQ(done["committed"], 7);
  EXPECT_EQ(number("SELECT SUM(amount_cents) FROM bank_statement_lines"),
            1250000 + 840000 - 2 * 24590 - 120000 - 2 * 6550);
  EXPECT_EQ(number("SELECT COUNT(*) FROM bank_statement_lines WHERE status = 'unmatched'"), 7);
  // Nothing posts until a line is allocated.
  EXPECT_EQ(number("SELECT COUNT(*) FROM ledger_transactions"), 0);

  try {
    commit(first);
    FAIL() << "a committed batch committed again";
  } catch (const ApiError& e) {
    EXPECT_EQ(e.status, 409);
  }
  EXPECT_EQ(commit(second)["skipped_duplicates"], 7);

  auto third = stage(fixture("fnb.csv"), bankId_);
  EXPECT_EQ(third.duplicateCount, 7);
  EXPECT_EQ(third.readyCount, 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM bank_statement_lines"), 7);
}

TEST_F(BankImportStore, DuplicatesAreFoundAmongTenThousandEarlierLines) {
  store_->write([&](soci::session& sql) {
    std::vector<bank_lines::NewLine> earlier;
    for (int i = 0; i < 10000; ++i) {
      const int day = i % 28 + 1, month = i / 28 % 12 + 1;
      char date[16];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2026 - i / 336, month, day);
      earlier.push_back({date, -(1000 + i), "CARD PURCHASE " + std::to_string(i), "", std::nullopt});
    }
    bank_lines::insertLines(sql, 1, bankId_, std::nullopt, earlier);
  });
  // Line 9 999 of the earlier ones, written the way the bank writes it, with other case and spaces,
  // next to a line of the same day and amount but another description.
  const int i = 9999;
  char date[16];
  std::snprintf(date, sizeof date, "%02d/%02d/%04d", i % 28 + 1, i / 28 % 12 + 1, 2026 - i / 336);
  const std::string file = std::string("Date,Description,Amount\n") + date + ",card  purchase 9999,-109.99\n" + date +
                           ",CARD PURCHASE 99999,-109.99\n15/12/2026,New line,-1.00\n";
  auto b = stage(file, bankId_);
  EXPECT_EQ(b.lineCount, 3);
  EXPECT_EQ(b.duplicateCount, 1);
  auto rows = store_->read([&](soci::session& sql) { return bank_imports::rows(sql, 1, b.id, "duplicates", {1, 50}); });
  ASSERT_EQ(rows["rows"].size(), 1u);
  EXPECT_EQ(rows["rows"][0]["row_no"], 2);
}

TEST_F(BankImportStore, EqualLinesOfOneDayStayTwoAndBalancesTellRepeatsApart) {
  const std::string twoCoffees = "Date,Description,Amount\n03/11/2026,Coffee,-30.00\n03/11/2026,Coffee,-30.00\n";
  commit(stage(twoCoffees, bankId_));
  EXPECT_EQ(number("SELECT COUNT(*) FROM bank_statement_lines"), 2);
  // A third coffee that day: two of the three are known, one is new.
  auto again = stage(twoCoffees + "03/11/2026,Coffee,-30.00\n", bankId_);
  EXPECT_EQ(again.duplicateCount, 2);
  EXPECT_EQ(again.readyCount, 1);

  // With balances, the same date, amount and text after another balance is another line.
  const std::string withBalance = "Date,Description,Amount,Balance\n04/11/2026,Fee,-5.00,95.00\n";
  commit(stage(withBalance, bankId_));
  auto other = stage("Date,Description,Amount,Balance\n04/11/2026,Fee,-5.00,90.00\n", bankId_);
  EXPECT_EQ(other.duplicateCount, 0);
}

TEST_F(BankImportStore, RowsGivenAnAccountPostABalancedEntryOnCommit) {
  auto b = stage(fixture("fnb.csv"), bankId_);
  auto rows = store_->read([&](soci::session& sql) { return bank_imports::rows(sql, 1, b.id, "", {1, 50}); });
  // The monthly fee (money out) and the first payment received (money in), both to bank charges.
  std::vector<bank_imports::RowChange> changes;
  for (const auto& r : rows["rows"])
    if (r["description"] == "MONTHLY ACCOUNT FEE" || r["description"] == "FNB OB PMT FROM NDLOVU CONSULTING")
      changes.push_back({r["id"].get<std::int64_t>(), std::nullopt, 50, false});
  ASSERT_EQ(changes.size(), 3u);
  store_->write([&](soci::session& sql) { bank_imports::changeRows(sql, 1, b.id, changes); });
  b = store_->read([&](soci::session& sql) { return bank_imports::require(sql, 1, b.id); });
  EXPECT_EQ(commit(b)["allocated"], 3);
  EXPECT_EQ(number("SELECT COUNT(*) FROM bank_statement_lines WHERE status = 'allocated' AND ledger_transaction_id "
                   "IS NOT NULL"),
            3);
  EXPECT_EQ(number("SELECT COUNT(*) FROM ledger_transactions WHERE source_type = 'bank_line'"), 3);
  // Bank charges: Dr 65.50 twice, Cr 12 500.00.
  EXPECT_EQ(number("SELECT SUM(debit_cents - credit_cents) FROM ledger_lines WHERE account_id = 50"),
            2 * 6550 - 1250000);
  EXPECT_EQ(number("SELECT SUM(debit_cents) - SUM(credit_cents) FROM ledger_lines"), 0);
  // A line allocated cannot be allocated again.
  const auto lineId = number("SELECT MIN(id) FROM bank_statement_lines WHERE status = 'allocated'");
  try {
    store_->write([&](soci::session& sql) { bank_lines::allocate(sql, 1, 1, lineId, 50, ""); });
    FAIL() << "allocated twice";
  } catch (const ApiError& e) {
    EXPECT_EQ(e.status, 409);
  }
}

}  // namespace
}  // namespace vessra
