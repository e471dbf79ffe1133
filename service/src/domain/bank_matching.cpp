/*
 * Pairs bank statement lines with the documents their money settles, and undoes such pairs. Open
 * documents are read with SQL and scored against a line; match then claims the line, records a
 * payment for each settlement through payments or postings, and keeps a bank_line_matches row
 * naming that payment, which unmatch later follows to reverse it. The sign of the line picks the
 * side: positive cents go with invoices, negative with payroll runs. The line's status guards both
 * changes. Both can throw after they have written, so they need a surrounding transaction that
 * rolls back on an exception.
 */
#include "domain/bank_matching.hpp"

#include <algorithm>
#include <cstdlib>

#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "domain/bank_accounts.hpp"
#include "domain/money.hpp"
#include "domain/payments.hpp"
#include "domain/postings.hpp"
#include "domain/repository.hpp"
#include "store/bound_query.hpp"
#include "store/store.hpp"

namespace vessra::bank_matching {
namespace {

// Works byte by byte. The cast matters: std::tolower is undefined for a negative char, which bytes
// above 127 can be.
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An empty needle is refused because find("") succeeds at position 0, which would give a document
// without a number points on every line.
bool holds(const std::string& haystack, const std::string& needle) {
  return !needle.empty() && lower(haystack).find(lower(needle)) != std::string::npos;
}

// Drops the sign, so a line of money out (-150000) can be compared with open amounts and
// settlements, which are positive.
std::int64_t sizeOf(const bank_lines::Line& line) {
  return line.amountCents < 0 ? -line.amountCents : line.amountCents;
}

// A run counts as unpaid while it has no payroll_run_payments row with reversed_at empty, so a run
// whose payment was reversed is listed again. match checks against this same list before it pays a
// run.
std::vector<Candidate> unpaidRuns(soci::session& sql, std::int64_t portfolioId) {
  std::vector<Candidate> out;
  std::vector<SqlSlot> into(5);
  // Slots follow the order of the selected columns; those not marked Number are read as text.
  // Changing the SELECT means changing these indexes too.
  into[0].kind = into[4].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT r.id, r.run_number, r.payment_date, r.pay_period_start || ' to ' || r.pay_period_end, "
             "CAST(COALESCE((SELECT SUM(s.net_cents) FROM payslips s WHERE s.portfolio_id = r.portfolio_id AND "
             "s.payroll_run_id = r.id), 0) AS BIGINT) FROM payroll_runs r WHERE r.portfolio_id = :p AND r.status = "
             "'processed' AND r.run_type <> 'reversal' AND NOT EXISTS (SELECT 1 FROM payroll_run_payments x WHERE "
             "x.portfolio_id = r.portfolio_id AND x.payroll_run_id = r.id AND x.reversed_at IS NULL) ORDER BY "
             "r.payment_date, r.id",
             {portfolioId}, into, [&] {
               // A run without payslips sums to 0 through COALESCE: there is no net pay for a line
               // to settle.
               if (into[4].number <= 0) return;
               Candidate c;
               c.documentType = "payroll_run";
               c.documentId = into[0].number;
               c.number = into[1].text;
               c.date = into[2].text;
               c.name = "Net pay " + into[3].text;
               c.openCents = into[4].number;
               out.push_back(c);
             });
  return out;
}

}  // namespace

