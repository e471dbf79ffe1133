// Financial statements over ledgers on a real SQLite file: a small known ledger against figures
// worked out by hand, and random ledgers over several years on which the balance sheet always
// balances (assets = liabilities + equity + net income), the trial balance is even and the
// months of the profit and loss add up to the year's net income.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/api_error.hpp"
#include "domain/financial_periods.hpp"
#include "domain/ledger_accounts.hpp"
#include "domain/ledger_transactions.hpp"
#include "domain/statements.hpp"
#include "families.hpp"
#include "security/crypto.hpp"
#include "store/bound_query.hpp"
#include "store/migrations.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

using nlohmann::json;

class Statements : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { crypto::init(); }
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("vessra-statements-" + crypto::randomHex(6));
    std::filesystem::create_directories(dir_);
    store_ = std::make_unique<Store>((dir_ / "books.db").string(), 1);
    store_->migrate(migrations());
    store_->write([&](soci::session& sql) {
      user_ = insertReturning(
          sql, "INSERT INTO users (email, created_at, updated_at) VALUES ('s@example.com', 'x', 'x') RETURNING id", {});
      for (auto* p : {&mine_, &other_})
        *p = insertReturning(
            sql, "INSERT INTO portfolios (name, created_at, updated_at) VALUES ('P', 'x', 'x') RETURNING id", {});
    });
  }
  void TearDown() override {
    store_.reset();
    std::filesystem::remove_all(dir_);
  }

  std::int64_t account(std::int64_t portfolio, const std::string& code, const std::string& name,
                       const std::string& type) {
    return store_->write([&](soci::session& sql) {
      ledger::AccountFields f;
      f.code = code;
      f.name = name;
      f.type = type;
      return ledger::createAccount(sql, portfolio, f).id;
    });
  }
  // Debit `debit`, credit `credit`, `cents` on `date`.
  void post(std::int64_t portfolio, const std::string& date, std::int64_t debit, std::int64_t credit,
            std::int64_t cents) {
    store_->write([&](soci::session& sql) {
      ledger::TransactionInput in;
      in.date = date;
      in.description = "entry";
      in.status = "allocated";
      in.lines = std::vector<ledger::LineInput>{{debit, "", cents, 0, ""}, {credit, "", 0, cents, ""}};
      ledger::createTransaction(sql, portfolio, user_, in);
    });
  }
  template <class F>
  auto read(F f) {
    return store_->read([&](soci::session& sql) { return f(sql); });
  }

  std::filesystem::path dir_;
  std::unique_ptr<Store> store_;
  std::int64_t user_ = 0, mine_ = 0, other_ = 0;
};

