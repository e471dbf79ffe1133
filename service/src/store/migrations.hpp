#pragma once
// Schema migrations: an ordered list of named steps, each a list of SQL statements that
// run unchanged on SQLite and PostgreSQL (after adaptSql's two substitutions).
#include <string>
#include <vector>

#include "store/store.hpp"

namespace vessra {

struct Migration {
  std::string name;                // recorded in schema_migrations; never rename a shipped step
  std::vector<std::string> steps;  // SQL statements, applied in one transaction
  // Work no SQL statement of both databases can do (hashing stored values), run after the
  // steps in the same transaction; none for most steps.
  void (*after)(soci::session&) = nullptr;
};

// "{{id}}" becomes the backend's auto-increment primary key column type.
std::string adaptSql(const std::string& sql, Backend backend);

// Per-family schema pieces, listed in families().
std::vector<std::string> coreSchema();
std::vector<std::string> salesSchema();  // clients, tax rates, catalogue
std::vector<std::string> mailDeliverySchema();
std::vector<std::string> ledgerSchema();            // accounts, transactions, lines, audit
std::vector<std::string> membersSchema();           // roles, invitations, notifications
std::vector<std::string> payrollSetupSchema();      // employees, pay items, leave, overtime, commissions
std::vector<std::string> invoiceSchema();           // invoices, payments, credits, gateways
std::vector<std::string> payrollRunsSchema();       // payroll runs, payslips, employee tax profiles
std::vector<std::string> quoteSchema();             // quotes, their lines, mails sent to clients
std::vector<std::string> affiliatesSchema();        // referral links, referrals, charges, earnings, payouts
std::vector<std::string> workSchema();              // projects, tasks, task collaborators
std::vector<std::string> hrDocumentsSchema();       // document templates, employer signatures, contracts
std::vector<std::string> statementsSchema();        // financial periods
std::vector<std::string> reportsSchema();           // indexes behind the dashboard and reports
std::vector<std::string> hrDocumentationSchema();   // policies, warnings, terminations, acknowledgement links
std::vector<std::string> gatewaySafetySchema();     // expiry of public links, open payment sessions
std::vector<std::string> gatewayApisSchema();       // checkouts made through a gateway's API
std::vector<std::string> accessSchema();            // confidential reading keys, hashed contract signing tokens
std::vector<std::string> recordVersionsSchema();    // the version column of every editable record
std::vector<std::string> accountSecuritySchema();   // two-factor keys, recovery codes, sign-in challenges, sessions
std::vector<std::string> etiEmp201Schema();         // employment tax incentive, monthly returns and their payments
std::vector<std::string> accountChecksSchema();     // e-mail links, owners' two-factor rule
std::vector<std::string> vatSchema();               // VAT settings, codes, records, filed returns
std::vector<std::string> payLinesSchema();          // payslip lines as rows, pay frequencies, run kinds, hours
std::vector<std::string> signingTrailSchema();      // signing events, final signed PDFs, the person kept on a contract
std::vector<std::string> policyBatchesSchema();     // policies issued to many employees at once
std::vector<std::string> ledgerSchema();            // accounts, transactions, lines, audit
std::vector<std::string> membersSchema();           // roles, invitations, notifications
std::vector<std::string> payrollSetupSchema();      // employees, pay items, leave, overtime, commissions
std::vector<std::string> invoiceSchema();           // invoices, payments, credits, gateways
std::vector<std::string> payrollRunsSchema();       // payroll runs, payslips, employee tax profiles
std::vector<std::string> quoteSchema();             // quotes, their lines, mails sent to clients
std::vector<std::string> affiliatesSchema();        // referral links, referrals, charges, earnings, payouts
std::vector<std::string> workSchema();              // projects, tasks, task collaborators
std::vector<std::string> hrDocumentsSchema();       // document templates, employer signatures, contracts
std::vector<std::string> statementsSchema();        // financial periods
std::vector<std::string> reportsSchema();           // indexes behind the dashboard and reports
std::vector<std::string> hrDocumentationSchema();   // policies, warnings, terminations, acknowledgement links
std::vector<std::string> gatewaySafetySchema();     // expiry of public links, open payment sessions
std::vector<std::string> gatewayApisSchema();       // checkouts made through a gateway's API
std::vector<std::string> accessSchema();            // confidential reading keys, hashed contract signing tokens
std::vector<std::string> recordVersionsSchema();    // the version column of every editable record
std::vector<std::string> invoiceSeriesSchema();     // numbering of invoices and quotes per business
std::vector<std::string> paymentReversalsSchema();  // reversals of recorded payments
std::vector<std::string> booksClosingSchema();      // the books' lock date, reversal links
std::vector<std::string> timeEntriesSchema();       // time entries, running timers, locked weeks
std::vector<std::string> billingRatesSchema();      // hourly rates of projects, tasks and clients
std::vector<std::string> recurringTasksSchema();    // tasks made once per period
std::vector<std::string> salesSchedulesSchema();    // recurring invoices and the dates they made
std::vector<std::string> paymentRemindersSchema();  // reminder steps, opt-outs, reminders sent
// Employer registration details, employees' addresses and bank accounts, tax certificates, UIF files.
std::vector<std::string> payrollReturnsSchema();

// Ledger lines dated and indexed for the statements; the triggers keeping their dates in step.
std::vector<std::string> statementIndexesSchema();
void addLineDateTriggers(soci::session& sql);

// Employees' identity documents, archive mark and termination record; leave accrual rules.
std::vector<std::string> staffRecordsSchema();
// Payslips' key to their employee no longer cascades: an employee with payslips stays.
void keepPayslipsOfRemovedEmployees(soci::session& sql);
// Posting settings, payroll run payments, catch-up log and the audit trail of financial records.
std::vector<std::string> postingsSchema();
// Credit notes and their lines, the invoice's credited amount, the client's VAT vendor mark.
std::vector<std::string> creditNotesSchema();
// Bank accounts, their statement lines, staged statement imports.
std::vector<std::string> bankImportSchema();
// Bank rules, matches of statement lines to documents, bank reconciliations.
std::vector<std::string> bankReconciliationSchema();

}  // namespace vessra