// Adds up independent points, at most 50 + 20 + 20 + 10. A line of 7500 cents against 10000 open,
// dated 15 days apart and quoting the document's number, gets 30 * 7500 / 10000 = 22, then 20 -
// 300 / 30 = 10, then 20: 52 in all.
int score(const bank_lines::Line& line, const Candidate& c) {
  const std::int64_t cents = sizeOf(line);
  int s = 0;
  // A line larger than the open amount gets nothing here. The multiplication comes before the
  // division, as the share alone would round down to 0 in integers.
  if (cents == c.openCents) s += 50;
  else if (c.openCents > 0 && cents < c.openCents)
    s += static_cast<int>(30 * cents / c.openCents);  // a part payment scores by its share
  // When either date cannot be parsed the date points are left out and the rest of the score still
  // counts.
  auto lineDay = calendar::parse(line.lineDate), docDay = calendar::parse(c.date);
  if (lineDay && docDay) {
    const long days = std::labs(static_cast<long>(calendar::daysBetween(*docDay, *lineDay)));
    // The distance is absolute, so a line before the document scores like one after it. 10 days
    // give 20 - 200 / 30 = 14, and 30 days give 0.
    if (days <= 30) s += static_cast<int>(20 - (20 * days) / 30);
  }
  if (holds(line.reference, c.number) || holds(line.description, c.number)) s += 20;
  // One or two characters would turn up by chance inside other words. The size is in bytes, not
  // letters.
  if (c.documentType == "invoice" && c.name.size() >= 3 && holds(line.description, c.name)) s += 10;
  return s;
}

std::vector<Candidate> openInvoices(soci::session& sql, std::int64_t portfolioId,
                                    std::optional<std::int64_t> clientId) {
  std::vector<Candidate> out;
  BoundQuery q;
  q.values = {portfolioId};
  // The client condition joins the WHERE text and its value follows the portfolio's, in the order
  // the placeholders stand in the statement.
  if (clientId) q.add("client_id = :c", {*clientId});
  std::vector<SqlSlot> into(6);
  into[0].kind = into[4].kind = into[5].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT id, invoice_number, issue_date, CASE WHEN client_company <> '' THEN client_company ELSE "
             "client_name END, total_cents - paid_cents, COALESCE(client_id, 0) FROM invoices WHERE portfolio_id = :p "
             "AND status IN ('sent', 'pending') AND total_cents > paid_cents" +
                 q.where + " ORDER BY issue_date, id",
             q.values, into, [&] {
               Candidate c;
               c.documentType = "invoice";
               c.documentId = into[0].number;
               c.number = into[1].text;
               c.date = into[2].text;
               c.name = into[3].text;
               c.openCents = into[4].number;
               // COALESCE turns a missing client into 0, and 0 leaves clientId unset, which toJson
               // writes as null.
               if (into[5].number != 0) c.clientId = into[5].number;
               out.push_back(c);
             });
  return out;
}

std::vector<Candidate> candidates(soci::session& sql, std::int64_t portfolioId, const bank_lines::Line& line) {
  // A line of zero cents has no direction, so it gets no candidates.
  std::vector<Candidate> out = line.amountCents > 0   ? openInvoices(sql, portfolioId)
                               : line.amountCents < 0 ? unpaidRuns(sql, portfolioId)
                                                      : std::vector<Candidate>{};
  for (auto& c : out) c.score = score(line, c);
  // The sort is stable so that equal scores keep the queries' order, oldest document first and
  // then by id.
  std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  return out;
}

json toJson(const Candidate& c) {
  return {{"document_type", c.documentType},
          {"document_id", c.documentId},
          {"number", c.number},
          {"name", c.name},
          {"date", c.date},
          {"open_amount", money::centsText(c.openCents)},
          {"client_id", c.clientId ? json(*c.clientId) : json(nullptr)},
          {"score", c.score}};
}

