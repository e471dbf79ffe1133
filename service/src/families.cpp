/*
 * Holds the one table that wires each feature into the service, and derives two flat lists from
 * it: the schema steps and the portfolio figures. Both are collected by walking the table from top
 * to bottom, so an entry's position decides when its steps come in the schema. The table and the
 * step list are built on first use and then shared by reference, while the list of figures is
 * built anew for each caller. Nothing here registers a route or runs a step; the functions are
 * only stored for others to call.
 */
#include "families.hpp"

#include "domain/clients.hpp"
#include "domain/contracts.hpp"
#include "domain/invoices.hpp"
#include "domain/payslip_lines.hpp"
#include "domain/vat_codes.hpp"
#include "ops/backup.hpp"
#include "routes/hr_routes.hpp"
#include "routes/payroll_runs.hpp"
#include "routes/projects.hpp"
#include "routes/routes.hpp"

namespace vessra {

// The initialisation of a local static is thread-safe and happens once, so the schema functions
// called inside the braces run only on the first call. Nothing in this initialiser may call
// migrations(), which itself waits for this list: entering a static's initialisation again from
// within is undefined behaviour.
const std::vector<Family>& families() {
  // Each entry gives name, routes, schema steps and figures in that order, with {} for a part it
  // lacks. Tables and routes need not share an entry: "sales schema" creates tables for the three
  // entries after it, and "search" has routes alone. An entry may hold several steps, which keep
  // their written order, as 0026 and 0026b do. Some steps name a function after their schema, such
  // as vat_codes::seedAll. Put a new entry with steps at the end, because anywhere else its steps
  // would land before ones that existing databases have already applied.
  static const std::vector<Family> list = {
      {"core",
       {registerHealthRoutes, registerAuthRoutes, registerHandshakeRoutes, registerProfileRoutes,
        registerPortfolioRoutes, registerPublicFileRoutes},
       {{"0001_core", coreSchema()}},
       {}},
      // Clients, tax rates and the catalogue shipped their tables in one step.
      {"sales schema", {}, {{"0002_sales", salesSchema()}}, {}},
      {"clients", {registerClientRoutes}, {}, clients::addStats},
      {"tax rates", {registerTaxRateRoutes}, {}, {}},
      {"catalogue", {registerCatalogueRoutes}, {}, {}},
      // Delivery state of queued mail: attempts, next try, expiry of messages carrying a link.
      {"mail", {}, {{"0003_mail_delivery", mailDeliverySchema()}}, {}},
      {"invoicing",
       {registerInvoiceRoutes, registerPaymentRoutes, registerGatewayRoutes},
       {{"0004_invoicing", invoiceSchema()}},
       invoices::addStats},
      {"ledger", {registerLedgerAccountRoutes, registerLedgerTransactionRoutes}, {{"0005_ledger", ledgerSchema()}}, {}},
      {"payroll setup",
       {registerEmployeeRoutes, registerPayItemRoutes, registerLeaveRoutes, registerPayrollEntryRoutes},
       {{"0006_payroll_setup", payrollSetupSchema()}},
       {}},
      {"members",
       {registerMemberRoutes, registerInvitationRoutes, registerRoleRoutes, registerNotificationRoutes},
       {{"0007_members", membersSchema()}},
       {}},
      {"quotes", {registerQuoteRoutes, registerClientDetailsRoutes}, {{"0008_quotes", quoteSchema()}}, {}},
      {"reports", {registerReportRoutes}, {{"0009_reports", reportsSchema()}}, {}},
      {"payroll runs", {registerPayrollRunRoutes}, {{"0010_payroll_runs", payrollRunsSchema()}}, {}},
      {"statements", {registerStatementRoutes}, {{"0011_statements", statementsSchema()}}, {}},
      {"hr documents",
       {registerHrTemplateRoutes, registerHrContractRoutes},
       {{"0012_hr_documents", hrDocumentsSchema()}},
       {}},
      {"work", {registerProjectRoutes, registerTaskRoutes}, {{"0013_work", workSchema()}}, {}},
      {"affiliates", {registerAffiliateRoutes}, {{"0014_affiliates", affiliatesSchema()}}, {}},
      {"backups", {backup::registerBackupRoutes}, {}, {}},
      {"hr documentation", {registerHrDocumentationRoutes}, {{"0016_hr_documentation", hrDocumentationSchema()}}, {}},
      {"gateway safety", {}, {{"0017_gateway_safety", gatewaySafetySchema()}}, {}},
      // Confidential reading keys of pay and HR records; contract signing tokens kept hashed.
      {"access", {}, {{"0018_access", accessSchema(), contracts::hashStoredSigningTokens}}, {}},
      {"record versions", {}, {{"0019_record_versions", recordVersionsSchema()}}, {}},
      {"search", {registerSearchRoutes}, {}, {}},
      {"statement indexes", {}, {{"0020_statement_indexes", statementIndexesSchema(), addLineDateTriggers}}, {}},
      {"gateway apis", {}, {{"0021_gateway_apis", gatewayApisSchema()}}, {}},
      // Documents post to the ledger: posting accounts, cut-over, run payments, audit trail.
      {"postings",
       {registerPostingRoutes, registerPayrollRunPaymentRoutes},
       {{"0022_posting_settings", postingsSchema()}},
       {}},
      {"books closing", {registerBooksClosingRoutes}, {{"0023_books_closing", booksClosingSchema()}}, {}},
      // Payslip lines as rows with a tax kind; pay frequencies, working patterns, run kinds.
      {"pay lines", {}, {{"0024_pay_lines", payLinesSchema(), payslip_lines::upgradeStored}}, {}},
      {"staff records", {}, {{"0025_staff_records", staffRecordsSchema(), keepPayslipsOfRemovedEmployees}}, {}},
      {"invoice series",
       {registerInvoiceSeriesRoutes},
       {{"0026_invoice_series", invoiceSeriesSchema()}, {"0026b_payment_reversals", paymentReversalsSchema()}},
       {}},
      {"customer statements", {registerCustomerStatementRoutes}, {}, {}},
      {"recurring invoices", {registerRecurringInvoiceRoutes}, {{"0027_sales_schedules", salesSchedulesSchema()}}, {}},
      {"payment reminders",
       {registerPaymentReminderRoutes},
       {{"0027b_payment_reminders", paymentRemindersSchema()}},
       {}},
      {"share links", {registerShareLinkRoutes}, {}, {}},
      {"signing trail",
       {},
       {{"0028_signing_trail", signingTrailSchema()}, {"0028b_policy_batches", policyBatchesSchema()}},
       {}},
      {"time",
       {registerTimeRoutes, registerRecurringTaskRoutes},
       {{"0029_time_entries", timeEntriesSchema()},
        {"0029b_billing_rates", billingRatesSchema()},
        {"0029c_recurring_tasks", recurringTasksSchema()}},
       {}},
      {"account security", {registerAccountSecurityRoutes}, {{"0030_account_security", accountSecuritySchema()}}, {}},
      {"vat", {registerVatRoutes}, {{"0031_vat", vatSchema(), vat_codes::seedAll}}, {}},
      {"credit notes", {registerCreditNoteRoutes}, {{"0032_credit_notes", creditNotesSchema()}}, {}},
      // The employment tax incentive per payslip and the monthly returns with their payments.
      {"tax returns", {registerTaxReturnRoutes}, {{"0033_eti_emp201", etiEmp201Schema()}}, {}},
      // Employer registration, employees' bank accounts, tax certificates, UIF and bank files.
      {"payroll returns", {registerPayrollReturnRoutes}, {{"0034_payroll_returns", payrollReturnsSchema()}}, {}},
      {"bank accounts",
       {registerBankAccountRoutes, registerBankImportRoutes},
       {{"0035_bank_import", bankImportSchema()}},
       {}},
      // Bank rules, statement lines matched to documents, reconciliations of a bank account.
      {"bank reconciliation",
       {registerBankRuleRoutes, registerBankReconciliationRoutes},
       {{"0036_bank_reconciliation", bankReconciliationSchema()}},
       {}},
      {"account checks", {registerAccountCheckRoutes}, {{"0037_account_checks", accountChecksSchema()}}, {}},
  };
  // The reference stays valid until the process exits, so callers may keep it or pointers into it.
  return list;
}

const std::vector<Migration>& migrations() {
  // The lambda runs once, on the first call, and its result is kept. Because it calls families(),
  // that list is complete before any step is copied, whichever of the two functions is called
  // first.
  static const std::vector<Migration> list = [] {
    std::vector<Migration> out;
    // Appends each entry's steps as a block. "core" gives 0001_core, "sales schema" gives
    // 0002_sales, the next three entries give nothing, and "mail" gives 0003_mail_delivery. The
    // step names are not sorted or compared here, so the order comes from the table alone.
    for (const auto& family : families()) out.insert(out.end(), family.migrations.begin(), family.migrations.end());
    return out;
  }();
  return list;
}

std::vector<portfolios::StatsContributor> portfolioStatsContributors() {
  std::vector<portfolios::StatsContributor> out;
  // An entry whose last part is {} holds an empty contributor, which tests false and is skipped;
  // calling it would fail. As the table stands, the result is clients::addStats followed by
  // invoices::addStats.
  for (const auto& family : families())
    if (family.stats) out.push_back(family.stats);
  // Returned by value, so a caller may change or keep its copy without affecting the table.
  return out;
}

}  // namespace vessra
