#pragma once
// Documents post themselves to the ledger: each change that moves money writes one balanced
// entry inside the caller's transaction, naming its source (type, id, number). A posted entry
// is never edited: a change posts the reversal of what stood and the entry as it is now.
// Documents dated before the business's cut-over date never post.
#include "store/soci.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/invoices.hpp"

namespace vessra::postings {

using nlohmann::json;

// Whether a document dated `date` posts: the cut-over is confirmed and not after it.
bool posts(soci::session& sql, std::int64_t portfolioId, const std::string& date);

// One side of an entry before it becomes a ledger line: debit when positive.
struct Amount {
  std::string role;
  std::int64_t signedCents = 0;
  std::string description;
};

// The invoice's entry: Dr receivable total, Cr income per line's net after its share of the
// discount (to `incomeRole(line)`, by default the sales income role), Cr VAT output. Empty for a
// draft or a void invoice.
// On the payments basis the VAT waits in `vatOutputRole` "vat_output_not_due" until paid.
std::vector<Amount> invoiceAmounts(const invoices::Invoice& invoice,
                                   const std::function<std::string(const invoices::Item&)>& incomeRole = {},
                                   const std::string& vatOutputRole = "vat_output");

// What each processed payroll run posts, summed over its payslips: gross and net from the
// payslips, the rest from their lines by kind.
struct PayrollFigures {
  std::int64_t gross = 0, paye = 0, uif = 0, uifEmployer = 0, sdl = 0;
  std::int64_t employerTotal = 0, net = 0;         // employerTotal: every employer line, UIF and SDL included
  std::map<std::string, std::int64_t> deductions;  // by deduction kind ("pension_fund", "loan_repayment" …)
};
// The one mapping of payslip figures to accounts.
std::vector<Amount> payrollAmounts(const PayrollFigures& f);

// After any create or change of an invoice (`before` empty for a new one): posts its entry when
// it is first issued, or the reversal of what it posted and its entry now when that differs
// (a void posts the reversal only). Appends the change to the audit trail.
void invoiceChanged(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                    const std::optional<invoices::Invoice>& before, const invoices::Invoice& after);

// A payment of `method` ("eft", "cash", "credit_card", "gateway" or "credit"): Dr its bank,
// the gateway's clearing account or client credit, Cr receivable.
void paymentRecorded(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                     const invoices::Invoice& invoice, std::int64_t paymentId);

// A payment reversed (refunded, bounced, recorded by mistake): the reversal of what it posted,
// dated on the reversal; appended to the audit trail.
void paymentReversed(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                     const invoices::Invoice& invoice, std::int64_t paymentId, const std::string& date,
                     const std::string& reason);

// A change of client credit: added by hand Dr bank, by a gateway overpayment Dr gateway
// clearing, Cr client credit; removed the other way. Applied credit posts with its payment.
void creditChanged(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t entryId);

// A credit note's entry, dated the credit note: Dr sales income the net, Dr VAT output its VAT,
// Cr receivable what came off the invoice's balance, Cr `excessRole` (client credit or the bank
// refunded from) the rest.
struct CreditNoteEntry {
  std::int64_t id = 0;
  std::string number, invoiceNumber, date;
  std::int64_t netCents = 0, vatCents = 0, appliedCents = 0, excessCents = 0;
  std::string excessRole;
};
void creditNoteIssued(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const CreditNoteEntry& entry);
// The reversal of what the credit note posted, dated `date`.
void creditNoteVoided(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t id,
                      const std::string& number, const std::string& date);

// A processed run's entry, dated its payment date.
void payrollRunProcessed(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t runId);

// Records that a processed run's net pay left `bankAccountId` on `date` (409 when the run is
// not processed or already paid), posting Dr net salaries payable, Cr that bank.
json recordRunPayment(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t runId,
                      const std::string& date, std::int64_t bankAccountId);
// {payment} of a run, null when unpaid.
json runPayment(soci::session& sql, std::int64_t portfolioId, std::int64_t runId);
// Reverses the recorded payment `paymentId` of a run (a bank match undone): the payment is marked
// (never deleted), its entry reversed dated `date`, and the run is unpaid again. 409 when it is
// not the run's current payment.
void reverseRunPayment(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t paymentId,
                       const std::string& date, const std::string& reason);

// A gateway's payout reaching the bank clears what its payments left in the clearing account:
// Dr bank the net paid out, Dr gateway fees, Cr the gateway's clearing the gross. 422 for amounts
// that are not above zero (fees may be zero) or a bank that is not an active asset account.
struct GatewayPayout {
  std::string date, reference;
  std::int64_t grossCents = 0, feeCents = 0, bankAccountId = 0;
  std::optional<std::int64_t> gatewayId;  // clears that gateway's own clearing account, where it has one
};
json recordGatewayPayout(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                         const GatewayPayout& payout);

// An invoice still open from the previous system: a pending invoice for what the client owes,
// posting Dr receivable, Cr opening balance equity (never income), dated `date`. Payments of it
// then post as any other. 422 for a missing client, number or amount; 409 for a number in use.
struct OpeningReceivable {
  std::optional<std::int64_t> clientId;
  std::string invoiceNumber, date, dueDate;
  std::int64_t amountCents = 0;
};
invoices::Invoice addOpeningReceivable(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                                       const OpeningReceivable& opening);

// Posts every document dated from the cut-over that has not posted yet; a document whose
// entry someone already typed in by hand (same date and amount, its number in the reference
// or description) is listed for the owner instead. Logged; running it again posts nothing.
json catchUp(soci::session& sql, std::int64_t portfolioId, std::int64_t userId);
// {catchups: [...]}: the latest runs of the catch-up, newest first.
json catchUpLog(soci::session& sql, std::int64_t portfolioId);

// The receivable, client credit and payroll liability accounts against their documents, with
// the documents whose postings differ from what they owe.
json controlChecks(soci::session& sql, std::int64_t portfolioId);

}  // namespace vessra::postings
