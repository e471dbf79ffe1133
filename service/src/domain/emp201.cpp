/*
 * Works out, stores and settles a portfolio's monthly employment tax return, in whole cents.
 * Payslip totals are summed per month and chained from the start of the half-year, so that unused
 * incentive moves forward. Finalising freezes that result as a row; payments are then checked
 * against the frozen figures, and both steps leave an audit record and, where postings apply, a
 * ledger transaction. The read side sets frozen figures beside freshly computed ones. No
 * transaction is opened here, so a caller must wrap each write for its steps to succeed or fail
 * together.
 */
#include "domain/emp201.hpp"

#include <algorithm>

#include "core/calendar.hpp"
#include "domain/audit_events.hpp"
#include "domain/ledger_transactions.hpp"
#include "domain/money.hpp"
#include "domain/posting_settings.hpp"
#include "domain/postings.hpp"
#include "domain/repository.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::emp201 {
namespace {

// Amounts go out as text, which csv relies on when it reads the figures back as strings.
json rand(std::int64_t cents) { return money::centsText(cents); }

// Reads by fixed position, so the text must already have the shape requirePeriod enforces:
// "2026-03" gives 2026 here and 3 from monthOf.
int yearOf(const std::string& p) { return std::stoi(p.substr(0, 4)); }
int monthOf(const std::string& p) { return std::stoi(p.substr(5, 2)); }

// The zero padding carries meaning: periods are compared and sorted as text, and "2026-9" would
// sort after "2026-10".
std::string periodOf(int year, int month) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d", year, month);
  return buf;
}

// The month a payslip counts in: its run's payment date, or for a reversal the payment date
// of the run it reverses, so a correction lands on the month it corrects.
const char* const kMonthPayslips =
    " FROM payslips s JOIN payroll_runs r ON r.id = s.payroll_run_id AND r.portfolio_id = s.portfolio_id"
    " LEFT JOIN payroll_runs o ON o.id = r.reverses_run_id AND o.portfolio_id = r.portfolio_id"
    " WHERE s.portfolio_id = :p AND r.status IN ('processed', 'reversed')"
    " AND COALESCE(o.payment_date, r.payment_date) >= :from AND COALESCE(o.payment_date, r.payment_date) <= :to";

// Totals one month only and leaves the brought, used and carried incentive at 0 for current to
// fill in. If a run paid on 2026-03-25 is reversed by a run dated 2026-05-10, the payslips of both
// fall in 2026-03. The count is of payslip rows, so reversing ones add to it while their amounts
// offset.
Figures sums(soci::session& sql, std::int64_t portfolioId, const std::string& period) {
  Figures f;
  std::vector<SqlSlot> into(6);
  for (auto& slot : into) slot.kind = SqlSlot::Kind::Number;
  // The bounds are compared as text, so "-31" closes any month: "2026-02-28" sorts below
  // "2026-02-31" and "2026-03-01" above it. COALESCE turns the NULL sum of an empty month into 0.
  // The slots are read by position, so they must keep the order of the SELECT list.
  selectInto(sql,
             std::string("SELECT CAST(COALESCE(SUM(s.paye_cents), 0) AS BIGINT), CAST(COALESCE(SUM(s.sdl_cents), 0) AS "
                         "BIGINT), CAST(COALESCE(SUM(s.uif_cents), 0) AS BIGINT), CAST(COALESCE(SUM("
                         "s.uif_employer_cents), 0) AS BIGINT), CAST(COALESCE(SUM(s.eti_cents), 0) AS BIGINT), "
                         "COUNT(*)") +
                 kMonthPayslips,
             {portfolioId, period + "-01", period + "-31"}, into, [&] {
               f.paye = into[0].number;
               f.sdl = into[1].number;
               f.uifEmployee = into[2].number;
               f.uifEmployer = into[3].number;
               f.etiMonth = into[4].number;
               f.payslips = into[5].number;
             });
  return f;
}

