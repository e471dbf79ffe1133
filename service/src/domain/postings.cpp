/*
 * Keeps the ledger in step with invoices, payments, client credit, credit notes and payroll runs.
 * Amounts start as signed cents per role, debits positive; posting_settings turns the roles into
 * accounts, and linesOf() splits the signs into debit and credit lines. Entries made through
 * post() carry a source type and id, which later calls look up to skip what is already posted or
 * to reverse it. posts() holds back documents dated before the cut-over, and catchUp() runs the
 * same posting functions over stored documents that have no entry yet.
 */
#include "domain/postings.hpp"

#include <algorithm>
#include <map>

#include "core/calendar.hpp"
#include "domain/audit_events.hpp"
#include "domain/ledger_transactions.hpp"
#include "domain/money.hpp"
#include "domain/posting_settings.hpp"
#include "domain/repository.hpp"
#include "domain/vat_entries.hpp"
#include "domain/vat_settings.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::postings {
namespace {

using AccountNet = std::map<std::int64_t, std::int64_t>;  // account -> Σ debit − Σ credit
// Holds the product of two cent amounts, which can pass the 64-bit range before a division brings
// it down. __extension__ quiets the pedantic warning about a non-standard type.
__extension__ typedef __int128 Wide;

// Lowers the document number for lookalike(), whose SQL lowers the columns it compares. The cast
// keeps std::tolower defined for bytes above 127.
std::string lowerText(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Skips zero amounts just as linesOf() does, so an invoice without VAT does not demand a VAT
// account. The two must agree, or linesOf() would look up a role that require() never checked.
std::vector<std::string> rolesOf(const std::vector<Amount>& amounts) {
  std::vector<std::string> out;
  for (const auto& a : amounts)
    if (a.signedCents != 0) out.push_back(a.role);
  return out;
}

// Turns signed amounts into ledger lines: 11500 becomes a debit of 11500 and -1500 a credit of
// 1500. The accounts must hold each role with a non-zero amount, otherwise the lookup throws.
std::vector<ledger::LineInput> linesOf(const std::vector<Amount>& amounts, const posting_settings::Accounts& accounts) {
  std::vector<ledger::LineInput> lines;
  for (const auto& a : amounts) {
    if (a.signedCents == 0) continue;
    ledger::LineInput l;
    l.accountId = accounts[a.role];
    l.description = a.description;
    (a.signedCents > 0 ? l.debitCents : l.creditCents) = a.signedCents > 0 ? a.signedCents : -a.signedCents;
    lines.push_back(l);
  }
  return lines;
}

// Folds lines into one figure per account, so two income lines of -6000 and -4000 on the same
// account become -10000. Zero results are dropped because postedNet() drops them too, and
// syncInvoice() compares the two maps for equality.
AccountNet netOf(const std::vector<ledger::LineInput>& lines) {
  AccountNet net;
  for (const auto& l : lines) net[l.accountId] += l.debitCents - l.creditCents;
  // erase() returns the next element, which keeps the iterator valid while entries are removed.
  for (auto it = net.begin(); it != net.end();) it = it->second == 0 ? net.erase(it) : std::next(it);
  return net;
}

// What the source's entries add up to, per account.
AccountNet postedNet(soci::session& sql, std::int64_t portfolioId, const std::string& type, std::int64_t id) {
  AccountNet net;
  std::vector<SqlSlot> into(2);
  into[0].kind = into[1].kind = SqlSlot::Kind::Number;
  // Reversals posted under the same source count as well, so a voided invoice adds up to an empty
  // map. The cast brings the sum back to an integer, since databases may widen SUM to a decimal
  // type. The source id is stored as text, hence the conversion.
  selectInto(sql,
             "SELECT l.account_id, CAST(SUM(l.debit_cents - l.credit_cents) AS BIGINT) FROM ledger_lines l"
             " JOIN ledger_transactions t ON t.id = l.transaction_id WHERE t.portfolio_id = :p AND t.source_type = :s"
             " AND t.source_id = :i GROUP BY l.account_id",
             {portfolioId, type, std::to_string(id)}, into, [&] {
               if (into[1].number != 0) net[into[0].number] = into[1].number;
             });
  return net;
}

// Counts entries whatever they add up to, so a document that was posted and then voided still
// answers true, unlike a test for an empty postedNet(). This is what lets the posting functions
// and catchUp() run again without posting a document twice.
bool hasPostings(soci::session& sql, std::int64_t portfolioId, const std::string& type, std::int64_t id) {
  return selectNumber(sql,
                      "SELECT COUNT(*) FROM ledger_transactions WHERE portfolio_id = :p AND source_type = :s AND "
                      "source_id = :i",
                      {portfolioId, type, std::to_string(id)}) > 0;
}

// Writes one entry tied to its source. The type and id must be the very pair that hasPostings()
// and postedNet() are asked for, or later calls will not find the entry.
void post(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& date,
          const std::string& description, const std::string& reference, const std::string& type, std::int64_t id,
          std::vector<ledger::LineInput> lines) {
  // syncInvoice() relies on this: for a voided invoice the new lines are empty, and only the
  // reversal is written.
  if (lines.empty()) return;
  ledger::TransactionInput in;
  in.date = date;
  in.description = description;
  in.reference = reference;
  in.status = "allocated";
  in.sourceType = type;
  in.sourceId = std::to_string(id);
  in.lines = std::move(lines);
  ledger::createTransaction(sql, portfolioId, userId, in);
}

// Puts each account's net on the other side, so a net of 11500 becomes a credit of 11500. It gives
// one line per account however many entries stand behind it. The nets hold no zeros, so no line
// comes out without an amount.
std::vector<ledger::LineInput> reversalOf(const AccountNet& net, const std::string& description) {
  std::vector<ledger::LineInput> lines;
  for (const auto& [account, cents] : net) {
    ledger::LineInput l;
    l.accountId = account;
    l.description = description;
    (cents > 0 ? l.creditCents : l.debitCents) = cents > 0 ? cents : -cents;
    lines.push_back(l);
  }
  return lines;
}

json invoiceAudit(const invoices::Invoice& v) { return invoices::toJson(v, calendar::today()); }

// Any status other than these two counts as issued, so a newly added status posts unless it is
// excluded here. catchUp() repeats the same test in its SQL and has to match.
bool issued(const invoices::Invoice& v) { return v.status != "draft" && v.status != "void"; }

// The part of a payment that posting needs. The two optional ids decide which account
// postPayment() debits.
struct PaymentRow {
  std::int64_t id = 0, invoiceId = 0, amountCents = 0;
  std::string date, method;
  std::optional<std::int64_t> transactionId;  // the gateway session of a gateway payment
  std::optional<std::int64_t> bankAccountId;  // the bank ledger account a matched statement line reached
};

// Used for the single row in paymentRecorded() and for the list in catchUp(), so both see the same
// fields.
const RecordColumns<PaymentRow>& paymentColumns() {
  static const RecordColumns<PaymentRow> c = {{"id", &PaymentRow::id},
                                              {"invoice_id", &PaymentRow::invoiceId},
                                              {"amount_cents", &PaymentRow::amountCents},
                                              {"payment_date", &PaymentRow::date},
                                              {"payment_method", &PaymentRow::method},
                                              {"transaction_id", &PaymentRow::transactionId},
                                              {"bank_account_id", &PaymentRow::bankAccountId}};
  return c;
}

// The clearing role of a gateway: its own account where the business set one, else the shared one.
std::string gatewayClearingRole(soci::session& sql, std::int64_t portfolioId, std::int64_t gatewayId) {
  // An id of 0 stands for no known gateway. read() leaves out a gateway role whose account is
  // inactive, so such a gateway also falls back to the shared role.
  if (gatewayId > 0 &&
      posting_settings::read(sql, portfolioId).accounts.count(posting_settings::gatewayRole(gatewayId)) > 0)
    return posting_settings::gatewayRole(gatewayId);
  return "gateway_clearing";
}

// The aggregate returns a row even when no session matches, and COALESCE makes that 0, which
// gatewayClearingRole() answers with the shared role.
std::int64_t gatewayOfSession(soci::session& sql, std::int64_t portfolioId, std::int64_t transactionId) {
  return selectNumber(
      sql, "SELECT COALESCE(MAX(gateway_id), 0) FROM payment_transactions WHERE id = :t AND portfolio_id = :p",
      {transactionId, portfolioId});
}

// Gives the role that takes the debit. Paying with credit moves no money: it uses up what the
// business owes the client. A method not listed here counts as a bank transfer.
std::string paymentRole(const std::string& method) {
  if (method == "cash") return "bank_cash";
  if (method == "credit_card") return "bank_credit_card";
  if (method == "gateway") return "gateway_clearing";
  if (method == "credit") return "client_credit";
  return "bank_eft";
}

// changeCents is signed: above zero adds to the client's credit, below zero takes from it.
// createdAt is a UTC stamp, and the posting date is derived from it.
struct CreditRow {
  std::int64_t id = 0, clientId = 0, changeCents = 0;
  std::string type, notes, createdAt;
  std::optional<std::int64_t> invoiceId;
};

const RecordColumns<CreditRow>& creditColumns() {
  static const RecordColumns<CreditRow> c = {{"id", &CreditRow::id},
                                             {"client_id", &CreditRow::clientId},
                                             {"change_cents", &CreditRow::changeCents},
                                             {"entry_type", &CreditRow::type},
                                             {"notes", &CreditRow::notes},
                                             {"created_at", &CreditRow::createdAt},
                                             {"invoice_id", &CreditRow::invoiceId}};
  return c;
}

// The Johannesburg date of a stored UTC stamp ("2025-02-28T22:30:00Z" is 1 March).
std::string localDateOf(const std::string& utcStamp) {
  auto date = calendar::parse(utcStamp.substr(0, 10));
  if (!date) return calendar::today();
  // A stamp that ends before the hour counts as midnight.
  int hour = utcStamp.size() >= 13 ? std::stoi(utcStamp.substr(11, 2)) : 0;
  // Johannesburg is two hours ahead of UTC, so the limit is 86400 - 7200 = 79200 seconds and
  // stamps from 22:00 on belong to the next day. The minutes can be ignored because the offset is
  // a whole number of hours.
  return hour * 3600 >= 24 * 3600 - calendar::kUtcOffsetSeconds ? calendar::format(calendar::addDays(*date, 1))
                                                                : calendar::format(*date);
}

// The number names the run in its entries, and the payment date is the date its liabilities are
// posted on.
struct RunRow {
  std::int64_t id = 0;
  std::string number, paymentDate, status;
};

const RecordColumns<RunRow>& runColumns() {
  static const RecordColumns<RunRow> c = {{"id", &RunRow::id},
                                          {"run_number", &RunRow::number},
                                          {"payment_date", &RunRow::paymentDate},
                                          {"status", &RunRow::status}};
  return c;
}

// Adds the run up from its payslips: gross and net from the payslips themselves, the breakdown
// from their lines. A run without payslips gives zeros throughout, which postRun() treats as
// nothing to post.
PayrollFigures figuresOf(soci::session& sql, std::int64_t portfolioId, std::int64_t runId) {
  PayrollFigures f;
  std::vector<SqlSlot> totals(2);
  for (auto& slot : totals) slot.kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT CAST(COALESCE(SUM(gross_cents), 0) AS BIGINT), CAST(COALESCE(SUM(net_cents), 0) AS BIGINT) FROM "
             "payslips WHERE portfolio_id = :p AND payroll_run_id = :r",
             {portfolioId, runId}, totals, [&] {
               f.gross = totals[0].number;
               f.net = totals[1].number;
             });
  // The payslip lines by type and kind: each kind of deduction has its own payable.
  std::vector<SqlSlot> into(3);
  into[2].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT l.type, l.kind, CAST(COALESCE(SUM(l.amount_cents), 0) AS BIGINT) FROM payslip_lines l JOIN "
             "payslips s ON s.id = l.payslip_id AND s.portfolio_id = l.portfolio_id WHERE s.portfolio_id = :p AND "
             "s.payroll_run_id = :r GROUP BY l.type, l.kind",
             {portfolioId, runId}, into, [&] {
               const std::string &type = into[0].text, &kind = into[1].text;
               const std::int64_t cents = into[2].number;
               // Lines of any other type add nothing here.
               if (type == "deduction") {
                 // PAYE and UIF have fields of their own. Other kinds keep their name, and
                 // payrollAmounts() finds the payable for each.
                 if (kind == "paye") f.paye += cents;
                 else if (kind == "uif") f.uif += cents;
                 else f.deductions[kind] += cents;
               } else if (type == "employer") {
                 // The total takes in employer UIF and SDL as well; payrollAmounts() subtracts
                 // them again to find the fund contributions.
                 f.employerTotal += cents;
                 if (kind == "uif_employer") f.uifEmployer += cents;
                 else if (kind == "sdl") f.sdl += cents;
               }
             });
  return f;
}

