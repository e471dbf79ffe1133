/*
 * Puts together a client's statement of account and gives it out as JSON, as a file name and as a
 * mail with the PDF attached. The build step checks the client, then takes the items open on the
 * end date, whose ageing buckets give the amount due in both modes. Activity mode adds an opening
 * balance and the dated movements, each with a running balance. The output functions read only the
 * finished statement, so the JSON and the mail quote the same amount.
 */
#include "domain/customer_statements.hpp"

#include <cctype>

#include "core/calendar.hpp"
#include "domain/clients.hpp"
#include "domain/money.hpp"
#include "domain/portfolios.hpp"
#include "store/bound_query.hpp"

namespace vessra::customer_statements {
namespace {

// The company name wins over the person's. Otherwise first and last name are joined, with a space
// only when both are present; the result is empty when all three are.
std::string clientName(const clients::Client& c) {
  if (!c.company.empty()) return c.company;
  std::string name = c.firstName;
  if (!c.lastName.empty()) name += (name.empty() ? "" : " ") + c.lastName;
  return name;
}

// Empty parts are skipped along with their line break, so a client without a state or postal code
// gets no blank line.
std::string clientAddress(const clients::Client& c) {
  std::string out;
  for (const auto* part : {&c.address, &c.city, &c.state, &c.zipCode, &c.country})
    if (!part->empty()) out += (out.empty() ? "" : "\n") + *part;
  return out;
}

// Invoices (never drafts), payments and credit notes of the client dated in [from, to], in date
// order; an invoice comes before a payment of the same day.
std::vector<Line> movements(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId,
                            const std::string& from, const std::string& to) {
  std::vector<Line> lines;
  std::vector<SqlSlot> into(4);
  into[0].kind = into[1].kind = into[2].kind = SqlSlot::Kind::Text;
  into[3].kind = SqlSlot::Kind::Number;
  // Values are bound by position, four for each of the five selects, so another select needs its
  // own four. Rows of one day sort by the kind's name: credit_note, credit_note_void, invoice,
  // payment, reversal; renaming a kind can change that order. A voided credit note stays listed on
  // its credit date and is cancelled by a second row on its void date. While void_date is NULL the
  // comparison fails and that second row does not appear.
  selectInto(sql,
             "SELECT issue_date, 'invoice', invoice_number, total_cents FROM invoices WHERE portfolio_id = :p "
             "AND client_id = :c AND status NOT IN ('draft', 'void') AND issue_date >= :f AND issue_date <= :t "
             "UNION ALL SELECT p.payment_date, 'payment', i.invoice_number, p.amount_cents FROM invoice_payments p "
             "JOIN invoices i ON i.id = p.invoice_id AND i.portfolio_id = p.portfolio_id WHERE p.portfolio_id = :p2 "
             "AND i.client_id = :c2 AND i.status <> 'draft' AND p.payment_date >= :f2 AND p.payment_date <= :t2 "
             // A reversed payment stands as paid and then taken back, each on its own date.
             "UNION ALL SELECT r.reversal_date, 'reversal', i.invoice_number, r.amount_cents FROM payment_reversals r "
             "JOIN invoices i ON i.id = r.invoice_id AND i.portfolio_id = r.portfolio_id WHERE r.portfolio_id = :p3 "
             "AND i.client_id = :c3 AND r.reversal_date >= :f3 AND r.reversal_date <= :t3 "
             // A credit note lowers the invoice by what it took off its balance; a void puts it back.
             "UNION ALL SELECT credit_date, 'credit_note', credit_number, applied_cents FROM credit_notes WHERE "
             "portfolio_id = :p4 AND client_id = :c4 AND applied_cents > 0 AND credit_date >= :f4 AND credit_date <= "
             ":t4 UNION ALL SELECT void_date, 'credit_note_void', credit_number, applied_cents FROM credit_notes WHERE "
             "portfolio_id = :p5 AND client_id = :c5 AND applied_cents > 0 AND void_date >= :f5 AND void_date <= :t5 "
             "ORDER BY 1, 2, 3",
             {portfolioId, clientId, from, to, portfolioId, clientId, from, to, portfolioId, clientId, from, to,
              portfolioId, clientId, from, to, portfolioId, clientId, from, to},
             into, [&] {
               // The texts fill date, kind and reference in the order Line declares them. Payments
               // and credit notes go to the credit side; invoices, reversals and voided credit
               // notes raise what is owed and go to the debit side. The balance stays 0 here,
               // since it depends on the opening balance that build works out.
               Line line{into[0].text, into[1].text, into[2].text};
               (line.kind == "payment" || line.kind == "credit_note" ? line.creditCents : line.debitCents) =
                   into[3].number;
               lines.push_back(std::move(line));
             });
  return lines;
}

}  // namespace

// The match is exact, including case, and uses the same two words that toJson writes as the type.
std::optional<Mode> modeOf(const std::string& text) {
  if (text == "open_item") return Mode::OpenItem;
  if (text == "activity") return Mode::Activity;
  return std::nullopt;
}

Statement build(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId, Mode mode,
                const std::string& startDate, const std::string& endDate) {
  auto client = clients::require(sql, portfolioId, clientId);
  auto business = portfolios::brief(sql, portfolioId, "");
  Statement s;
  s.mode = mode;
  s.clientId = clientId;
  s.business = business.value("trading_name", "");
  if (s.business.empty()) s.business = business.value("name", "");
  s.clientName = clientName(client);
  s.clientEmail = client.email;
  s.clientAddress = clientAddress(client);
  s.endDate = endDate;
  // Read as at the end date in both modes, so the amount due comes from the open items and not
  // from the last running balance.
  s.openItems = ageing::openItems(sql, portfolioId, endDate, clientId);
  for (const auto& item : s.openItems) s.buckets.add(item.daysPastDue, item.balanceCents);
  if (mode == Mode::Activity) {
    s.startDate = startDate;
    // The opening balance is what was open at the end of the day before. For a start of 2024-03-01
    // that is 2024-02-29, so movements of 1 March appear only as lines and are not counted twice.
    const std::string dayBefore = calendar::daysBefore(startDate, 1);
    for (const auto& item : ageing::openItems(sql, portfolioId, dayBefore, clientId))
      s.openingCents += item.balanceCents;
    std::int64_t running = s.openingCents;
    s.lines = movements(sql, portfolioId, clientId, startDate, endDate);
    // Relies on the lines being in date order. From an opening 10000, an invoice of 5000 gives
    // 15000 and a payment of 12000 then gives 3000.
    for (auto& line : s.lines) line.balanceCents = running += line.debitCents - line.creditCents;
  }
  return s;
}

// An open item statement has a null start date, a zero opening balance and no lines, because build
// fills those only for activity.
json toJson(const Statement& s) {
  json items = json::array();
  for (const auto& item : s.openItems) items.push_back(ageing::toJson(item));
  json lines = json::array();
  for (const auto& l : s.lines)
    lines.push_back({{"date", l.date},
                     {"kind", l.kind},
                     {"reference", l.reference},
                     {"debit", money::centsText(l.debitCents)},
                     {"credit", money::centsText(l.creditCents)},
                     {"balance", money::centsText(l.balanceCents)}});
  return {{"type", s.mode == Mode::Activity ? "activity" : "open_item"},
          {"client_id", s.clientId},
          {"client_name", s.clientName},
          {"client_email", s.clientEmail},
          {"start_date", s.mode == Mode::Activity ? json(s.startDate) : json(nullptr)},
          {"end_date", s.endDate},
          {"opening_balance", money::centsText(s.openingCents)},
          {"open_items", items},
          {"lines", lines},
          {"ageing", s.buckets.toJson()},
          {"amount_due", money::centsText(s.buckets.total())}};
}

// Each run of other characters becomes one hyphen, with none at the start or end: "Smith & Sons
// (Pty) Ltd" gives "Smith-Sons-Pty-Ltd". A name that leaves nothing usable is replaced by the
// client id, so the file name always has a middle part.
std::string fileName(const Statement& s) {
  std::string name;
  for (char c : s.clientName) {
    // The cast matters because isalnum is undefined for negative values, which bytes of non-ASCII
    // text can be where char is signed.
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    else if (!name.empty() && name.back() != '-') name += '-';
    // Checked after each character, so the name stops at 40; a hyphen left at the cut is removed
    // below.
    if (name.size() >= 40) break;
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  return "statement_" + (name.empty() ? std::to_string(s.clientId) : name) + "_" + s.endDate + ".pdf";
}

// The caller passes the PDF already drawn. It should come from this same statement, since the body
// quotes its end date and total.
MailMessage composeMail(const Statement& s, const std::string& pdf, const std::string& toEmail) {
  MailMessage m;
  m.to = toEmail;
  m.subject = mailSubject("Statement of account from ", s.business);
  m.body = "Hello " + s.clientName + ",\n\nPlease find attached your statement of account with " + s.business +
           " as at " + s.endDate + ". The amount due is " + money::centsText(s.buckets.total()) +
           ".\n\nIf you have already paid, thank you, and please disregard this message.\n\n" + s.business + "\n";
  m.attachments.push_back({fileName(s), "application/pdf", pdf});
  return m;
}

// Keeps the order of the aged debtors report, so the largest-first promise rests on agedDebtors.
std::vector<std::int64_t> clientsWithBalance(soci::session& sql, std::int64_t portfolioId, const std::string& asOf) {
  auto report = ageing::agedDebtors(sql, portfolioId, asOf);
  std::vector<std::int64_t> ids;
  for (const auto& d : report.debtors) ids.push_back(d.clientId);
  return ids;
}

}  // namespace vessra::customer_statements