// Maps the return's own columns only; declared and paid keep their defaults until find fills them.
const RecordColumns<Return>& columns() {
  static const RecordColumns<Return> c = {{"id", &Return::id},
                                          {"portfolio_id", &Return::portfolioId},
                                          {"period", &Return::period},
                                          {"finalised_at", &Return::finalisedAt},
                                          {"finalised_by", &Return::finalisedBy},
                                          {"version", &Return::version}};
  return c;
}

// The declared figures of a return (RecordColumns reads one level of members only).
Figures declaredOf(soci::session& sql, std::int64_t returnId) {
  Figures f;
  // Nine slots for nine columns, matched by position: a column added to the SELECT needs its slot
  // and its assignment at the same index.
  std::vector<SqlSlot> into(9);
  for (auto& slot : into) slot.kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT paye_cents, sdl_cents, uif_employee_cents, uif_employer_cents, eti_month_cents, "
             "eti_brought_cents, eti_used_cents, eti_carried_cents, payslip_count FROM emp201_returns WHERE id = :id",
             {returnId}, into, [&] {
               f.paye = into[0].number;
               f.sdl = into[1].number;
               f.uifEmployee = into[2].number;
               f.uifEmployer = into[3].number;
               f.etiMonth = into[4].number;
               f.etiBrought = into[5].number;
               f.etiUsed = into[6].number;
               f.etiCarried = into[7].number;
               f.payslips = into[8].number;
             });
  return f;
}

// Sends the derived totals along with the stored figures, so that a client need not repeat the
// arithmetic. The keys are also the ones csv looks up; renaming one here means renaming it there.
json figuresJson(const Figures& f) {
  return {{"paye", rand(f.paye)},
          {"sdl", rand(f.sdl)},
          {"uif_employee", rand(f.uifEmployee)},
          {"uif_employer", rand(f.uifEmployer)},
          {"uif", rand(f.uif())},
          {"eti_month", rand(f.etiMonth)},
          {"eti_brought_forward", rand(f.etiBrought)},
          {"eti_available", rand(f.etiAvailable())},
          {"eti_used", rand(f.etiUsed)},
          {"eti_carried_forward", rand(f.etiCarried)},
          {"paye_less_eti", rand(f.payeLessEti())},
          {"payable", rand(f.payable())},
          {"payslip_count", f.payslips}};
}

// The 7th of the following month.
std::string dueDate(const std::string& period) { return nextPeriod(period) + "-07"; }

struct Payment {
  std::int64_t id = 0, amount = 0;
  std::string date, reference, createdAt;
};

// The id breaks ties between payments of the same date, which keeps their order stable from one
// read to the next.
std::vector<Payment> paymentsOf(soci::session& sql, std::int64_t portfolioId, std::int64_t returnId) {
  static const RecordColumns<Payment> c = {{"id", &Payment::id},
                                           {"amount_cents", &Payment::amount},
                                           {"payment_date", &Payment::date},
                                           {"reference", &Payment::reference},
                                           {"created_at", &Payment::createdAt}};
  return c.all(sql, " FROM emp201_payments WHERE portfolio_id = :p AND return_id = :r ORDER BY payment_date, id",
               {portfolioId, returnId});
}

// Gives 0 for a return without payments. The total is summed on each read and not kept on the
// return, so an inserted payment counts at once.
std::int64_t paidOn(soci::session& sql, std::int64_t portfolioId, std::int64_t returnId) {
  return selectNumber(sql,
                      "SELECT CAST(COALESCE(SUM(amount_cents), 0) AS BIGINT) FROM emp201_payments WHERE portfolio_id = "
                      ":p AND return_id = :r",
                      {portfolioId, returnId});
}