// A line's income account: its service's, else its service group's, else sales income.
std::function<std::string(const invoices::Item&)> incomeRoles(soci::session& sql, std::int64_t portfolioId,
                                                              const invoices::Invoice& v) {
  // Settles the roles of all services on the invoice up front, so the returned function needs no
  // database.
  const auto settings = posting_settings::read(sql, portfolioId);
  std::map<std::int64_t, std::string> byService;
  for (const auto& item : v.items) {
    // A service is resolved once, however many lines use it. A line without a service goes to
    // sales income.
    if (!item.serviceId || byService.count(*item.serviceId)) continue;
    std::string role = "sales_income";
    if (settings.accounts.count(posting_settings::serviceRole(*item.serviceId))) {
      role = posting_settings::serviceRole(*item.serviceId);
    } else {
      std::vector<SqlSlot> into(1);
      into[0].kind = SqlSlot::Kind::Number;
      // A product without a group, or one that is not found, returns no row and leaves the role at
      // sales income.
      selectInto(sql,
                 "SELECT category_id FROM products WHERE id = :id AND portfolio_id = :p AND category_id IS NOT NULL",
                 {*item.serviceId, portfolioId}, into, [&] {
                   if (settings.accounts.count(posting_settings::serviceGroupRole(into[0].number)))
                     role = posting_settings::serviceGroupRole(into[0].number);
                 });
    }
    byService[*item.serviceId] = role;
  }
  // The function holds its own copy of the map and can outlive this call. It knows only the
  // services of this invoice, and at() throws for any other, so do not use it with another one.
  return [byService](const invoices::Item& item) {
    return item.serviceId ? byService.at(*item.serviceId) : std::string("sales_income");
  };
}