// Works in a fixed order: claim the line, check the amounts as a whole, then pay document by
// document. Checks specific to a document run inside the loop, so a later settlement can fail
// after earlier ones were recorded.
bank_lines::Line match(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t lineId,
                       const std::vector<Settlement>& settlements) {
  bank_lines::Line line = bank_lines::require(sql, portfolioId, lineId);
  // The line is claimed first: of two matches at once, the second finds it taken.
  if (execute(sql,
              "UPDATE bank_statement_lines SET status = 'matched', updated_at = :u WHERE id = :id AND portfolio_id = "
              ":p AND status = 'unmatched'",
              {nowIso(), lineId, portfolioId}) == 0)
    throw ApiError(409, "This statement line is already " + line.status + ".");
  if (settlements.empty()) throw invalidField("settlements", "Choose at least one document the line settles.");
  std::int64_t total = 0;
  // Each amount must be above zero, so one settlement cannot offset another to reach the line's
  // total.
  for (const auto& s : settlements) {
    if (s.cents <= 0) throw invalidField("settlements", "Every amount settled must be more than zero.");
    total += s.cents;
  }
  // A line of 10000 cents takes 6000 + 4000 but not 6000 + 3000. A line of zero cents fails here
  // too, since the total is above zero by now.
  if (total != sizeOf(line))
    throw invalidField("settlements", "The amounts settled (" + money::centsText(total) +
                                          ") must add up to the line's " + money::centsText(sizeOf(line)) + ".");
  auto bank = bank_accounts::require(sql, portfolioId, line.bankAccountId);
  std::optional<std::int64_t> firstTransaction;
  for (const auto& s : settlements) {
    std::int64_t paymentId = 0;
    std::string sourceType;
    if (s.documentType == "invoice") {
      if (line.amountCents < 0) throw invalidField("settlements", "Money paid out cannot settle an invoice.");
      payments::PaymentInput in;
      in.amountCents = s.cents;
      in.paymentDate = line.lineDate;
      in.method = "eft";
      in.notes = "Bank line " + std::to_string(line.id) + (line.reference.empty() ? "" : ": " + line.reference);
      in.userId = userId;
      in.bankAccountId = bank.ledgerAccountId;
      // The bank statement is the evidence of the date: a receipt before the invoice's date (a
      // deposit) is what happened, not a typing slip to confirm.
      in.confirmedBeforeInvoiceDate = true;
      payments::record(sql, portfolioId, s.documentId, in);
      // The new payment is found as the highest id for this invoice, which relies on ids rising as
      // payments are recorded.
      paymentId = selectNumber(sql, "SELECT MAX(id) FROM invoice_payments WHERE portfolio_id = :p AND invoice_id = :i",
                               {portfolioId, s.documentId});
      sourceType = "payment";
    } else if (s.documentType == "payroll_run") {
      if (line.amountCents > 0) throw invalidField("settlements", "Money received cannot pay a payroll run.");
      // Read again for each run instead of once before the loop, so that payments recorded earlier
      // in this loop are taken into account.
      auto open = unpaidRuns(sql, portfolioId);
      auto it =
          std::find_if(open.begin(), open.end(), [&](const Candidate& c) { return c.documentId == s.documentId; });
      if (it == open.end()) throw ApiError(409, "This payroll run is not processed or is already paid.");
      if (it->openCents != s.cents)
        throw invalidField("settlements",
                           "A payroll run is paid its whole net pay of " + money::centsText(it->openCents) + ".");
      json paid =
          postings::recordRunPayment(sql, portfolioId, userId, s.documentId, line.lineDate, bank.ledgerAccountId);
      paymentId = paid["payment"]["id"].get<std::int64_t>();
      sourceType = "payroll_payment";
    } else {
      throw invalidField("settlements", "A line settles invoices or payroll runs.");
    }
    // source_id is compared as text, hence to_string. MIN takes the earliest transaction of the
    // payment, and 0 is treated as no posting.
    const std::int64_t posted =
        selectNumber(sql,
                     "SELECT MIN(id) FROM ledger_transactions WHERE portfolio_id = :p AND source_type = :s AND "
                     "source_id = :i",
                     {portfolioId, sourceType, std::to_string(paymentId)});
    if (posted != 0 && !firstTransaction) firstTransaction = posted;
    // payment_id is what unmatch needs to find the payment again; without this row the payment
    // could not be undone through the line.
    insertRecord(sql, "bank_line_matches",
                 Columns()
                     .set("portfolio_id", portfolioId)
                     .set("bank_line_id", lineId)
                     .set("document_type", s.documentType)
                     .set("document_id", s.documentId)
                     .set("payment_id", paymentId)
                     .set("amount_cents", s.cents)
                     .set("ledger_transaction_id", nullable(posted != 0 ? std::optional(posted) : std::nullopt))
                     .set("created_by", userId));
  }
  // Set to NULL when no settlement led to a ledger transaction.
  execute(sql, "UPDATE bank_statement_lines SET ledger_transaction_id = :t WHERE id = :id AND portfolio_id = :p",
          {nullable(firstTransaction), lineId, portfolioId});
  return bank_lines::require(sql, portfolioId, lineId);
}