// Turns signed amounts per account role into one ledger transaction: above 0 is a debit, below 0 a
// credit. The amounts passed in must add up to 0 for the two sides to balance; that is not checked
// here.
void post(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& date,
          const std::string& description, const std::string& reference, const std::string& sourceType,
          std::int64_t sourceId, const std::vector<std::pair<std::string, std::int64_t>>& amounts) {
  std::vector<std::string> roles;
  // Roles with a zero amount are dropped first, so an account is looked up only for a role that
  // gets a line.
  for (const auto& [role, cents] : amounts)
    if (cents != 0) roles.push_back(role);
  // Leaves without an error when there is nothing to post or when postings::posts declines the
  // date. The caller's return or payment row stands either way.
  if (roles.empty() || !postings::posts(sql, portfolioId, date)) return;
  auto accounts = posting_settings::require(sql, portfolioId, roles);
  std::vector<ledger::LineInput> lines;
  for (const auto& [role, cents] : amounts) {
    if (cents == 0) continue;
    ledger::LineInput l;
    l.accountId = accounts[role];
    l.description = description;
    (cents > 0 ? l.debitCents : l.creditCents) = cents > 0 ? cents : -cents;
    lines.push_back(l);
  }
  ledger::TransactionInput in;
  in.date = date;
  in.description = description;
  in.reference = reference;
  in.status = "allocated";
  in.sourceType = sourceType;
  // Ties the transaction to the row that caused it: the return's id for "emp201", the payment's id
  // for "emp201_payment".
  in.sourceId = std::to_string(sourceId);
  in.lines = std::move(lines);
  ledger::createTransaction(sql, portfolioId, userId, in);
}

}  // namespace

// Needs paye, etiBrought and etiMonth set beforehand. With PAYE 500 and 800 available it uses 500
// and carries 300; with PAYE 900 it uses all 800 and carries 0.
void applyEti(Figures& f) {
  // Reversals can push the available incentive below 0. Raising it to 0 keeps the clamp's bounds
  // in order, which std::clamp requires, and stops a negative amount from carrying into the next
  // month.
  const std::int64_t available = std::max<std::int64_t>(f.etiAvailable(), 0);
  // PAYE is the value being clamped, so a month with negative PAYE uses 0 and carries the whole
  // amount.
  f.etiUsed = std::clamp<std::int64_t>(f.paye, 0, available);
  f.etiCarried = available - f.etiUsed;
}

std::string requirePeriod(const std::string& text, const std::string& field) {
  // The length check turns away "2026-3" and full dates; adding "-01" lets the calendar parser
  // judge the year and month. The functions that cut a period at fixed positions depend on this
  // check.
  if (text.size() != 7 || !calendar::parse(text + "-01")) throw invalidField(field, "Give the month as YYYY-MM.");
  return text;
}

// January and February belong to the half-year that began the September before, hence the step
// back a year: "2026-01" gives "2025-09".
std::string halfYearStart(const std::string& period) {
  int y = yearOf(period), m = monthOf(period);
  if (m >= 3 && m <= 8) return periodOf(y, 3);
  return m >= 9 ? periodOf(y, 9) : periodOf(y - 1, 9);
}

// December rolls into January of the next year: "2026-12" gives "2027-01".
std::string nextPeriod(const std::string& period) {
  int y = yearOf(period), m = monthOf(period);
  return m == 12 ? periodOf(y + 1, 1) : periodOf(y, m + 1);
}

std::string lastDay(const std::string& period) {
  // Stepping back one day from the first of the next month leaves month lengths and leap years to
  // the calendar: "2028-02" gives "2028-02-29".
  auto first = calendar::parse(nextPeriod(period) + "-01");
  return calendar::format(calendar::addDays(*first, -1));
}

// An empty result means that the month is still open, and callers use it as that test. The
// declared figures and the paid total come from two further queries keyed by the return's id.
std::optional<Return> find(soci::session& sql, std::int64_t portfolioId, const std::string& period) {
  auto r = columns().one(sql, " FROM emp201_returns WHERE portfolio_id = :p AND period = :m", {portfolioId, period});
  if (!r) return std::nullopt;
  r->declared = declaredOf(sql, r->id);
  r->paid = paidOn(sql, portfolioId, r->id);
  return r;
}