// Brings the invoice's postings in line with the invoice as it stands.
void syncInvoice(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const invoices::Invoice& after) {
  // The opening entry stands against opening balance equity and holds no income or VAT, so an
  // ordinary edit of such an invoice posts nothing.
  if (hasPostings(sql, portfolioId, "opening_receivable", after.id)) {
    // Brought in from the previous system: its entry is the opening balance; a void reverses it.
    const AccountNet opening = postedNet(sql, portfolioId, "opening_receivable", after.id);
    // Once the reversal is posted the net is empty, so a second call does nothing.
    if (after.status == "void" && !opening.empty()) {
      const std::string why = "Void of opening balance " + after.invoiceNumber;
      post(sql, portfolioId, userId, calendar::today(), why, after.invoiceNumber, "opening_receivable", after.id,
           reversalOf(opening, why));
    }
    return;
  }
  // Works from a comparison of what the books hold with what the invoice now calls for, so it need
  // not know which change led here. A draft or void invoice calls for nothing.
  const AccountNet posted = postedNet(sql, portfolioId, "invoice", after.id);
  // On the payments basis the VAT waits in its own account until postPayment() moves it.
  auto amounts =
      invoiceAmounts(after, incomeRoles(sql, portfolioId, after),
                     vat_settings::read(sql, portfolioId).paymentsBasis() ? "vat_output_not_due" : "vat_output");
  // The cut-over stops only a first posting: an invoice already in the books stays in step even if
  // its date moves earlier. Returning before require() also means that an invoice with nothing to
  // post never fails for want of an account.
  if (posted.empty() && (amounts.empty() || !posts(sql, portfolioId, after.issueDate))) return;
  std::vector<ledger::LineInput> wanted;
  // A void has no amounts, so it is not held up here by a role that has lost its account.
  if (!amounts.empty()) wanted = linesOf(amounts, posting_settings::require(sql, portfolioId, rolesOf(amounts)));
  // A change that leaves the account totals alone, such as a new description, adds no entries.
  if (netOf(wanted) == posted) return;
  const std::string& number = after.invoiceNumber;
  if (posted.empty()) {
    post(sql, portfolioId, userId, after.issueDate, "Invoice " + number, number, "invoice", after.id, wanted);
    return;
  }
  // Corrections carry today's date rather than the issue date, so the figures of earlier days stay
  // as they were.
  const std::string today = calendar::today();
  const std::string why = after.status == "void" ? "Void of invoice " : "Reversal of invoice ";
  // The whole net is reversed and the invoice posted again in full, not just the difference. When
  // a total goes from 11500 to 23000, receivables get a credit of 11500 and then a debit of 23000.
  post(sql, portfolioId, userId, today, why + number, number, "invoice", after.id, reversalOf(posted, why + number));
  post(sql, portfolioId, userId, today, "Invoice " + number + " as changed", number, "invoice", after.id, wanted);
}

// Debits the place the money went to and credits receivables. The due amount is the VAT that this
// payment makes payable, in cents.
void postPayment(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const invoices::Invoice& invoice,
                 const PaymentRow& p, std::int64_t due = 0) {
  if (!posts(sql, portfolioId, p.date) || hasPostings(sql, portfolioId, "payment", p.id)) return;
  std::string role = paymentRole(p.method);
  // A gateway payment without a session stays on the shared clearing role.
  if (p.method == "gateway" && p.transactionId)
    role = gatewayClearingRole(sql, portfolioId, gatewayOfSession(sql, portfolioId, *p.transactionId));
  // The money side must stay first, because it is removed by position below when the bank is
  // known.
  std::vector<Amount> amounts = {{role, p.amountCents, "Payment of invoice " + invoice.invoiceNumber},
                                 {"receivable", -p.amountCents, "Payment of invoice " + invoice.invoiceNumber}};
  // On the payments basis the VAT the payment settles becomes due now.
  if (due != 0) {
    // The pair cancels out, so the entry still balances: with 1500 due, the waiting account is
    // debited 1500 and VAT output credited 1500.
    amounts.push_back({"vat_output_not_due", due, "VAT on invoice " + invoice.invoiceNumber + " now due"});
    amounts.push_back({"vat_output", -due, "VAT on invoice " + invoice.invoiceNumber + " now due"});
  }
  // Done before the accounts are resolved, so a matched payment does not need an account for its
  // method.
  if (p.bankAccountId) amounts.erase(amounts.begin());  // the bank the money reached is known
  auto lines = linesOf(amounts, posting_settings::require(sql, portfolioId, rolesOf(amounts)));
  // Puts the known bank account back in first place for the same amount, which restores the
  // balance of the entry.
  if (p.bankAccountId) {
    ledger::LineInput bank;
    bank.accountId = *p.bankAccountId;
    bank.debitCents = p.amountCents;
    bank.description = "Payment of invoice " + invoice.invoiceNumber;
    lines.insert(lines.begin(), bank);
  }
  post(sql, portfolioId, userId, p.date, "Payment of invoice " + invoice.invoiceNumber, invoice.invoiceNumber,
       "payment", p.id, lines);
}

void postCredit(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const CreditRow& c) {
  // Applied credit posts with the payment it makes; credit returned by a reversed payment with
  // that payment's reversal; credit from a credit note with the credit note (and its void).
  if (c.type == "applied" || c.type == "returned" || c.type == "credit_note" || c.type == "credit_note_void") return;
  // The local day of the stamp decides both the cut-over test and the date of the entry. A credit
  // made late in the evening UTC on the day before the cut-over can therefore still post.
  const std::string date = localDateOf(c.createdAt);
  if (!posts(sql, portfolioId, date) || hasPostings(sql, portfolioId, "credit", c.id)) return;
  // Credit tied to an invoice is a gateway's overpayment: it sits with that invoice's gateway.
  const std::string source =
      c.invoiceId
          ? gatewayClearingRole(sql, portfolioId,
                                selectNumber(sql,
                                             "SELECT COALESCE(MAX(gateway_id), 0) FROM payment_transactions "
                                             "WHERE invoice_id = :i AND portfolio_id = :p AND status = 'COMPLETE'",
                                             {*c.invoiceId, portfolioId}))
          : "bank_eft";
  const std::string what = c.changeCents > 0 ? "Client credit added" : "Client credit refunded";
  // The sign of the change turns the entry round. Adding 5000 debits the source and credits client
  // credit; a refund of -5000 credits the source and debits client credit.
  std::vector<Amount> amounts = {{source, c.changeCents, c.notes.empty() ? what : c.notes},
                                 {"client_credit", -c.changeCents, what}};
  post(sql, portfolioId, userId, date, c.notes.empty() ? what : what + ": " + c.notes, "", "credit", c.id,
       linesOf(amounts, posting_settings::require(sql, portfolioId, rolesOf(amounts))));
}

