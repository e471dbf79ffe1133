// Seeded random sequences of the documents that post: invoices issued, changed and voided,
// payments by every method, client credit added, applied and refunded, payroll runs processed
// and paid. After every step, refused or not, every entry balances, the trial balance is zero,
// assets equal liabilities plus equity plus the current profit, and each control account
// equals its documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <tuple>

#include "core/api_error.hpp"
#include "domain/clients.hpp"
#include "domain/credits.hpp"
#include "domain/invoices.hpp"
#include "domain/ledger_accounts.hpp"
#include "domain/payments.hpp"
#include "domain/posting_settings.hpp"
#include "domain/postings.hpp"
#include "families.hpp"
#include "security/crypto.hpp"
#include "store/bound_query.hpp"
#include "store/migrations.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

using nlohmann::json;

// Drives random business steps against a real database in a temporary folder and checks the ledger
// after each one. SetUp creates the user, portfolio, two clients, employee and posting settings
// that the steps rely on; step then picks one action and runs it in a single store write, and
// expectBooksAgree reads the books back. Both work on the same store and portfolio, so what
// earlier steps left behind decides what later ones can do. The generator is passed along by
// reference, so adding or moving a draw changes everything after it for a given seed.
class PostingProperties : public ::testing::TestWithParam<unsigned> {
 protected:
  static void SetUpTestSuite() { crypto::init(); }
  void SetUp() override {
    // A random folder name keeps seeds that run at the same time out of each other's database.
    dir_ = std::filesystem::temp_directory_path() / ("vessra-postings-" + crypto::randomHex(6));
    std::filesystem::create_directories(dir_);
    store_ = std::make_unique<Store>((dir_ / "books.db").string(), 1);
    store_->migrate(migrations());
    store_->write([&](soci::session& sql) {
      user_ = insertReturning(
          sql, "INSERT INTO users (email, created_at, updated_at) VALUES ('b@example.com', 'x', 'x') RETURNING id", {});
      p_ = insertReturning(
          sql, "INSERT INTO portfolios (name, created_at, updated_at) VALUES ('P', 'x', 'x') RETURNING id", {});
      for (const char* name : {"Thandi", "Sipho"}) {
        clients::ClientFields f;
        f.firstName = name;
        f.address = "1 Long Street";  // a full tax invoice (over R5 000) names the recipient's address
        clients_.push_back(clients::create(sql, p_, f).id);
      }
      employee_ =
          insertReturning(sql,
                          "INSERT INTO employees (portfolio_id, employee_id, first_name, last_name, created_at, "
                          "updated_at) VALUES (:p, 'E1', 'Zanele', 'Mokoena', 'x', 'x') RETURNING id",
                          {p_});
      // The settings must exist before they are saved and before the bank account is looked up,
      // where at() throws if bank_eft is missing.
      posting_settings::createMissing(sql, p_);
      // This date lies before the earliest one a step can draw, 2026-01-10.
      posting_settings::save(sql, p_, std::nullopt, {std::string("2026-01-01"), {}});
      bank_ = posting_settings::read(sql, p_).accounts.at("bank_eft");
    });
  }
  void TearDown() override {
    // Closes the database before its folder is deleted.
    store_.reset();
    std::filesystem::remove_all(dir_);
  }

  // The query must select one numeric column and take the portfolio as its only parameter. The
  // single slot is overwritten for each row, so the callback copies its value out at once.
  std::vector<std::int64_t> ids(soci::session& sql, const std::string& query) {
    std::vector<std::int64_t> out;
    std::vector<SqlSlot> into(1);
    into[0].kind = SqlSlot::Kind::Number;
    selectInto(sql, query, {p_}, into, [&] { out.push_back(into[0].number); });
    return out;
  }

  // Gives one to three lines, numbered downwards. Values in a braced list are evaluated left to
  // right, so the quantity is drawn before the price and a seed keeps its amounts.
  std::vector<invoices::LineInput> randomLines(std::mt19937& rng) {
    std::vector<invoices::LineInput> lines;
    for (int i = std::uniform_int_distribution<int>(1, 3)(rng); i > 0; --i)
      lines.push_back({"Line " + std::to_string(i), std::uniform_int_distribution<std::int64_t>(1, 5000)(rng),
                       std::uniform_int_distribution<std::int64_t>(1'000'000, 40'000'000)(rng), std::nullopt,
                       std::nullopt, 0});
    return lines;
  }

