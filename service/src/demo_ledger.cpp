/*
 * Builds a chart of accounts for a portfolio and posts sample journal transactions to it. The
 * accounts are created first, and a map from account code to new id lets the entries name their
 * accounts by code. Each entry then becomes a transaction with one debit and one credit line of
 * the same amount, dated back from the given day.
 */
#include "demo_ledger.hpp"

#include <map>

#include "core/calendar.hpp"
#include "domain/invoices.hpp"
#include "domain/ledger_accounts.hpp"
#include "domain/ledger_transactions.hpp"

namespace vessra {

void seedLedgerDemo(soci::session& sql, std::int64_t ownerId, std::int64_t portfolioId, const std::string& today) {
  struct Chart {
    const char *code, *name, *type;
  };
  static const Chart chart[] = {{"1000", "Bank Account", "asset"},
                                {"1100", "Accounts Receivable", "asset"},
                                {"1200", "Office Equipment", "asset"},
                                {"2000", "Accounts Payable", "liability"},
                                {"2100", "VAT Payable", "liability"},
                                {"2200", "PAYE and UIF Payable", "liability"},
                                {"3000", "Owner's Capital", "equity"},
                                {"3100", "Retained Earnings", "equity"},
                                {"4000", "Sales", "revenue"},
                                {"4100", "Consulting Fees", "revenue"},
                                {"5000", "Cost of Sales", "cost_of_sales"},
                                {"6000", "Salaries and Wages", "expense"},
                                {"6100", "Rent", "expense"},
                                {"6200", "Bank Charges", "expense"},
                                {"6300", "Telephone and Internet", "expense"}};
  // Filled completely before the entries are posted. Reading a missing code with [] would insert
  // an id of 0 instead of failing, so each code used in `entries` has to appear in `chart`.
  std::map<std::string, std::int64_t> id;
  for (const auto& a : chart) {
    ledger::AccountFields f;
    f.code = a.code;
    f.name = a.name;
    f.type = a.type;
    id[a.code] = ledger::createAccount(sql, portfolioId, f).id;
  }

  // Each entry: debit account, credit account, amount in cents.
  struct Entry {
    int daysAgo;
    const char *description, *reference, *debit, *credit;
    std::int64_t cents;
  };
  // The last digit group is the cents: 150'000'00 is 150 000.00. The entries tell one story, so
  // change them together: the sale on account of 18 750.00 is later paid, which brings 1100 back
  // to zero, and the laptops are paid off, which leaves only the 6 300.00 of stock owing on 2000.
  // The bank account ends at 87 566.00.
  static const Entry entries[] = {{88, "Owner's capital contribution", "CAP-001", "1000", "3000", 150'000'00},
                                  {85, "Laptops for the office", "SUP-4411", "1200", "2000", 38'500'00},
                                  {80, "Office rent", "RENT-01", "6100", "1000", 12'000'00},
                                  {72, "Consulting fees received", "INV-1001", "1000", "4100", 24'000'00},
                                  {65, "Sales on account", "INV-1002", "1100", "4000", 18'750'00},
                                  {58, "Salaries", "PAY-01", "6000", "1000", 41'000'00},
                                  {50, "Office rent", "RENT-02", "6100", "1000", 12'000'00},
                                  {44, "Stock for resale", "SUP-4520", "5000", "2000", 6'300'00},
                                  {37, "Payment from debtor", "INV-1002", "1000", "1100", 18'750'00},
                                  {28, "Supplier paid", "SUP-4411", "2000", "1000", 38'500'00},
                                  {16, "Telephone and internet", "TEL-0316", "6300", "1000", 1'499'00},
                                  {6, "Monthly bank fees", "BANK-03", "6200", "1000", 185'00}};
  for (const auto& e : entries) {
    ledger::TransactionInput t;
    // Entries run from the oldest to the newest, so transactions are also created in date order.
    t.date = calendar::daysBefore(today, e.daysAgo);
    t.description = e.description;
    t.reference = e.reference;
    // Both lines take e.cents, once as debit and once as credit, so an entry cannot be out of
    // balance.
    t.lines = std::vector<ledger::LineInput>{{id[e.debit], e.description, e.cents, 0, ""},
                                             {id[e.credit], e.description, 0, e.cents, ""}};
    ledger::createTransaction(sql, portfolioId, ownerId, t);
  }
}

}  // namespace vessra