void postRun(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const RunRow& run,
             const PayrollFigures& f) {
  // Unprocessed runs, runs paid before the cut-over and runs already in the books are passed over
  // without an error.
  if (run.status != "processed" || !posts(sql, portfolioId, run.paymentDate) ||
      hasPostings(sql, portfolioId, "payroll_run", run.id))
    return;
  auto amounts = payrollAmounts(f);
  std::vector<Amount> used;
  for (const auto& a : amounts)
    if (a.signedCents != 0) used.push_back(a);
  // A run made up of zeros ends here and never asks for accounts.
  if (used.empty()) return;
  post(sql, portfolioId, userId, run.paymentDate, "Payroll run " + run.number, run.number, "payroll_run", run.id,
       linesOf(used, posting_settings::require(sql, portfolioId, rolesOf(used))));
}

// Only a run whose liabilities are in the books has net salaries to clear.
void postRunPayment(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const RunRow& run,
                    std::int64_t paymentId, const std::string& date, std::int64_t bankAccountId, std::int64_t net) {
  // Without the run's own entry there is no liability, and the debit below would leave the payable
  // overdrawn. The last test keeps a payment from posting twice.
  if (net <= 0 || !posts(sql, portfolioId, date) || !hasPostings(sql, portfolioId, "payroll_run", run.id) ||
      hasPostings(sql, portfolioId, "payroll_payment", paymentId))
    return;
  // The bank account was picked for this payment, so only the payable is looked up as a role. The
  // debit cancels the net pay that postRun() credited.
  auto accounts = posting_settings::require(sql, portfolioId, {"net_salaries_payable"});
  ledger::LineInput dr, cr;
  dr.accountId = accounts["net_salaries_payable"];
  dr.debitCents = net;
  dr.description = "Net salaries of " + run.number;
  cr.accountId = bankAccountId;
  cr.creditCents = net;
  cr.description = "Net salaries of " + run.number;
  post(sql, portfolioId, userId, date, "Payment of payroll run " + run.number, run.number, "payroll_payment", paymentId,
       {dr, cr});
}

}  // namespace

// Dates are in year-month-day form, so comparing them as text gives date order. The cut-over day
// itself posts: "2025-03-01" passes a cut-over of the same date. With no settings row or an empty
// date nothing passes.
bool posts(soci::session& sql, std::int64_t portfolioId, const std::string& date) {
  std::string cutover;
  std::vector<SqlSlot> into(1);
  selectInto(sql, "SELECT cutover_date FROM posting_settings WHERE portfolio_id = :p", {portfolioId}, into,
             [&] { cutover = into[0].text; });
  return !cutover.empty() && date >= cutover;
}

// Needs no database. A total of 11500 with one line of 10000 net and 1500 VAT gives 11500 on
// receivables, -10000 on income and -1500 on VAT. An empty result means the books should hold
// nothing for this invoice, and syncInvoice() then reverses what they do hold. Without an
// incomeRole function all income goes to sales_income.
std::vector<Amount> invoiceAmounts(const invoices::Invoice& v,
                                   const std::function<std::string(const invoices::Item&)>& incomeRole,
                                   const std::string& vatOutputRole) {
  if (!issued(v) || v.totalCents == 0) return {};
  std::vector<Amount> out;
  out.push_back({"receivable", v.totalCents, "Invoice " + v.invoiceNumber});
  // all_of is true for an empty list, so an invoice without lines has to be excluded by hand. A
  // single line without a stored net sends the whole invoice through the proportional way below.
  const bool perLine = !v.items.empty() && std::all_of(v.items.begin(), v.items.end(),
                                                       [](const invoices::Item& i) { return i.netCents.has_value(); });
  if (perLine) {
    // Each line's net after its share of the discount, as the invoice stored it.
    for (const auto& item : v.items)
      out.push_back({incomeRole ? incomeRole(item) : "sales_income", -*item.netCents, item.description});
    out.push_back({vatOutputRole, -v.taxCents, "VAT on invoice " + v.invoiceNumber});
    return out;
  }
  // Saved before VAT was worked out per line: the discount comes off the income (the tax is on the subtotal before it),
  // shared across the lines in proportion to their amounts; the last line takes what rounding leaves.
  std::int64_t left = v.discountCents;
  // A discount of 100 over three lines of 1000 gives shares of 33, 33 and 34, so the shares add up
  // to the discount exactly.
  for (std::size_t i = 0; i < v.items.size(); ++i) {
    const auto& item = v.items[i];
    std::int64_t share = 0;
    if (i + 1 == v.items.size()) share = left;
    else if (v.subtotalCents != 0)
      share = static_cast<std::int64_t>(static_cast<Wide>(v.discountCents) * item.totalCents / v.subtotalCents);
    left -= share;
    out.push_back({incomeRole ? incomeRole(item) : "sales_income", -(item.totalCents - share), item.description});
  }
  // With no lines to carry the income, the subtotal less the discount goes in as one amount.
  if (v.items.empty() && v.subtotalCents - v.discountCents != 0)
    out.push_back({"sales_income", -(v.subtotalCents - v.discountCents), "Invoice " + v.invoiceNumber});
  out.push_back({vatOutputRole, -v.taxCents, "VAT on invoice " + v.invoiceNumber});
  return out;
}