  // One random step. Only credit may be refused (beyond the balance); any other refusal is a
  // posting that could not be made, and a fault.
  void step(std::mt19937& rng, int n) {
    // The list must not be empty: size() - 1 would wrap round to a huge index. Callers check this
    // or, for open invoices, rely on the first branch below.
    auto pickOf = [&](const std::vector<std::int64_t>& v) {
      return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)];
    };
    // Days run from 10 to 19 and months from 1 to 6, so the text is a real date without any
    // padding.
    const std::string date = "2026-0" + std::to_string(std::uniform_int_distribution<int>(1, 6)(rng)) + "-1" +
                             std::to_string(std::uniform_int_distribution<int>(0, 9)(rng));
    int kind = std::uniform_int_distribution<int>(0, 9)(rng);
    try {
      store_->write([&](soci::session& sql) {
        // Drafts count as open here, so they can be paid or have credit applied too.
        auto open = ids(sql, "SELECT id FROM invoices WHERE portfolio_id = :p AND status NOT IN ('paid', 'void')");
        auto unpaid = ids(sql,
                          "SELECT id FROM invoices WHERE portfolio_id = :p AND status NOT IN ('paid', 'void') AND "
                          "paid_cents = 0");
        // With no open invoice, any kind of step creates one. The first step therefore always
        // does, and every later branch can pick from the open list.
        if (kind <= 1 || open.empty()) {
          invoices::InvoiceFields f;
          f.clientId = pickOf(clients_);
          // The step number makes the invoice number unique within a run.
          f.invoiceNumber = "INV-" + std::to_string(n);
          f.status = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? "draft" : "sent";
          f.issueDate = date;
          f.taxRateBp = std::uniform_int_distribution<int>(0, 1)(rng) * 1500;
          f.discountCents = std::uniform_int_distribution<std::int64_t>(0, 3)(rng) * 1111;
          f.lines = randomLines(rng);
          invoices::create(sql, p_, f, user_);
        } else if (kind == 2 && !unpaid.empty()) {
          // Read in the same write as the update, so the version passed on is the current one.
          auto v = invoices::require(sql, p_, pickOf(unpaid));
          invoices::InvoiceFields f;
          f.lines = randomLines(rng);
          f.discountCents = std::uniform_int_distribution<std::int64_t>(0, 3)(rng) * 777;
          invoices::update(sql, p_, v.id, v.version, f, user_);
        } else if (kind == 3 && !unpaid.empty()) {
          auto v = invoices::require(sql, p_, pickOf(unpaid));
          // A draft is sent first; only an invoice already past draft is removed.
          if (v.status == "draft") invoices::setStatus(sql, p_, v.id, "sent", user_);
          else invoices::remove(sql, p_, v.id, user_);
        } else if (kind <= 5) {
          // Kinds 4 and 5 land here, and so do 2 and 3 when every open invoice already has a
          // payment.
          auto v = invoices::require(sql, p_, pickOf(open));
          payments::PaymentInput in;
          // The payment never exceeds the balance. The inner max keeps the range valid if the
          // balance is below 1, since a distribution whose upper bound is under its lower one is
          // undefined.
          in.amountCents =
              std::uniform_int_distribution<std::int64_t>(1, std::max<std::int64_t>(1, v.balanceCents()))(rng);
          in.paymentDate = date;
          // The method follows the step number, not the generator: step 4 pays by eft, step 5 by
          // cash.
          in.method = std::vector<std::string>{"eft", "cash", "credit_card", "gateway"}[n % 4];
          in.userId = user_;
          // Random dates may fall before the invoice's: what is checked here is the books.
          in.confirmedBeforeInvoiceDate = true;
          payments::record(sql, p_, v.id, in);
        } else if (kind == 6) {
          // About a quarter of the draws are negative and take credit away, which is refused when
          // the client has too little. Zero also goes in as a removal.
          std::int64_t amount = std::uniform_int_distribution<std::int64_t>(-20'000, 60'000)(rng);
          credits::change(sql, p_, pickOf(clients_), amount, amount > 0 ? "add" : "remove", "", std::nullopt, user_);
        } else if (kind == 7) {
          auto v = invoices::require(sql, p_, pickOf(open));
          payments::PaymentInput in;
          // Drawn without looking at the client's credit or the invoice's balance, so a refusal is
          // an expected outcome.
          in.amountCents = std::uniform_int_distribution<std::int64_t>(1, 30'000)(rng);
          in.userId = user_;
          in.confirmedBeforeInvoiceDate = true;
          payments::applyCredit(sql, p_, v.id, in);
        } else if (kind == 8) {
          processRun(sql, rng, n, date);
        } else {
          // Leaves out runs that already have a payment row, so none is paid twice. If none is
          // left the step does nothing, and the books are checked all the same.
          auto runs = ids(sql,
                          "SELECT r.id FROM payroll_runs r WHERE r.portfolio_id = :p AND r.status = 'processed' AND "
                          "NOT EXISTS (SELECT 1 FROM payroll_run_payments x WHERE x.payroll_run_id = r.id)");
          if (!runs.empty()) postings::recordRunPayment(sql, p_, user_, pickOf(runs), date, bank_);
        }
        return 0;
      });
    } catch (const ApiError& e) {
      // The failure is not fatal here, so the books are still checked for this step before the
      // test loop stops.
      if (kind != 6 && kind != 7) ADD_FAILURE() << "step " << n << " (" << kind << ") refused: " << e.what();
    }
  }

  // A processed run whose payslip adds up as processing writes it.
  void processRun(soci::session& sql, std::mt19937& rng, int n, const std::string& date) {
    auto cents = [&](std::int64_t hi) { return std::uniform_int_distribution<std::int64_t>(0, hi)(rng); };
    // The limits keep net pay positive. At the lowest gross of 500000 the deductions reach at most
    // 100000 + 17712 + 150000 + 100000 + 20000 = 387712, leaving 112288.
    std::int64_t gross = 500'000 + cents(4'000'000), paye = cents(gross / 5), uif = cents(17'712),
                 medical = cents(150'000), pension = cents(100'000), other = cents(20'000);
    // The employer matches the employee's UIF, and SDL is one per cent of gross with the fraction
    // dropped.
    std::int64_t deductions = paye + uif + medical + pension + other, uifEr = uif, sdl = gross / 100,
                 fund = cents(80'000);
    std::int64_t run = insertReturning(sql,
                                       "INSERT INTO payroll_runs (portfolio_id, run_number, pay_period_start, "
                                       "pay_period_end, payment_date, status, created_at, updated_at) VALUES (:p, :n, "
                                       ":s, :e, :d, 'processed', 'x', 'x') RETURNING id",
                                       {p_, "PR-" + std::to_string(n), date, date, date});
    // Values are matched to the placeholders by position, so a new column needs its value at the
    // same place in the list. Gross appears twice because basic pay is the whole of it.
    std::int64_t slip = insertReturning(
        sql,
        "INSERT INTO payslips (portfolio_id, payroll_run_id, employee_id, payslip_number, employee_number, "
        "first_name, last_name, basic_cents, allowances_cents, overtime_cents, overtime_hours_hundredths, "
        "commissions_cents, gross_cents, paye_cents, uif_cents, medical_aid_cents, pension_cents, "
        "other_deductions_cents, total_deductions_cents, net_cents, uif_employer_cents, sdl_cents, "
        "employer_total_cents, medical_credit_cents, tax_year, lines, created_at, updated_at) VALUES (:p, :r, :e, "
        "'X', 'E1', 'Zanele', 'Mokoena', :g, 0, 0, 0, 0, :g2, :paye, :uif, :med, :pen, :oth, :ded, :net, :uer, "
        ":sdl, :emp, 0, '2026/27', '[]', 'x', 'x') RETURNING id",
        {p_, run, employee_, gross, gross, paye, uif, medical, pension, other, deductions, gross - deductions, uifEr,
         sdl, uifEr + sdl + fund});
    // Its lines as rows by kind, as processing stores them.
    int position = 0;
    // The earning less the deductions equals the net pay stored above, and the employer rows add
    // up to employer_total_cents. pension_fund occurs twice, so a row is told apart by type and
    // kind together.
    for (const auto& [type, kind, amount] :
         std::vector<std::tuple<std::string, std::string, std::int64_t>>{{"earning", "basic", gross},
                                                                         {"deduction", "paye", paye},
                                                                         {"deduction", "uif", uif},
                                                                         {"deduction", "medical_aid", medical},
                                                                         {"deduction", "pension_fund", pension},
                                                                         {"deduction", "other", other},
                                                                         {"employer", "uif_employer", uifEr},
                                                                         {"employer", "sdl", sdl},
                                                                         {"employer", "pension_fund", fund}})
      execute(sql,
              "INSERT INTO payslip_lines (portfolio_id, payslip_id, position, type, kind, label, amount_cents, "
              "created_at, updated_at) VALUES (:p, :s, :n, :t, :k, :l, :a, 'x', 'x')",
              {p_, slip, std::int64_t{++position}, type, kind, kind, amount});
    // Gets only the run's id, so the payslip and its lines must already be stored.
    postings::payrollRunProcessed(sql, p_, user_, run);
  }

  void expectBooksAgree(const std::string& when) {
    store_->read([&](soci::session& sql) {
      EXPECT_TRUE(ids(sql,
                      "SELECT transaction_id FROM ledger_lines WHERE portfolio_id = :p GROUP BY transaction_id "
                      "HAVING SUM(debit_cents) <> SUM(credit_cents)")
                      .empty())
          << when << ": an entry does not balance";
      std::map<std::string, std::int64_t> byType;
      // Balances are signed, debits positive and credits negative, so a sound ledger adds up to
      // zero.
      for (const auto& a : ledger::listAccounts(sql, p_)) byType[a.type] += a.balanceCents;
      std::int64_t total = 0;
      for (const auto& [type, cents] : byType) total += cents;
      EXPECT_EQ(total, 0) << when << ": the trial balance is off";
      // Revenue is a credit and so negative: revenue of -10000 with expenses of 4000 gives a
      // profit of 6000.
      const std::int64_t profit = -(byType["revenue"] + byType["cost_of_sales"] + byType["expense"]);
      // For these six types this follows from the zero total above. An account of some other type
      // would still pass that check but fail here.
      EXPECT_EQ(byType["asset"], -byType["liability"] - byType["equity"] + profit) << when;
      const json checks = postings::controlChecks(sql, p_)["checks"];
      for (const auto& check : checks) EXPECT_TRUE(check["balanced"].get<bool>()) << when << ": " << check.dump();
      return 0;
    });
  }

  std::filesystem::path dir_;
  std::unique_ptr<Store> store_;
  std::int64_t user_ = 0, p_ = 0, employee_ = 0, bank_ = 0;
  std::vector<std::int64_t> clients_;
};

TEST_P(PostingProperties, BooksAgreeWithTheirDocumentsAfterEveryStep) {
  // The seed fixes the generator's output, but the standard leaves the distributions' method open,
  // so another standard library may play a different sequence.
  std::mt19937 rng(GetParam());
  for (int n = 1; n <= 120; ++n) {
    step(rng, n);
    expectBooksAgree("seed " + std::to_string(GetParam()) + ", step " + std::to_string(n));
    // Stops at the first bad step, so the message names the step that broke the books and not the
    // ones that inherited the damage.
    if (HasFailure()) return;
  }
  store_->read([&](soci::session& sql) {
    // Guards against a run in which most steps do nothing and the checks pass on nearly empty
    // books.
    EXPECT_GT(ids(sql, "SELECT id FROM ledger_transactions WHERE portfolio_id = :p").size(), 40u)
        << "the sequence posted enough to mean something";
    return 0;
  });
}

// Each seed is a test of its own with a fresh database.
INSTANTIATE_TEST_SUITE_P(Seeds, PostingProperties, ::testing::Values(1u, 7u, 2026u));

}  // namespace
}  // namespace vessra