TEST_F(Statements, KnownLedgerGivesHandComputedFigures) {
  auto bank = account(mine_, "1100", "Bank", "asset");
  auto equipment = account(mine_, "1500", "Equipment", "asset");
  auto depreciation = account(mine_, "1510", "Accumulated Depreciation", "asset");
  auto loan = account(mine_, "2100", "Loan", "liability");
  auto capital = account(mine_, "3000", "Capital", "equity");
  auto sales = account(mine_, "4000", "Sales", "revenue");
  auto stock = account(mine_, "5000", "Cost of Goods Sold", "cost_of_sales");
  auto rent = account(mine_, "6100", "Rent", "expense");
  auto depExpense = account(mine_, "6200", "Depreciation", "expense");
  // Another portfolio's postings never count.
  auto foreignBank = account(other_, "1100", "Bank", "asset");
  auto foreignSales = account(other_, "4000", "Sales", "revenue");
  post(other_, "2025-01-10", foreignBank, foreignSales, 999'999);

  post(mine_, "2024-06-01", bank, capital, 1'000'000);          // owner puts in 10 000.00
  post(mine_, "2024-07-01", bank, sales, 300'000);              // 2024 sales 3 000.00
  post(mine_, "2024-08-01", rent, bank, 100'000);               // 2024 rent 1 000.00
  post(mine_, "2025-01-05", bank, loan, 500'000);               // loan 5 000.00
  post(mine_, "2025-01-10", equipment, bank, 400'000);          // equipment 4 000.00
  post(mine_, "2025-01-20", bank, sales, 250'050);              // January sales 2 500.50
  post(mine_, "2025-01-21", stock, bank, 100'025);              // January cost 1 000.25
  post(mine_, "2025-02-15", rent, bank, 80'000);                // February rent 800.00
  post(mine_, "2025-02-28", depExpense, depreciation, 20'000);  // depreciation 200.00
  post(mine_, "2025-04-01", bank, sales, 70'000);               // after the date asked for
  // 2024 is a financial year; 2025 has none yet, so it runs from the day after 2024's end.
  store_->write([&](soci::session& sql) {
    return financial_periods::upsert(sql, mine_, {2024, "2024", "2024-01-01", "2024-12-31"});
  });

  auto tb = read([&](soci::session& sql) { return statements::trialBalance(sql, mine_, "2025-03-31"); });
  EXPECT_EQ(tb.yearStart, "2025-01-01");
  EXPECT_EQ(tb.totalDebitCents, tb.totalCreditCents);
  // Bank: 10000 + 3000 − 1000 + 5000 − 4000 + 2500.50 − 1000.25 − 800 = 13 700.25
  ASSERT_FALSE(tb.rows.empty());
  EXPECT_EQ(tb.rows[0].name, "Bank");
  EXPECT_EQ(tb.rows[0].debitCents, 1'370'025);
  // Income and expenses of 2025 only (rent 800, not 1 800); 2024's result 3000 − 1000 is one
  // credit row of earlier years' earnings.
  EXPECT_EQ(tb.totalDebitCents, 1'370'025 + 400'000 + 80'000 + 100'025 + 20'000);
  ASSERT_EQ(tb.rows.back().name, "Retained Earnings (prior years)");
  EXPECT_FALSE(tb.rows.back().accountId.has_value());
  EXPECT_EQ(tb.rows.back().creditCents, 200'000);

  auto bs = read([&](soci::session& sql) { return statements::balanceSheet(sql, mine_, "2025-03-31"); });
  EXPECT_EQ(bs.yearStart, "2025-01-01");
  // The contra account shows negative and the section adds up to its total.
  ASSERT_EQ(bs.assets.accounts.size(), 3u);
  EXPECT_EQ(bs.assets.accounts[2].cents, -20'000);
  EXPECT_EQ(bs.assets.totalCents, 1'370'025 + 400'000 - 20'000);
  EXPECT_EQ(bs.liabilities.totalCents, 500'000);
  // Capital plus 2024's result (3000 − 1000) carried as earlier years' earnings.
  EXPECT_EQ(bs.equity.totalCents, 1'000'000 + 200'000);
  EXPECT_EQ(bs.equity.accounts.back().name, "Retained Earnings (prior years)");
  // 2025 to date: 2500.50 − 1000.25 − 800 − 200 = 500.25
  EXPECT_EQ(bs.netIncomeCents, 50'025);
  EXPECT_EQ(bs.assets.totalCents, bs.liabilitiesAndEquityCents());

  auto pl = read([&](soci::session& sql) { return statements::profitLoss(sql, mine_, "2025-01-01", "2025-03-31"); });
  ASSERT_EQ(pl.months.size(), 3u);
  EXPECT_EQ(pl.months[0].month, "2025-01");
  EXPECT_EQ(pl.months[0].revenue.totalCents, 250'050);
  EXPECT_EQ(pl.months[0].costOfSales.totalCents, 100'025);
  EXPECT_EQ(pl.months[1].expenses.totalCents, 100'000);
  EXPECT_EQ(pl.months[1].expenses.accounts.size(), 2u);
  EXPECT_TRUE(pl.months[2].revenue.accounts.empty());
  EXPECT_EQ(pl.months[0].netIncomeCents() + pl.months[1].netIncomeCents() + pl.months[2].netIncomeCents(), 50'025);

  // A financial year from March moves the year start, and with it what counts as this year.
  store_->write([&](soci::session& sql) {
    financial_periods::upsert(sql, mine_, {2024, "2024", "2024-03-01", "2025-02-28"});
    return financial_periods::upsert(sql, mine_, {2025, "2025", "2025-03-01", "2026-02-28"});
  });
  auto march = read([&](soci::session& sql) { return statements::balanceSheet(sql, mine_, "2025-02-28"); });
  EXPECT_EQ(march.yearStart, "2024-03-01");
  EXPECT_EQ(march.netIncomeCents, 200'000 + 50'025);
  EXPECT_EQ(march.assets.totalCents, march.liabilitiesAndEquityCents());

  // Past the last financial year the next one runs from the day after it, never from 1 January:
  // as of 2026-03-31 the January 2026 sale belongs to FY2025 (earlier earnings), not this year.
  post(mine_, "2026-01-15", bank, sales, 1'000);
  auto after = read([&](soci::session& sql) { return statements::balanceSheet(sql, mine_, "2026-03-31"); });
  EXPECT_EQ(after.yearStart, "2026-03-01");
  EXPECT_EQ(after.netIncomeCents, 0);
  EXPECT_EQ(after.assets.totalCents, after.liabilitiesAndEquityCents());
  // Before any financial year, everything so far is this year's.
  auto first = read([&](soci::session& sql) { return statements::balanceSheet(sql, mine_, "2024-01-31"); });
  EXPECT_EQ(first.yearStart, "");
  EXPECT_EQ(first.netIncomeCents, 0);
  // The PDFs are checked over HTTP (the service process): fontconfig's process-wide caches would
  // read as leaks in this test binary.
}

TEST_F(Statements, RandomLedgersAlwaysBalance) {
  const std::vector<std::string> types = {"asset",   "asset",         "liability", "equity",
                                          "revenue", "cost_of_sales", "expense"};
  std::vector<std::int64_t> accounts;
  for (std::size_t i = 0; i < types.size(); ++i)
    accounts.push_back(account(mine_, std::to_string(1000 + i), "Account " + std::to_string(i), types[i]));
  std::mt19937 rng(20260315);
  std::uniform_int_distribution<std::size_t> pick(0, accounts.size() - 1);
  std::uniform_int_distribution<std::int64_t> cents(1, 2'000'000);
  std::uniform_int_distribution<int> month(1, 12), dayOf(1, 28), year(2023, 2025);
  // Years from March to February up to 2025-02-28; after that none is set up.
  store_->write([&](soci::session& sql) {
    financial_periods::upsert(sql, mine_, {2023, "2023", "2023-03-01", "2024-02-29"});
    return financial_periods::upsert(sql, mine_, {2024, "2024", "2024-03-01", "2025-02-28"});
  });
  for (int i = 0; i < 300; ++i) {
    auto debit = pick(rng), credit = pick(rng);
    if (debit == credit) continue;
    char date[11];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year(rng), month(rng), dayOf(rng));
    post(mine_, date, accounts[debit], accounts[credit], cents(rng));
  }
  for (const std::string asOf : {"2023-01-01", "2023-06-30", "2024-02-29", "2024-12-31", "2025-07-15", "2026-01-01"}) {
    auto bs = read([&](soci::session& sql) { return statements::balanceSheet(sql, mine_, asOf); });
    EXPECT_EQ(bs.assets.totalCents, bs.liabilitiesAndEquityCents()) << asOf;
    auto tb = read([&](soci::session& sql) { return statements::trialBalance(sql, mine_, asOf); });
    EXPECT_EQ(tb.totalDebitCents, tb.totalCreditCents) << asOf;
    // No postings before 2023: an open start is the beginning of 2023.
    const std::string from = bs.yearStart.empty() ? "2023-01-01" : bs.yearStart;
    auto pl = read([&](soci::session& sql) { return statements::profitLoss(sql, mine_, from, asOf); });
    std::int64_t net = 0;
    for (const auto& m : pl.months) net += m.netIncomeCents();
    EXPECT_EQ(net, bs.netIncomeCents) << asOf;
  }
}

TEST_F(Statements, FinancialPeriodsUpdateInPlaceAndNeverOverlap) {
  auto first = store_->write([&](soci::session& sql) {
    return financial_periods::upsert(sql, mine_, {2025, "2025", "2025-01-01", "2025-12-31"});
  });
  auto again = store_->write([&](soci::session& sql) {
    // The same year number selects the stored period. The new dates overlap the old ones from
    // March to December 2025, so the overlap check must leave out the row being updated.
    return financial_periods::upsert(sql, mine_, {2025, "FY25", "2025-03-01", "2026-02-28"});
  });
  EXPECT_EQ(again.id, first.id);
  EXPECT_EQ(again.startDate, "2025-03-01");
  EXPECT_EQ(read([&](soci::session& sql) { return financial_periods::list(sql, mine_).size(); }), 1u);

  // Returns the status of the refusal, or 0 when the period was accepted, which matches none of
  // the expected codes.
  auto refused = [&](financial_periods::PeriodInput in) {
    try {
      store_->write([&](soci::session& sql) { return financial_periods::upsert(sql, mine_, in); });
    } catch (const ApiError& e) {
      return e.status;
    }
    return 0;
  };
  // After the update 2025 runs to 28 February 2026, so a start on 1 February shares that month
  // with it.
  EXPECT_EQ(refused({2026, "2026", "2026-02-01", "2027-01-31"}), 409);  // overlaps 2025's February
  // The start is the day after 2025 ends, so there is no overlap. The end is one day past a full
  // year, and that alone causes the refusal.
  EXPECT_EQ(refused({2026, "2026", "2026-03-01", "2027-03-01"}), 422);  // longer than a year
  EXPECT_EQ(refused({2026, "2026", "2026-03-01", "2026-02-01"}), 422);  // reversed

  // The last two arguments are the year and the starting month, so this asks for twelve months
  // from January 2025, of which FY25 already covers March onwards.
  json availability = read([&](soci::session& sql) { return financial_periods::availability(sql, mine_, 2025, 1); });
  EXPECT_FALSE(availability["available"].get<bool>());
  EXPECT_EQ(availability["conflicts"].size(), 1u);
  availability = read([&](soci::session& sql) { return financial_periods::availability(sql, mine_, 2026, 12); });
  EXPECT_TRUE(availability["available"].get<bool>());
  // Twelve months from 1 December 2026 end on the last day of the November after.
  EXPECT_EQ(availability["requested"], json({{"start_date", "2026-12-01"}, {"end_date", "2027-11-30"}}));
  // The refused period running to 31 January 2027 would have been a conflict here, so the empty
  // list also shows that it was not stored.
  EXPECT_TRUE(availability["conflicts"].empty());
  EXPECT_TRUE(read([&](soci::session& sql) { return financial_periods::list(sql, other_).empty(); }));
}

}  // namespace
}  // namespace vessra