// Recomputes from payslips even when the month itself is finalised, which is what lets list and
// detail show later changes. Each call walks from the start of the half-year, so the cost grows
// with the month's place in it, up to six months.
Figures current(soci::session& sql, std::int64_t portfolioId, const std::string& period) {
  std::int64_t brought = 0;
  // Starting at the half-year's first month with nothing brought forward is what makes unused
  // incentive lapse in March and September. The walk ends only on an exact text match, so period
  // must be a well-formed month.
  for (std::string m = halfYearStart(period);; m = nextPeriod(m)) {
    Figures f = sums(sql, portfolioId, m);
    f.etiBrought = brought;
    applyEti(f);
    if (m == period) return f;
    // A declared month passes on what it declared.
    auto declared = find(sql, portfolioId, m);
    // Once a month is finalised, later payroll changes in it no longer alter what the following
    // months receive. If March declared 300 carried and would now compute 250, April still starts
    // with 300.
    brought = declared ? declared->declared.etiCarried : f.etiCarried;
  }
}

json list(soci::session& sql, std::int64_t portfolioId) {
  std::vector<std::string> periods;
  std::vector<SqlSlot> into(1);
  // Reversal runs are left out because their own payment date is not the month they count in.
  // UNION drops duplicates, so a month with both payroll and a return appears once.
  selectInto(sql,
             "SELECT DISTINCT SUBSTR(payment_date, 1, 7) FROM payroll_runs WHERE portfolio_id = :p AND status IN "
             "('processed', 'reversed') AND run_type <> 'reversal' UNION SELECT period FROM emp201_returns WHERE "
             "portfolio_id = :p2",
             {portfolioId, portfolioId}, into, [&] { periods.push_back(into[0].text); });
  // Sorting through reverse iterators puts the newest first; text order equals date order for
  // YYYY-MM.
  std::sort(periods.rbegin(), periods.rend());
  json items = json::array();
  for (const auto& period : periods) {
    auto r = find(sql, portfolioId, period);
    // Computed for finalised months too, because the "differs" flag needs the live figures beside
    // the declared ones.
    Figures now = current(sql, portfolioId, period);
    const Figures& shown = r ? r->declared : now;
    items.push_back({{"period", period},
                     {"status", r ? (r->paid >= r->declared.payable() ? "paid" : "finalised") : "open"},
                     {"due_date", dueDate(period)},
                     {"paye", rand(shown.paye)},
                     {"eti_used", rand(shown.etiUsed)},
                     {"payable", rand(shown.payable())},
                     {"paid", rand(r ? r->paid : 0)},
                     {"differs", r ? now.paye != r->declared.paye || now.sdl != r->declared.sdl ||
                                         now.uif() != r->declared.uif() || now.etiMonth != r->declared.etiMonth
                                   : false}});
  }
  return {{"returns", items}};
}