// Hand-worked: gross 20 000, PAYE 2 500, UIF 177.12 each side, SDL 200, pension 1 000, medical
// aid 1 500, employer pension 800 (employer total 1 177.12), net 14 822.88.
// Debits 20 000 + 377.12 + 800 = 21 177.12; credits 2 500 + 354.24 + 200 + 1 000 + 1 500 + 800 +
// 14 822.88 = 21 177.12.
std::vector<Amount> payrollAmounts(const PayrollFigures& f) {
  // What the employer pays beyond UIF and SDL; in the example above 1 177.12 - 177.12 - 200 = 800.
  const std::int64_t fundContributions = f.employerTotal - f.uifEmployer - f.sdl;
  // Zero amounts may stay in the list, since postRun() takes them out. Both sides' UIF is owed as
  // one sum.
  std::vector<Amount> out = {
      {"salaries_wages", f.gross, "Gross pay"},
      {"employer_uif_sdl", f.uifEmployer + f.sdl, "Employer UIF and SDL"},
      {"employer_contributions", fundContributions, "Employer fund contributions"},
      {"paye_payable", -f.paye, "PAYE"},
      {"uif_payable", -(f.uif + f.uifEmployer), "UIF, employee and employer"},
      {"sdl_payable", -f.sdl, "SDL"},
  };
  // Each kind of deduction is owed to its own payee; a loan repayment reduces the staff loan.
  static const std::map<std::string, std::pair<const char*, const char*>> payables = {
      {"pension_fund", {"pension_payable", "Pension fund deductions"}},
      {"provident_fund", {"provident_payable", "Provident fund deductions"}},
      {"retirement_annuity", {"retirement_annuity_payable", "Retirement annuity deductions"}},
      {"medical_aid", {"medical_aid_payable", "Medical aid deductions"}},
      {"union_fee", {"union_payable", "Union fees"}},
      {"garnishee", {"garnishee_payable", "Garnishee orders"}},
      {"loan_repayment", {"staff_loans", "Staff loan repayments"}},
  };
  // Kinds that are not in the table are added together, so a new kind of deduction still reaches
  // the books and the entry keeps its balance.
  std::int64_t other = 0;
  for (const auto& [kind, cents] : f.deductions) {
    auto it = payables.find(kind);
    if (it == payables.end()) other += cents;
    else out.push_back({it->second.first, -cents, it->second.second});
  }
  out.push_back({"other_deductions_payable", -other, "Other deductions"});
  // The same sum was debited as an expense above, since contributions are a cost and a debt at
  // once.
  out.push_back({"employer_contributions_payable", -fundContributions, "Employer fund contributions"});
  // The entry balances only when net is gross less the deductions: 20 000 - 2 500 - 177.12 - 1 000
  // - 1 500 = 14 822.88.
  out.push_back({"net_salaries_payable", -f.net, "Net salaries"});
  return out;
}

// Takes the invoice before and after a change; no earlier state means that it is new. The audit
// record is written even when the ledger needs no entry.
void invoiceChanged(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                    const std::optional<invoices::Invoice>& before, const invoices::Invoice& after) {
  // The order decides: a new invoice counts as created even when it starts out issued, and a void
  // comes before the other changes. Going from draft to another live status is an issue.
  std::string action = !before                             ? "create"
                       : after.status == "void"            ? "void"
                       : !issued(*before) && issued(after) ? "issue"
                                                           : "update";
  audit_events::record(sql, portfolioId, userId,
                       {"books", "invoice", std::to_string(after.id), action,
                        before ? invoiceAudit(*before) : json(nullptr), invoiceAudit(after)});

  syncInvoice(sql, portfolioId, userId, after);
}

// The payment row must already be stored, because it is read back by id within the business.
void paymentRecorded(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                     const invoices::Invoice& invoice, std::int64_t paymentId) {
  auto p = requireRow(paymentColumns().one(sql, " FROM invoice_payments WHERE id = :id AND portfolio_id = :p",
                                           {paymentId, portfolioId}),
                      "Payment not found");
  audit_events::record(sql, portfolioId, userId,
                       {"books",
                        "payment",
                        std::to_string(p.id),
                        "create",
                        nullptr,
                        {{"invoice_id", p.invoiceId},
                         {"invoice_number", invoice.invoiceNumber},
                         {"amount", money::centsText(p.amountCents)},
                         {"payment_date", p.date},
                         {"payment_method", p.method}}});
  // Runs before the posting, which needs the VAT now due for the same entry. It also runs for a
  // payment dated before the cut-over, although postPayment() then adds nothing to the ledger.
  const std::int64_t due = vat_entries::paymentRecorded(sql, portfolioId, invoice, p.id, p.amountCents, p.date);
  postPayment(sql, portfolioId, userId, invoice, p, due);
}

// Works from the payment's id and does not read its row.
void paymentReversed(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                     const invoices::Invoice& invoice, std::int64_t paymentId, const std::string& date,
                     const std::string& reason) {
  audit_events::record(sql, portfolioId, userId,
                       {"books",
                        "payment",
                        std::to_string(paymentId),
                        "reverse",
                        nullptr,
                        {{"invoice_id", invoice.id},
                         {"invoice_number", invoice.invoiceNumber},
                         {"reversal_date", date},
                         {"reason", reason}}});
  // The lowest id is the payment's first entry, which is the one to reverse.
  const std::int64_t posted =
      selectNumber(sql,
                   "SELECT MIN(id) FROM ledger_transactions WHERE portfolio_id = :p AND source_type = 'payment' AND "
                   "source_id = :i",
                   {portfolioId, std::to_string(paymentId)});
  // Stands before the early return, so the VAT entries are reversed even when the payment never
  // reached the ledger.
  vat_entries::reverseDocument(sql, portfolioId, "payment", paymentId, date);
  if (posted == 0) return;  // made before the cut-over: nothing of it is in the books
  ledger::reverseTransaction(sql, portfolioId, userId, posted, date,
                             "Reversal of the payment of invoice " + invoice.invoiceNumber + ": " + reason);
}

// The type of the credit doubles as the audit action. Types that postCredit() leaves to another
// entry are still audited here.
void creditChanged(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t entryId) {
  auto c = requireRow(
      creditColumns().one(sql, " FROM client_credits WHERE id = :id AND portfolio_id = :p", {entryId, portfolioId}),
      "Credit not found");
  audit_events::record(
      sql, portfolioId, userId,
      {"books",
       "credit",
       std::to_string(c.id),
       c.type,
       nullptr,
       {{"client_id", c.clientId}, {"amount", money::centsText(c.changeCents)}, {"type", c.type}, {"notes", c.notes}}});
  postCredit(sql, portfolioId, userId, c);
}

// Mirrors an invoice: income and VAT are debited and receivables credited. Of a note for 10000 net
// and 1500 VAT with 8000 applied to the invoice, the other 3500 goes to the excess role. The entry
// balances only if net plus VAT equals applied plus excess.
void creditNoteIssued(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const CreditNoteEntry& e) {
  if (!posts(sql, portfolioId, e.date) || hasPostings(sql, portfolioId, "credit_note", e.id)) return;
  const std::string what = "Credit note " + e.number + " on invoice " + e.invoiceNumber;
  std::vector<Amount> amounts = {{"sales_income", e.netCents, what},
                                 {"vat_output", e.vatCents, "VAT on credit note " + e.number},
                                 {"receivable", -e.appliedCents, what}};
  // The excess role is looked at only when there is an excess.
  if (e.excessCents != 0) amounts.push_back({e.excessRole, -e.excessCents, what});
  post(sql, portfolioId, userId, e.date, what, e.number, "credit_note", e.id,
       linesOf(amounts, posting_settings::require(sql, portfolioId, rolesOf(amounts))));
}

