/*
 * Seeds one demo user, a business and sample data for it, unless a user with the demo e-mail is
 * already there. The work runs inside a single store write, whose session is shared by the seeders
 * along with the ids of the new user and portfolio. Their order matters: quotes and projects look
 * up a client that invoicing creates, and the employment contract needs an employee from payroll.
 * The result of the write then decides whether the console reports a new account.
 */
#include "demo.hpp"

#include <iostream>

#include "app.hpp"
#include "core/calendar.hpp"
#include "demo_hr.hpp"
#include "demo_invoicing.hpp"
#include "demo_ledger.hpp"
#include "demo_payroll.hpp"
#include "demo_projects.hpp"
#include "demo_quotes.hpp"
#include "domain/invoices.hpp"
#include "domain/portfolios.hpp"
#include "security/crypto.hpp"
#include "store/rows.hpp"

namespace vessra {

void seedDemo(App& app) {
  const std::string email = "demo@vessra.local";
  // An empty setting means a generated password. Its fixed parts, "Demo-" and "7a", already supply
  // a capital, small letters, a symbol and a digit, whatever the random token holds.
  bool generated = app.config.demoPassword.empty();
  // Generated passwords satisfy the password rule: letters of both cases, digits, a symbol.
  std::string password = generated ? "Demo-" + crypto::randomToken(9) + "7a" : app.config.demoPassword;
  std::string hash = crypto::hashPassword(password, app.config.fastHash);
  bool created = app.store->write([&](soci::session& sql) {
    int count = 0;
    sql << "SELECT COUNT(*) FROM users WHERE email = :e", soci::use(email), soci::into(count);
    // This false becomes `created`, so a later start adds no second account and prints nothing.
    if (count > 0) return false;
    std::string now = nowIso();
    auto userId = insertReturningId(sql, "users",
                                    {{"email", email},
                                     {"password_hash", hash},
                                     {"first_name", "Demo"},
                                     {"last_name", "User"},
                                     {"phone", "+27210000000"},
                                     {"email_verified_at", now},
                                     {"created_at", now},
                                     {"updated_at", now}});
    auto portfolioId = portfolios::create(sql, userId,
                                          {{"name", "Demo Trading (Pty) Ltd"},
                                           {"trading_name", "Demo Trading"},
                                           {"industry", "Professional Services"},
                                           {"registration_number", "2024/000001/07"},
                                           {"email", "accounts@demo.vessra.local"},
                                           {"phone_number", "+27 21 000 0000"},
                                           {"address_street", "1 Long Street"},
                                           {"address_city", "Cape Town"},
                                           {"address_province", "Western Cape"},
                                           {"address_postal_code", "8001"},
                                           {"description", "Bank: Demo Bank, account 000000000, branch 000000"}});
    // Gets no portfolio id and finds it through the owner's membership, so it must come after the
    // portfolio is created.
    seedInvoicingDemo(app, sql, userId);
    std::string today = calendar::today();
    seedQuotesDemo(sql, portfolioId, today);
    seedLedgerDemo(sql, userId, portfolioId, today);
    seedPayrollDemo(app, sql, userId, portfolioId, today);
    // Stays behind the payroll seeder, which hires the employee the contract is written for.
    seedHrDemo(sql, portfolioId);
    seedProjectsDemo(sql, userId, portfolioId, today);
    return true;
  });
  if (created && generated)
    std::cout << "Demo account created: " << email << " / password: " << password
              << "\n(shown only this once; set VESSRA_DEMO_PASSWORD to choose it)" << std::endl;
  else if (created)
    std::cout << "Demo account created: " << email << " (password from VESSRA_DEMO_PASSWORD)" << std::endl;
}

}  // namespace vessra