// Undoes a match by reversing the payments named in the line's current bank_line_matches rows. The
// rows are kept and stamped, so a line can be matched anew without losing its earlier matches.
bank_lines::Line unmatch(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t lineId,
                         const std::string& reason) {
  bank_lines::Line line = bank_lines::require(sql, portfolioId, lineId);
  // The status condition makes this update the guard: a second call changes no row and gets the
  // 409 before any payment is reversed.
  if (execute(sql,
              "UPDATE bank_statement_lines SET status = 'unmatched', ledger_transaction_id = NULL, updated_at = :u "
              "WHERE id = :id AND portfolio_id = :p AND status = 'matched'",
              {nowIso(), lineId, portfolioId}) == 0)
    throw ApiError(409, "Only a matched statement line can be unmatched.");
  struct Row {
    std::int64_t id = 0, documentId = 0, paymentId = 0;
    std::string documentType;
  };
  // The rows are gathered first because the reversals below run their own statements on the same
  // session.
  std::vector<Row> rows;
  std::vector<SqlSlot> into(4);
  into[0].kind = into[1].kind = into[2].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT id, document_id, payment_id, document_type FROM bank_line_matches WHERE portfolio_id = :p AND "
             "bank_line_id = :l AND undone_at IS NULL ORDER BY id",
             {portfolioId, lineId}, into, [&] {
               rows.push_back({into[0].number, into[1].number, into[2].number, into[3].text});
             });
  const std::string today = calendar::today();
  const std::string why = reason.empty() ? "Bank match undone" : reason;
  for (const auto& r : rows) {
    // Anything but a payroll run is reversed as an invoice payment, so a new document type needs
    // its own branch here as well as in match.
    if (r.documentType == "payroll_run") {
      postings::reverseRunPayment(sql, portfolioId, userId, r.paymentId, std::max(today, line.lineDate), why);
    } else {
      payments::ReversalInput in;
      in.reason = why;
      // The reversal is never dated before the line: with today 2026-03-10 and a line of
      // 2026-03-12 it gets 2026-03-12. Comparing the texts gives the later date as long as both
      // are written year first.
      in.reversalDate = std::max(today, line.lineDate);
      in.userId = userId;
      payments::reverse(sql, portfolioId, r.documentId, r.paymentId, in);
    }
    // undone_at takes the row out of the current match: the query above and matchesOf read only
    // rows where it is empty.
    execute(sql, "UPDATE bank_line_matches SET undone_at = :t, updated_at = :u WHERE id = :id AND portfolio_id = :p",
            {nowIso(), nowIso(), r.id, portfolioId});
  }
  return bank_lines::require(sql, portfolioId, lineId);
}

// Each join is tied to the document type, because an invoice and a payroll run can have the same
// id. The number is empty when neither join finds the document.
json matchesOf(soci::session& sql, std::int64_t portfolioId, std::int64_t lineId) {
  json out = json::array();
  std::vector<SqlSlot> into(5);
  into[1].kind = into[2].kind = into[3].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT m.document_type, m.document_id, m.payment_id, m.amount_cents, COALESCE(i.invoice_number, "
             "r.run_number, '') FROM bank_line_matches m LEFT JOIN invoices i ON m.document_type = 'invoice' AND "
             "i.id = m.document_id LEFT JOIN payroll_runs r ON m.document_type = 'payroll_run' AND r.id = "
             "m.document_id WHERE m.portfolio_id = :p AND m.bank_line_id = :l AND m.undone_at IS NULL ORDER BY m.id",
             {portfolioId, lineId}, into, [&] {
               out.push_back({{"document_type", into[0].text},
                              {"document_id", into[1].number},
                              {"payment_id", into[2].number},
                              {"amount", money::centsText(into[3].number)},
                              {"number", into[4].text}});
             });
  return {{"matches", out}};
}

}  // namespace vessra::bank_matching
