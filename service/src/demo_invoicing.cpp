/*
 * Fills the owner's portfolio with two clients and four invoices at different stages of billing. A
 * local helper turns a client, a number, two dates and some lines into an invoice, and payments
 * are then recorded against two of the results. Dates are counted from today, so the sample shows
 * the same stages whenever it is seeded.
 */
#include "demo_invoicing.hpp"

#include "app.hpp"
#include "core/calendar.hpp"
#include "domain/clients.hpp"
#include "domain/gateways.hpp"
#include "domain/invoices.hpp"
#include "domain/payments.hpp"
#include "domain/portfolios.hpp"
#include "store/bound_query.hpp"

namespace vessra {

void seedInvoicingDemo(App& app, soci::session& sql, std::int64_t ownerId) {
  // The membership row must exist before this call; if the owner belonged to several portfolios,
  // the lowest id would be taken.
  std::int64_t portfolioId =
      selectNumber(sql, "SELECT MIN(portfolio_id) FROM portfolio_members WHERE user_id = :u", {ownerId});
  portfolios::update(sql, portfolioId, {{"tax_number", "4000000001"}}, false);
  clients::ClientFields first;
  first.firstName = "Thandi";
  first.lastName = "Mokoena";
  first.company = "Mokoena Holdings";
  first.email = "thandi@example.co.za";
  first.address = "12 Main Road";
  first.city = "Durban";
  first.taxNumber = "4123456789";
  auto thandi = clients::create(sql, portfolioId, first);
  clients::ClientFields second;
  second.firstName = "Sipho";
  second.lastName = "Dube";
  second.email = "sipho@example.co.za";
  second.city = "Johannesburg";
  auto sipho = clients::create(sql, portfolioId, second);

  std::string today = calendar::today();
  // Holds what the invoices share, so callers pass only what differs. The due date must be seven
  // days after the issue date to agree with the fixed terms, as with 40 and 33 days ago.
  auto invoice = [&](std::int64_t clientId, const char* number, std::string issued, std::string due, const char* status,
                     std::vector<invoices::LineInput> lines) {
    invoices::InvoiceFields f;
    f.clientId = clientId;
    f.invoiceNumber = number;
    f.issueDate = std::move(issued);
    f.dueDate = std::move(due);
    f.status = status;
    f.taxRateBp = 1500;
    f.terms = "Net 7 days";
    f.lines = std::move(lines);
    return invoices::create(sql, portfolioId, f);
  };
  auto paid =
      invoice(thandi.id, "INV-DEMO-001", calendar::daysBefore(today, 40), calendar::daysBefore(today, 33), "sent",
              {{"Monthly bookkeeping", 1000, 2'500'0000, {}, {}, 0}, {"VAT return", 1000, 850'0000, {}, {}, 0}});
  // Paying the total returned by create settles the invoice without working out tax here; day 35
  // lies between issue and due date.
  payments::record(sql, portfolioId, paid.id, {paid.totalCents, calendar::daysBefore(today, 35), "eft", ""});
  auto part = invoice(thandi.id, "INV-DEMO-002", calendar::daysBefore(today, 10), calendar::daysBefore(today, 3),
                      "sent", {{"Payroll run (12 employees)", 12'000, 95'0000, {}, {}, 0}});
  // A deposit of 500.00, given in cents, on an invoice that fell due three days ago.
  payments::record(sql, portfolioId, part.id, {50'000, today, "cash", "Deposit"});
  invoice(sipho.id, "INV-DEMO-003", calendar::daysBefore(today, 45), calendar::daysBefore(today, 38), "sent",
          {{"Website hosting, annual", 1000, 1'800'0000, {}, {}, 0}});
  // A negative count looks forward: -7 makes the draft due in a week.
  invoice(sipho.id, "INV-DEMO-004", today, calendar::daysBefore(today, -7), "draft",
          {{"Logo design", 1000, 3'200'0000, {}, {}, 0}, {"Business cards (500)", 1000, 650'0000, {}, {}, 0}});
  if (app.config.testGateway) {
    gateways::GatewayFields g;
    g.type = "test";
    g.isActive = true;
    g.isDefault = true;
    gateways::Settings settings;
    settings.publicUrl = app.publicUrl();
    settings.testGateway = true;
    gateways::create(sql, portfolioId, g, settings);
  }
}

}  // namespace vessra