// Also builds the replies of finalise and recordPayment, so it has to run after their inserts to
// show the new state.
json detail(soci::session& sql, std::int64_t portfolioId, const std::string& period) {
  auto r = find(sql, portfolioId, period);
  Figures now = current(sql, portfolioId, period);
  // A finalised return stays readable even if its month no longer has payslips; only an open month
  // without any is a 404.
  if (!r && now.payslips == 0) throw ApiError(404, "No payroll was processed for " + period + ".");
  json differences = json::array();
  json payments = json::array();
  if (r) {
    const Figures& d = r->declared;
    // The difference is live minus declared, so a positive amount means that the payslips now come
    // to more than was declared.
    auto differ = [&](const char* figure, const char* label, std::int64_t declared, std::int64_t live) {
      if (declared != live)
        differences.push_back({{"figure", figure},
                               {"label", label},
                               {"declared", rand(declared)},
                               {"current", rand(live)},
                               {"difference", rand(live - declared)}});
    };
    // Only the month's own totals are compared. A change in the incentive brought forward is not
    // listed, nor is a shift between employee and employer UIF that leaves their sum the same.
    differ("paye", "PAYE", d.paye, now.paye);
    differ("sdl", "SDL", d.sdl, now.sdl);
    differ("uif", "UIF", d.uif(), now.uif());
    differ("eti_month", "ETI of the month", d.etiMonth, now.etiMonth);
    for (const auto& p : paymentsOf(sql, portfolioId, r->id))
      payments.push_back({{"id", p.id},
                          {"payment_date", p.date},
                          {"amount", rand(p.amount)},
                          {"reference", p.reference},
                          {"created_at", p.createdAt}});
  }
  const Figures& shown = r ? r->declared : now;
  // A return counts as paid once this reaches the payable amount, so one with nothing payable is
  // "paid" without any payment.
  std::int64_t paid = r ? r->paid : 0;
  return {{"return",
           {{"id", r ? json(r->id) : json(nullptr)},
            {"period", period},
            {"status", r ? (paid >= shown.payable() ? "paid" : "finalised") : "open"},
            {"due_date", dueDate(period)},
            {"half_year_start", halfYearStart(period)},
            {"figures", figuresJson(shown)},
            {"current", figuresJson(now)},
            {"differences", differences},
            {"payments", payments},
            {"paid", rand(paid)},
            {"outstanding", rand(r ? shown.payable() - paid : shown.payable())},
            {"finalised_at", r ? json(r->finalisedAt) : json(nullptr)},
            {"version", r ? r->version : 0}}}};
}

// The figures are taken from current at this moment and copied into the row; from then on find
// reads them back and the payslips are not consulted for them.
json finalise(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& period) {
  if (find(sql, portfolioId, period)) throw ApiError(409, "The return for " + period + " is already finalised.");
  Figures f = current(sql, portfolioId, period);
  if (f.payslips == 0) throw ApiError(409, "No payroll was processed for " + period + ".");
  const std::string now = nowIso();
  auto id = insertRecord(sql, "emp201_returns",
                         Columns()
                             .set("portfolio_id", portfolioId)
                             .set("period", period)
                             .set("paye_cents", f.paye)
                             .set("sdl_cents", f.sdl)
                             .set("uif_employee_cents", f.uifEmployee)
                             .set("uif_employer_cents", f.uifEmployer)
                             .set("eti_month_cents", f.etiMonth)
                             .set("eti_brought_cents", f.etiBrought)
                             .set("eti_used_cents", f.etiUsed)
                             .set("eti_carried_cents", f.etiCarried)
                             .set("payslip_count", f.payslips)
                             .set("finalised_at", now)
                             .set("finalised_by", userId));
  // Read back after the insert, so the reply and the audit record both carry the figures as
  // stored.
  json reply = detail(sql, portfolioId, period);
  audit_events::record(sql, portfolioId, userId,
                       {"books", "emp201", std::to_string(id), "finalise", nullptr, reply["return"]["figures"]});
  // Dated today, not in the period. Debiting PAYE payable by the incentive used leaves
  // paye_less_eti of the return's PAYE to clear, the same amount recordPayment allots to PAYE.
  // With no incentive used, post writes nothing.
  post(sql, portfolioId, userId, calendar::today(), "Employment tax incentive used, EMP201 " + period, period, "emp201",
       id, {{"paye_payable", f.etiUsed}, {"eti_income", -f.etiUsed}});
  return reply;
}

