#pragma once
// One file per resource family, each with one register function. A new family declares its
// function here and lists it in its entry of families() (families.cpp).
#include "http/route_table.hpp"

namespace vessra {

void registerHealthRoutes(RouteTable& routes);
void registerAuthRoutes(RouteTable& routes);       // register, login, logout, refresh, password reset, Google
void registerHandshakeRoutes(RouteTable& routes);  // desktop handshake
void registerProfileRoutes(RouteTable& routes);
void registerPortfolioRoutes(RouteTable& routes);
void registerPublicFileRoutes(RouteTable& routes);
void registerClientRoutes(RouteTable& routes);
void registerTaxRateRoutes(RouteTable& routes);
void registerCatalogueRoutes(RouteTable& routes);
void registerLedgerAccountRoutes(RouteTable& routes);      // chart of accounts, balances
void registerLedgerTransactionRoutes(RouteTable& routes);  // transactions, journal lines, audit
void registerBankAccountRoutes(RouteTable& routes);        // bank accounts, their statement lines
void registerBankImportRoutes(RouteTable& routes);         // staged statement imports
void registerPostingRoutes(RouteTable& routes);            // posting settings, catch-up, control checks, audit trail
void registerMemberRoutes(RouteTable& routes);
void registerInvitationRoutes(RouteTable& routes);
void registerRoleRoutes(RouteTable& routes);  // roles and permissions
void registerNotificationRoutes(RouteTable& routes);
void registerEmployeeRoutes(RouteTable& routes);
void registerPayItemRoutes(RouteTable& routes);       // deduction, allowance, contribution types and assignments
void registerLeaveRoutes(RouteTable& routes);         // leave types, accrual, balances, requests
void registerPayrollEntryRoutes(RouteTable& routes);  // overtime and commissions
void registerInvoiceRoutes(RouteTable& routes);
void registerCreditNoteRoutes(RouteTable& routes);         // credit notes against issued invoices
void registerPaymentRoutes(RouteTable& routes);            // recorded payments, credit, transactions
void registerGatewayRoutes(RouteTable& routes);            // gateways, sessions, public payment, notifications
void registerQuoteRoutes(RouteTable& routes);              // quotes, their mail, PDF, conversion, public response
void registerClientDetailsRoutes(RouteTable& routes);      // client details aggregate, mails sent to a client
void registerAffiliateRoutes(RouteTable& routes);          // links, clicks, earnings, payouts
void registerStatementRoutes(RouteTable& routes);          // statements, their PDFs and mail, financial periods
void registerReportRoutes(RouteTable& routes);             // dashboard overview, portfolio reports, tax report
void registerSearchRoutes(RouteTable& routes);             // one search across a business's records
void registerPayrollReturnRoutes(RouteTable& routes);      // employer details, certificates, UIF, bank files
void registerVatRoutes(RouteTable& routes);                // VAT settings, codes, returns
void registerAccountSecurityRoutes(RouteTable& routes);    // two-factor sign-in, password change, sessions
void registerTaxReturnRoutes(RouteTable& routes);          // monthly employer returns and their reconciliation
void registerInvoiceSeriesRoutes(RouteTable& routes);      // numbering of invoices and quotes, default terms
void registerPaymentRoutes(RouteTable& routes);            // recorded payments, credit, transactions
void registerGatewayRoutes(RouteTable& routes);            // gateways, sessions, public payment, notifications
void registerQuoteRoutes(RouteTable& routes);              // quotes, their mail, PDF, conversion, public response
void registerClientDetailsRoutes(RouteTable& routes);      // client details aggregate, mails sent to a client
void registerAffiliateRoutes(RouteTable& routes);          // links, clicks, earnings, payouts
void registerStatementRoutes(RouteTable& routes);          // statements, their PDFs and mail, financial periods
void registerReportRoutes(RouteTable& routes);             // dashboard overview, portfolio reports, tax report
void registerSearchRoutes(RouteTable& routes);             // one search across a business's records
void registerBooksClosingRoutes(RouteTable& routes);       // the books' lock date, closing a year, opening balances
void registerPaymentRoutes(RouteTable& routes);            // recorded payments, credit, transactions
void registerGatewayRoutes(RouteTable& routes);            // gateways, sessions, public payment, notifications
void registerQuoteRoutes(RouteTable& routes);              // quotes, their mail, PDF, conversion, public response
void registerClientDetailsRoutes(RouteTable& routes);      // client details aggregate, mails sent to a client
void registerAffiliateRoutes(RouteTable& routes);          // links, clicks, earnings, payouts
void registerStatementRoutes(RouteTable& routes);          // statements, their PDFs and mail, financial periods
void registerReportRoutes(RouteTable& routes);             // dashboard overview, portfolio reports, tax report
void registerSearchRoutes(RouteTable& routes);             // one search across a business's records
void registerCustomerStatementRoutes(RouteTable& routes);  // client statements, aged debtors
void registerRecurringInvoiceRoutes(RouteTable& routes);   // recurring invoices and their runs
void registerPaymentReminderRoutes(RouteTable& routes);    // reminder steps, client opt-outs, reminders sent
void registerShareLinkRoutes(RouteTable& routes);          // "Copy link" of quotes and invoices

// The routes of every family in families().
void registerAllRoutes(RouteTable& routes);

// Bank rules and their proposals; matching statement lines to documents; reconciliations.
void registerBankRuleRoutes(RouteTable& routes);
void registerBankReconciliationRoutes(RouteTable& routes);
// E-mail confirmation and change, the audit log of account events, business security.
void registerAccountCheckRoutes(RouteTable& routes);

}  // namespace vessra