void creditNoteVoided(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t id,
                      const std::string& number, const std::string& date) {
  // Works from what was posted rather than from the note, so it reverses the accounts really used
  // even if the settings have changed since. After one void the net is empty, and a second does
  // nothing.
  const AccountNet posted = postedNet(sql, portfolioId, "credit_note", id);
  if (posted.empty()) return;  // dated before the cut-over: nothing of it is in the books
  const std::string why = "Void of credit note " + number;
  post(sql, portfolioId, userId, date, why, number, "credit_note", id, reversalOf(posted, why));
}

void payrollRunProcessed(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t runId) {
  auto run =
      requireRow(runColumns().one(sql, " FROM payroll_runs WHERE id = :id AND portfolio_id = :p", {runId, portfolioId}),
                 "Payroll run not found");
  // The same figures go to the audit record and to the posting, so the two agree.
  const PayrollFigures f = figuresOf(sql, portfolioId, runId);
  audit_events::record(sql, portfolioId, userId,
                       {"books",
                        "payroll_run",
                        std::to_string(run.id),
                        "process",
                        nullptr,
                        {{"run_number", run.number},
                         {"payment_date", run.paymentDate},
                         {"gross", money::centsText(f.gross)},
                         {"net", money::centsText(f.net)}}});
  postRun(sql, portfolioId, userId, run, f);
}

// Gives the run's current payment, or null under "payment" when there is none. Reversed payments
// are left out, so a run can be paid again after a reversal.
json runPayment(soci::session& sql, std::int64_t portfolioId, std::int64_t runId) {
  json out = nullptr;
  std::vector<SqlSlot> into(5);
  // Slots 0, 2 and 3 are the ids and the amount; the date and the account name stay text.
  for (int i : {0, 2, 3}) into[static_cast<std::size_t>(i)].kind = SqlSlot::Kind::Number;
  selectInto(
      sql,
      "SELECT r.id, r.payment_date, r.bank_account_id, r.amount_cents, a.account_name FROM payroll_run_payments r"
      " JOIN ledger_accounts a ON a.id = r.bank_account_id WHERE r.portfolio_id = :p AND r.payroll_run_id = :r"
      " AND r.reversed_at IS NULL",
      {portfolioId, runId}, into, [&] {
        out = {{"id", into[0].number},
               {"payroll_run_id", runId},
               {"payment_date", into[1].text},
               {"bank_account_id", into[2].number},
               {"amount", money::centsText(into[3].number)},
               {"bank_account_name", into[4].text}};
      });
  return {{"payment", out}};
}

void reverseRunPayment(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t paymentId,
                       const std::string& date, const std::string& reason) {
  // Needed for the audit record, which is filed under the run and not under the payment.
  const std::int64_t runId =
      selectNumber(sql, "SELECT payroll_run_id FROM payroll_run_payments WHERE id = :id AND portfolio_id = :p",
                   {paymentId, portfolioId});
  // The condition on reversed_at makes the check and the change one step: of two reversals of the
  // same payment, one updates the row and the other gets the 409. A payment of another business
  // matches no row either.
  if (execute(sql,
              "UPDATE payroll_run_payments SET reversed_at = :t, updated_at = :u WHERE id = :id AND portfolio_id = :p "
              "AND reversed_at IS NULL",
              {nowIso(), nowIso(), paymentId, portfolioId}) == 0)
    throw ApiError(409, "This payroll run payment has already been reversed.");
  audit_events::record(sql, portfolioId, userId,
                       {"books",
                        "payroll_run",
                        std::to_string(runId),
                        "unpay",
                        nullptr,
                        {{"payment_id", paymentId}, {"reversal_date", date}, {"reason", reason}}});
  const std::int64_t posted =
      selectNumber(sql,
                   "SELECT MIN(id) FROM ledger_transactions WHERE portfolio_id = :p AND source_type = "
                   "'payroll_payment' AND source_id = :i",
                   {portfolioId, std::to_string(paymentId)});
  // A payment that never reached the ledger is only marked as reversed.
  if (posted != 0)
    ledger::reverseTransaction(sql, portfolioId, userId, posted, date, "Reversal of a payroll run payment: " + reason);
}

// All checks come before the insert, so a refused payment leaves no row behind.
json recordRunPayment(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t runId,
                      const std::string& date, std::int64_t bankAccountId) {
  auto run =
      requireRow(runColumns().one(sql, " FROM payroll_runs WHERE id = :id AND portfolio_id = :p", {runId, portfolioId}),
                 "Payroll run not found");
  if (run.status != "processed") throw ApiError(409, "Process the payroll run before recording its payment.");
  // Keeps a run to one current payment at a time.
  if (!runPayment(sql, portfolioId, runId)["payment"].is_null())
    throw ApiError(409, "The payment of this payroll run is already recorded.");
  // This account is credited directly and not through a role, so its owner, state and type are
  // checked here.
  if (selectNumber(sql,
                   "SELECT COUNT(*) FROM ledger_accounts WHERE id = :a AND portfolio_id = :p AND is_active = 1 AND "
                   "account_type = 'asset'",
                   {bankAccountId, portfolioId}) == 0)
    throw invalidField("bank_account_id", "Choose one of this business's active asset accounts.");
  // The payment covers the run's whole net pay. The amount is stored with the row, so catchUp()
  // later posts the same figure.
  const PayrollFigures f = figuresOf(sql, portfolioId, runId);
  std::int64_t id = insertRecord(sql, "payroll_run_payments",
                                 Columns()
                                     .set("portfolio_id", portfolioId)
                                     .set("payroll_run_id", runId)
                                     .set("payment_date", date)
                                     .set("bank_account_id", bankAccountId)
                                     .set("amount_cents", f.net)
                                     .set("created_by", userId));
  // Read back so that the reply and the audit record have the same shape as runPayment(), account
  // name included.
  json reply = runPayment(sql, portfolioId, runId);
  audit_events::record(sql, portfolioId, userId,
                       {"books", "payroll_run", std::to_string(runId), "pay", nullptr, reply["payment"]});
  // May post nothing, for a date before the cut-over or a run that is not in the books. The
  // payment itself is recorded all the same.
  postRunPayment(sql, portfolioId, userId, run, id, date, bankAccountId, f.net);
  return reply;
}