json recordPayment(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& period,
                   const PaymentInput& in) {
  // The return's row is claimed first: a second payment at the same moment waits here and then
  // reads this one's, so the two never pay more than is owed.
  if (execute(
          sql,
          "UPDATE emp201_returns SET version = version + 1, updated_at = :t WHERE portfolio_id = :p AND period = :m",
          {nowIso(), portfolioId, period}) == 0)
    throw ApiError(409, "Finalise the return for " + period + " before recording its payment.");
  // Must follow the claim above: reading the paid total any earlier could miss a payment that was
  // just being recorded.
  auto r = find(sql, portfolioId, period);
  if (!r) throw ApiError(409, "Finalise the return for " + period + " before recording its payment.");
  if (in.amountCents <= 0) throw invalidField("amount", "Enter the amount paid, more than 0.");
  const Figures& d = r->declared;
  // When nothing is owed, any positive amount is refused below, and the message shows 0 at the
  // lowest.
  const std::int64_t owed = d.payable() - r->paid;
  if (in.amountCents > owed)
    throw invalidField("amount", "The return has " + money::centsText(std::max<std::int64_t>(owed, 0)) +
                                     " outstanding; the payment is more than that.");
  // Earlier payments cleared PAYE first, then UIF, then SDL; this one continues where they stopped.
  std::int64_t before = r->paid, left = in.amountCents;
  // Splits the payment over the liabilities in the order of the calls, using up before and left as
  // it goes. With PAYE 1000, UIF 300, SDL 200, 1100 paid earlier and 250 now: PAYE is already
  // cleared and gets 0, UIF has 100 cleared and gets 200, SDL gets the last 50.
  auto share = [&](std::int64_t liability) {
    // A negative liability is treated as 0, so it neither absorbs earlier payments nor receives a
    // share.
    std::int64_t clearedBefore = std::clamp<std::int64_t>(before, 0, std::max<std::int64_t>(liability, 0));
    before -= clearedBefore;
    std::int64_t part = std::min(left, std::max<std::int64_t>(liability, 0) - clearedBefore);
    left -= part;
    return part;
  };
  // The three calls run from left to right and each changes what the next one sees, so reordering
  // them changes the split. As the amount is at most what is owed, the shares add up to it in
  // full.
  const std::int64_t paye = share(d.payeLessEti()), uif = share(d.uif()), sdl = share(d.sdl);
  auto id = insertRecord(sql, "emp201_payments",
                         Columns()
                             .set("portfolio_id", portfolioId)
                             .set("return_id", r->id)
                             .set("payment_date", in.date)
                             .set("amount_cents", in.amountCents)
                             .set("reference", in.reference)
                             .set("created_by", userId));
  audit_events::record(sql, portfolioId, userId,
                       {"books",
                        "emp201",
                        std::to_string(r->id),
                        "pay",
                        nullptr,
                        {{"payment_date", in.date}, {"amount", rand(in.amountCents)}, {"reference", in.reference}}});
  // The bank credit equals the sum of the three debits, which keeps the transaction balanced. The
  // period stands in as reference when the payment has none.
  post(sql, portfolioId, userId, in.date, "Payment of EMP201 " + period, in.reference.empty() ? period : in.reference,
       "emp201_payment", id,
       {{"paye_payable", paye}, {"uif_payable", uif}, {"sdl_payable", sdl}, {"bank_eft", -in.amountCents}});
  return detail(sql, portfolioId, period);
}

// Expects the whole object that detail returns, with its "return" key. For a finalised month the
// figures are therefore the declared ones, otherwise the current ones.
std::string csv(const json& detail) {
  const json& r = detail["return"];
  const json& f = r["figures"];
  std::string out = "period,figure,amount\r\n";
  // Each key must exist in figuresJson and hold text: a const json lookup does not tolerate a
  // missing key, and the numeric payslip_count would fail the string conversion. The labels are
  // written unquoted, so they must not contain commas.
  static const std::pair<const char*, const char*> rows[] = {
      {"paye", "PAYE"},
      {"sdl", "SDL"},
      {"uif_employee", "UIF employee"},
      {"uif_employer", "UIF employer"},
      {"uif", "UIF total"},
      {"eti_brought_forward", "ETI brought forward"},
      {"eti_month", "ETI of the month"},
      {"eti_available", "ETI available"},
      {"eti_used", "ETI used"},
      {"eti_carried_forward", "ETI carried forward"},
      {"paye_less_eti", "PAYE less ETI used"},
      {"payable", "Amount payable"},
  };
  const std::string period = r["period"].get<std::string>();
  for (const auto& [key, label] : rows) out += period + "," + label + "," + f[key].get<std::string>() + "\r\n";
  return out;
}

}  // namespace vessra::emp201
