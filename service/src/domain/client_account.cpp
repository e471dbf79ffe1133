/*
 * Builds a client's account statement from five queries: invoices, payments, payment reversals,
 * credit notes and credit entries. The rows are turned into one common Entry form with a signed
 * effect on the balance, then sorted together by date, time and rank. A single pass adds up the
 * balance over the whole list and outputs just the rows of the requested page. Sorting must come
 * before that pass, since each shown balance depends on the entries ahead of it.
 */
#include "domain/client_account.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/calendar.hpp"
#include "domain/clients.hpp"
#include "domain/money.hpp"
#include "domain/wire.hpp"
#include "store/bound_query.hpp"

namespace vessra::client_account {
namespace {

// amountCents is the figure shown for the entry, while changeCents is its signed effect on what
// the client owes. The two differ where money only moves within the account: a payment from credit
// has an amount but a change of 0.
struct Entry {
  std::string date, kind, reference, description, stamp;
  std::int64_t amountCents = 0, changeCents = 0, id = 0;
  // Within one second: documents, then credit added, then payments, then what moves credit.
  int rank = 0;
};

// The Johannesburg date of a stored UTC stamp.
std::string localDate(const std::string& stamp) {
  // Johannesburg is two hours ahead of UTC, so a stamp belongs either to its UTC day or to the
  // next one: 22:30 UTC on 1 March is already 2 March there. The comparison is on text, so the
  // stamp and dayStartUtc() must share one format.
  std::string utcDay = stamp.substr(0, 10), next = calendar::daysBefore(utcDay, -1);
  return stamp >= calendar::dayStartUtc(next) ? next : utcDay;
}

// Makes one slot per selected column, in the order of the SELECT list. The row handlers read the
// slots by index, so the kinds, the columns and the indexes must change together.
std::vector<SqlSlot> slots(std::initializer_list<SqlSlot::Kind> kinds) {
  std::vector<SqlSlot> s;
  for (auto k : kinds) {
    s.emplace_back();
    s.back().kind = k;
  }
  return s;
}
constexpr auto N = SqlSlot::Kind::Number;
constexpr auto T = SqlSlot::Kind::Text;

// A method not listed here is shown as stored.
std::string methodWord(const std::string& method) {
  if (method == "eft") return "EFT";
  if (method == "cash") return "Cash";
  if (method == "credit_card") return "Card";
  if (method == "credit") return "Credit applied";
  if (method == "gateway") return "Online payment";
  return method;
}

}  // namespace

json entries(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId, const paging::Page& page) {
  // Runs before the queries, so an unknown client ends the call here instead of giving an empty
  // account.
  clients::require(sql, portfolioId, clientId);
  std::vector<Entry> all;
  // Shared by the five queries below, each of which names the portfolio first and the client
  // second.
  const SqlValues scope = {portfolioId, clientId};

  auto inv = slots({N, T, T, N, T});
  // Drafts are left out because they are not owed yet. An issued invoice raises the balance by its
  // total.
  selectInto(sql,
             "SELECT id, invoice_number, issue_date, total_cents, created_at FROM invoices WHERE portfolio_id = :p AND "
             "client_id = :c AND status <> 'draft'",
             scope, inv, [&] {
               all.push_back({inv[2].text, "invoice", inv[1].text, "Invoice", inv[4].text, inv[3].number, inv[3].number,
                              inv[0].number, 0});
             });

  // Payments and their reversals: credit applied moves the client's own money onto an
  // invoice, so it and its reversal change nothing (the credit ledger shows the other side).
  auto pay = slots({N, T, T, N, T, T});
  selectInto(sql,
             "SELECT p.id, i.invoice_number, p.payment_date, p.amount_cents, p.payment_method, p.created_at FROM "
             "invoice_payments p JOIN invoices i ON i.id = p.invoice_id WHERE p.portfolio_id = :p AND i.client_id = :c",
             scope, pay, [&] {
               // A payment of 5000 cents by EFT changes the balance by -5000, one from credit by
               // 0.
               bool credit = pay[4].text == "credit";
               all.push_back({pay[2].text, "payment", pay[1].text, "Payment · " + methodWord(pay[4].text), pay[5].text,
                              pay[3].number, credit ? 0 : -pay[3].number, pay[0].number, 2});
             });
  auto rev = slots({N, T, T, N, T, T, T});
  selectInto(sql,
             "SELECT r.id, i.invoice_number, r.reversal_date, r.amount_cents, p.payment_method, r.reason, r.created_at "
             "FROM payment_reversals r JOIN invoice_payments p ON p.id = r.payment_id JOIN invoices i ON i.id = "
             "r.invoice_id WHERE r.portfolio_id = :p AND i.client_id = :c",
             scope, rev, [&] {
               bool credit = rev[4].text == "credit";
               all.push_back({rev[2].text, "reversal", rev[1].text, "Payment reversed: " + rev[5].text, rev[6].text,
                              rev[3].number, credit ? 0 : rev[3].number, rev[0].number, 4});
             });

  // A credit note lowers what is owed by what it took off the invoice; the rest is the client's
  // credit (a row of its own below) or was refunded. Its void puts the same back.
  auto cn = slots({N, T, T, T, N, T, T, T});
  selectInto(sql,
             "SELECT id, credit_number, credit_date, invoice_number, applied_cents, reason, created_at, "
             "COALESCE(void_date, '') FROM credit_notes WHERE portfolio_id = :p AND client_id = :c",
             scope, cn, [&] {
               all.push_back({cn[2].text, "credit_note", cn[1].text,
                              "Credit note on invoice " + cn[3].text + ": " + cn[5].text, cn[6].text, cn[4].number,
                              -cn[4].number, cn[0].number, 2});
               // A voided note gives a second entry that cancels the first. It reuses the note's
               // creation stamp, so when both fall on the same day rank 4 is what places the void
               // after the note's rank 2.
               if (!cn[7].text.empty())
                 all.push_back({cn[7].text, "credit_note_void", cn[1].text, "Credit note voided", cn[6].text,
                                cn[4].number, cn[4].number, cn[0].number, 4});
             });

  // Credit added or removed by hand lowers or raises what the client owes on balance.
  auto cr = slots({N, N, T, T, T});
  selectInto(sql,
             "SELECT id, change_cents, entry_type, notes, created_at FROM client_credits WHERE portfolio_id = :p AND "
             "client_id = :c",
             scope, cr, [&] {
               const std::string& type = cr[2].text;
               // These two types are the other side of a credit payment and its reversal, so they
               // change nothing. Letting them count would take the same money off twice.
               bool internal = type == "applied" || type == "returned";
               // The sign gives the default wording; the known types below replace it, and the
               // notes are added to whichever text was chosen.
               std::string description = cr[1].number >= 0 ? "Credit added" : "Credit removed";
               if (type == "applied") description = "Credit applied to an invoice";
               if (type == "returned") description = "Credit returned";
               if (type == "credit_note") description = "Credit from a credit note";
               if (type == "credit_note_void") description = "Credit withdrawn with a voided credit note";
               if (!cr[3].text.empty()) description += ": " + cr[3].text;
               // Credit rows carry a stamp only: dated by its day in Johannesburg.
               all.push_back({localDate(cr[4].text), "credit", "", description, cr[4].text,
                              cr[1].number < 0 ? -cr[1].number : cr[1].number, internal ? 0 : -cr[1].number,
                              cr[0].number, internal ? 3 : 1});
             });

  // The queries have no ORDER BY, so the order is set here. The stable sort keeps entries that tie
  // on date, second and rank in the order they were added.
  std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
    if (a.date != b.date) return a.date < b.date;
    // The first 19 characters reach down to the second. Fractions are ignored when testing for a
    // tie, so rank decides between entries written within one second.
    if (a.stamp.substr(0, 19) != b.stamp.substr(0, 19)) return a.stamp < b.stamp;
    return a.rank < b.rank;
  });
  json rows = json::array();
  std::int64_t balance = 0;
  const auto total = static_cast<std::int64_t>(all.size());
  for (std::int64_t i = 0; i < total; ++i) {
    const Entry& e = all[static_cast<std::size_t>(i)];
    // Added before the page test, so entries on earlier pages count as well. With an offset of 50,
    // the first row shown already includes the 50 entries ahead of it.
    balance += e.changeCents;
    if (i < page.offset() || i >= page.offset() + page.perPage) continue;
    // The ids come from different tables and can coincide, so the kind is put in front:
    // "invoice-7" and "payment-7" are distinct rows.
    rows.push_back({{"id", e.kind + "-" + std::to_string(e.id)},
                    {"date", e.date},
                    {"kind", e.kind},
                    {"reference", e.reference},
                    {"description", e.description},
                    {"amount", money::centsText(e.amountCents)},
                    {"change", money::centsText(e.changeCents)},
                    {"balance", money::centsText(balance)}});
  }
  json out = wire::listReply("entries", std::move(rows), page, total);
  // The closing balance of the whole account, whichever page was asked for.
  out["balance"] = money::centsText(balance);
  return out;
}

}  // namespace vessra::client_account