namespace {

// A manual entry that looks like the document's: same date and amount, its number named.
std::optional<std::int64_t> lookalike(soci::session& sql, std::int64_t portfolioId, const std::string& date,
                                      std::int64_t amountCents, const std::string& number) {
  // An empty number would make the pattern "%%", which matches any text.
  if (number.empty()) return std::nullopt;
  std::optional<std::int64_t> found;
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Number;
  // The listed source types are left out so that an entry posted from a document is not taken for
  // a manual one. An invoice of 11500 matches an entry of its issue date whose debits add up to
  // 11500 and whose reference or description holds its number, in any case. Of several matches the
  // lowest id is reported.
  selectInto(sql,
             "SELECT t.id FROM ledger_transactions t WHERE t.portfolio_id = :p AND t.transaction_date = :d"
             " AND t.source_type NOT IN ('invoice', 'payment', 'credit', 'payroll_run', 'payroll_payment',"
             " 'opening_receivable') AND (LOWER(t.reference_number) LIKE :n OR LOWER(t.description) LIKE :n2)"
             " AND (SELECT COALESCE(SUM(l.debit_cents), 0) FROM ledger_lines l WHERE l.transaction_id = t.id) = :a"
             " ORDER BY t.id LIMIT 1",
             {portfolioId, date, "%" + lowerText(number) + "%", "%" + lowerText(number) + "%", amountCents}, into,
             [&] { found = into[0].number; });
  return found;
}

// Collects the whole list first, so the caller can run other queries while working through it.
std::vector<std::int64_t> ids(soci::session& sql, const std::string& query, const SqlValues& values) {
  std::vector<std::int64_t> out;
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql, query, values, into, [&] { out.push_back(into[0].number); });
  return out;
}

}  // namespace

// Posts stored documents dated from the cut-over on that have no entry yet. Runs must come before
// run payments, because postRunPayment() asks for the run's entry. A document that resembles a
// manual entry is listed for reconciling instead, since posting it could count it twice. A
// repeated call passes over what was posted before.
json catchUp(soci::session& sql, std::int64_t portfolioId, std::int64_t userId) {
  const std::string cutover = posting_settings::read(sql, portfolioId).cutoverDate;
  if (cutover.empty()) throw ApiError(409, "Confirm the cut-over date before posting earlier documents.");
  json posted = json::array(), reconcile = json::array();
  // Amounts go into the report as text. The ledger transaction id is added only for a document
  // that has a lookalike.
  auto note = [&](json& list, const char* type, std::int64_t id, const std::string& number, const std::string& date,
                  std::int64_t cents, std::optional<std::int64_t> match = std::nullopt) {
    json row = {{"type", type}, {"id", id}, {"number", number}, {"date", date}, {"amount", money::centsText(cents)}};
    if (match) row["ledger_transaction_id"] = *match;
    list.push_back(std::move(row));
  };
  // The posted count is the growth of the ledger between two counts, so it tells how many entries
  // were made and not how many documents were looked at.
  const std::int64_t before =
      selectNumber(sql, "SELECT COUNT(*) FROM ledger_transactions WHERE portfolio_id = :p", {portfolioId});
  for (auto id : ids(sql,
                     "SELECT id FROM invoices WHERE portfolio_id = :p AND status NOT IN ('draft', 'void') AND "
                     "issue_date >= :c ORDER BY issue_date, id",
                     {portfolioId, cutover})) {
    // An invoice brought in with an opening balance has its entry under the other source type, so
    // both are checked.
    if (hasPostings(sql, portfolioId, "invoice", id) || hasPostings(sql, portfolioId, "opening_receivable", id))
      continue;
    auto v = invoices::require(sql, portfolioId, id);
    if (auto match = lookalike(sql, portfolioId, v.issueDate, v.totalCents, v.invoiceNumber)) {
      note(reconcile, "invoice", id, v.invoiceNumber, v.issueDate, v.totalCents, match);
      continue;
    }
    syncInvoice(sql, portfolioId, userId, v);
    note(posted, "invoice", id, v.invoiceNumber, v.issueDate, v.totalCents);
  }
  for (const auto& p : paymentColumns().all(
           sql, " FROM invoice_payments WHERE portfolio_id = :p AND payment_date >= :c ORDER BY payment_date, id",
           {portfolioId, cutover})) {
    if (hasPostings(sql, portfolioId, "payment", p.id)) continue;
    // A payment has no number of its own, so the number of its invoice is used to find a lookalike
    // and to name it in the report.
    auto v = invoices::require(sql, portfolioId, p.invoiceId);
    if (auto match = lookalike(sql, portfolioId, p.date, p.amountCents, v.invoiceNumber)) {
      note(reconcile, "payment", p.id, v.invoiceNumber, p.date, p.amountCents, match);
      continue;
    }
    postPayment(sql, portfolioId, userId, v, p);
    note(posted, "payment", p.id, v.invoiceNumber, p.date, p.amountCents);
  }
  // created_at is in UTC while the cut-over is a local date, so the limit is the moment that local
  // day begins. Credits have no document number, so there is no search for a lookalike.
  for (const auto& c : creditColumns().all(
           sql,
           " FROM client_credits WHERE portfolio_id = :p AND entry_type <> 'applied' AND created_at >= :c ORDER BY id",
           {portfolioId, calendar::dayStartUtc(cutover)})) {
    if (hasPostings(sql, portfolioId, "credit", c.id)) continue;
    postCredit(sql, portfolioId, userId, c);
    note(posted, "credit", c.id, "", localDateOf(c.createdAt), c.changeCents);
  }
  for (const auto& run : runColumns().all(
           sql,
           " FROM payroll_runs WHERE portfolio_id = :p AND status = 'processed' AND payment_date >= :c ORDER BY id",
           {portfolioId, cutover})) {
    if (hasPostings(sql, portfolioId, "payroll_run", run.id)) continue;
    const PayrollFigures f = figuresOf(sql, portfolioId, run.id);
    // What the debits of a manual payroll entry would add up to: in the worked example 20 000 + 1
    // 177.12 = 21 177.12.
    const std::int64_t debits = f.gross + f.employerTotal;
    if (auto match = lookalike(sql, portfolioId, run.paymentDate, debits, run.number)) {
      note(reconcile, "payroll_run", run.id, run.number, run.paymentDate, debits, match);
      continue;
    }
    postRun(sql, portfolioId, userId, run, f);
    note(posted, "payroll_run", run.id, run.number, run.paymentDate, debits);
  }
  std::vector<SqlSlot> into(5);
  for (auto& slot : into) slot.kind = SqlSlot::Kind::Number;
  // The date is the only text among the five columns.
  into[2].kind = SqlSlot::Kind::Text;
  struct Paid {
    std::int64_t id, runId;
    std::string date;
    std::int64_t bank, amount;
  };
  // The rows are gathered before any is posted, because the loop below runs queries of its own.
  std::vector<Paid> paid;
  selectInto(sql,
             "SELECT id, payroll_run_id, payment_date, bank_account_id, amount_cents FROM payroll_run_payments WHERE "
             "portfolio_id = :p AND payment_date >= :c AND reversed_at IS NULL ORDER BY id",
             {portfolioId, cutover}, into, [&] {
               paid.push_back({into[0].number, into[1].number, into[2].text, into[3].number, into[4].number});
             });
  for (const auto& p : paid) {
    if (hasPostings(sql, portfolioId, "payroll_payment", p.id)) continue;
    auto run = requireRow(
        runColumns().one(sql, " FROM payroll_runs WHERE id = :id AND portfolio_id = :p", {p.runId, portfolioId}),
        "Payroll run not found");
    postRunPayment(sql, portfolioId, userId, run, p.id, p.date, p.bank, p.amount);
    // Asks again because postRunPayment() stays silent when it skips, for instance when the run
    // was left for reconciling above. Only a payment that did post is reported.
    if (hasPostings(sql, portfolioId, "payroll_payment", p.id))
      note(posted, "payroll_payment", p.id, run.number, p.date, p.amount);
  }
  const std::int64_t count =
      selectNumber(sql, "SELECT COUNT(*) FROM ledger_transactions WHERE portfolio_id = :p", {portfolioId}) - before;
  json report = {{"cutover_date", cutover},
                 {"posted_count", count},
                 {"posted", std::move(posted)},
                 {"to_reconcile", std::move(reconcile)}};
  // A row is written even when nothing was posted, and catchUpLog() reads the report back from it.
  insertRecord(sql, "posting_catchups",
               Columns()
                   .set("portfolio_id", portfolioId)
                   .set("user_id", userId)
                   .set("cutover_date", cutover)
                   .set("posted_count", count)
                   .set("report", report.dump()));
  audit_events::record(sql, portfolioId, userId,
                       {"books",
                        "posting_settings",
                        std::to_string(portfolioId),
                        "catch_up",
                        nullptr,
                        {{"cutover_date", cutover}, {"posted_count", count}}});
  return {{"catchup", std::move(report)}};
}

// Returns the last ten catch-ups, newest first.
json catchUpLog(soci::session& sql, std::int64_t portfolioId) {
  json out = json::array();
  std::vector<SqlSlot> into(3);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT id, report, created_at FROM posting_catchups WHERE portfolio_id = :p ORDER BY id DESC LIMIT 10",
             {portfolioId}, into, [&] {
               json row = json::parse(into[1].text);
               // The id and time belong to the row and are not in the saved report, so they are
               // added on reading.
               row["id"] = into[0].number;
               row["created_at"] = into[2].text;
               out.push_back(std::move(row));
             });
  return {{"catchups", std::move(out)}};
}

// The order of steps matters: the draft gives the id, the opening entry is posted under it, and
// only then is the invoice issued. From then on syncInvoice() finds the opening entry and posts no
// income. The cut-over is not consulted, so the date may lie before it.
invoices::Invoice addOpeningReceivable(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                                       const OpeningReceivable& o) {
  if (o.amountCents <= 0) throw invalidField("amount", "The amount still owed must be more than zero.");
  if (!calendar::parse(o.date)) throw invalidField("date", "The date must be a date.");
  invoices::InvoiceFields f;
  f.clientId = o.clientId;
  f.invoiceNumber = o.invoiceNumber;
  f.status = "draft";  // posts nothing; issued below, once its opening entry stands
  f.issueDate = o.date;
  // Without a due date the invoice is due on its own date.
  f.dueDate = o.dueDate.empty() ? o.date : o.dueDate;
  f.notes = "Open invoice brought in from the previous system.";
  // The amount as one line of one unit: cents to ten-thousandths.
  f.lines =
      std::vector<invoices::LineInput>{{"Opening balance", 1000, o.amountCents * 100, std::nullopt, std::nullopt, 0}};
  invoices::Invoice draft = invoices::create(sql, portfolioId, f, userId);
  // The other side goes to equity and not to income, so an old debt does not show up as a new
  // sale.
  std::vector<Amount> amounts = {{"receivable", o.amountCents, "Opening balance of " + o.invoiceNumber},
                                 {"opening_balance_equity", -o.amountCents, "Opening balance of " + o.invoiceNumber}};
  post(sql, portfolioId, userId, o.date, "Opening balance of invoice " + o.invoiceNumber, o.invoiceNumber,
       "opening_receivable", draft.id, linesOf(amounts, posting_settings::require(sql, portfolioId, rolesOf(amounts))));
  invoices::setStatus(sql, portfolioId, draft.id, "pending", userId);
  // Read again because the draft still holds the status from before it was issued.
  return invoices::require(sql, portfolioId, draft.id);
}

// Moves money from the clearing account to the bank. A payout of 100000 with fees of 2500 debits
// the bank 97500 and fees 2500, and credits clearing 100000.
json recordGatewayPayout(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const GatewayPayout& g) {
  if (!calendar::parse(g.date)) throw invalidField("date", "The date must be a date.");
  if (g.grossCents <= 0) throw invalidField("amount", "The payout must be more than zero.");
  // Fees must stay below the payout, so the bank line is always above zero.
  if (g.feeCents < 0 || g.feeCents >= g.grossCents)
    throw invalidField("fees", "The fees must be zero or more and less than the payout.");
  if (selectNumber(sql,
                   "SELECT COUNT(*) FROM ledger_accounts WHERE id = :a AND portfolio_id = :p AND is_active = 1 AND "
                   "account_type = 'asset'",
                   {g.bankAccountId, portfolioId}) == 0)
    throw invalidField("bank_account_id", "Choose one of this business's active asset accounts.");
  if (g.gatewayId && selectNumber(sql, "SELECT COUNT(*) FROM payment_gateways WHERE id = :g AND portfolio_id = :p",
                                  {*g.gatewayId, portfolioId}) == 0)
    throw invalidField("gateway_id", "Choose one of this business's payment gateways.");
  // The same choice of role as for a gateway payment, so the payout credits the account which
  // those payments debited. Without a gateway id it is the shared one.
  const std::string clearingRole = gatewayClearingRole(sql, portfolioId, g.gatewayId.value_or(0));
  // Both roles are asked for at once, so one error names everything that is lacking.
  auto accounts = posting_settings::require(sql, portfolioId, {clearingRole, "gateway_fees"});
  const std::string what = "Gateway payout" + (g.reference.empty() ? "" : " " + g.reference);
  std::vector<ledger::LineInput> lines;
  ledger::LineInput bank, fees, clearing;
  bank.accountId = g.bankAccountId;
  bank.debitCents = g.grossCents - g.feeCents;
  bank.description = what;
  lines.push_back(bank);
  // Without fees the line is left out, as a line of zero would say nothing.
  if (g.feeCents > 0) {
    fees.accountId = accounts["gateway_fees"];
    fees.debitCents = g.feeCents;
    fees.description = "Gateway fees";
    lines.push_back(fees);
  }
  clearing.accountId = accounts[clearingRole];
  clearing.creditCents = g.grossCents;
  clearing.description = what;
  lines.push_back(clearing);
  // Built here and not through post(), because a payout has no stored row to give a source id and
  // the reply needs the transaction that was created.
  ledger::TransactionInput in;
  in.date = g.date;
  in.description = what;
  in.reference = g.reference;
  in.status = "allocated";
  in.sourceType = "gateway_payout";
  in.lines = std::move(lines);
  auto t = ledger::createTransaction(sql, portfolioId, userId, in);
  return {{"transaction", ledger::toJson(t)}};
}

}  // namespace vessra::postings
