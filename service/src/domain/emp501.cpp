/*
 * Compares, month by month, what the monthly returns declared with the live payslip totals and
 * with the payments made. A checked period is expanded into its months; each month is read twice
 * through emp201, once recomputed from payslips and once as declared. Mismatches are collected as
 * differences, and the period agrees only when there are none. Nothing is written, so running it
 * again simply reflects the present state. The JSON step adds totals and dates to the collected
 * result.
 */
#include "domain/emp501.hpp"

#include "core/api_error.hpp"
#include "domain/emp201.hpp"
#include "domain/money.hpp"

namespace vessra::emp501 {
namespace {

json rand(std::int64_t cents) { return money::centsText(cents); }

std::string periodOf(int year, int month) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d", year, month);
  return buf;
}

}  // namespace

// Builds the Period the other functions trust: months treats any kind other than "interim" as a
// full year, so an unknown kind has to be stopped here.
Period parsePeriod(const std::string& kind, const std::string& year) {
  if (kind != "interim" && kind != "annual") throw invalidField("period", "Choose the interim or the annual period.");
  // Comparing with "2013" as text is sound because the earlier conditions already ensure exactly
  // four digits; they also mean std::stoi below cannot fail.
  if (year.size() != 4 || year.find_first_not_of("0123456789") != std::string::npos || year < "2013")
    throw invalidField("tax_year", "Give the year the tax year starts in, e.g. 2026.");
  return {kind, std::stoi(year)};
}

// Returns the months in calendar order, never empty; toJson takes the first and last as the
// period's start and end.
std::vector<std::string> months(const Period& p) {
  std::vector<std::string> out;
  const int count = p.kind == "interim" ? 6 : 12;
  for (int i = 0; i < count; ++i) {
    // Counts on from March and wraps past 12: for tax year 2026, i = 9 gives "2026-12" and i = 10
    // gives m = 13, which becomes "2027-01".
    int m = 3 + i;
    out.push_back(m <= 12 ? periodOf(p.taxYear, m) : periodOf(p.taxYear + 1, m - 12));
  }
  return out;
}

Reconciliation reconciliation(soci::session& sql, std::int64_t portfolioId, const Period& period) {
  Reconciliation out;
  out.period = period;
  for (const auto& m : months(period)) {
    Month row;
    row.period = m;
    // Recomputed from the payslips even if the month is finalised; comparing the declared figures
    // with themselves would never show a difference.
    const auto now = emp201::current(sql, portfolioId, m);
    row.payslipPaye = now.paye;
    row.payslipSdl = now.sdl;
    row.payslipUif = now.uif();
    row.payslipEti = now.etiMonth;
    row.payslips = now.payslips;
    // Without a return the declared and paid fields stay at 0, and the declared flag tells that
    // apart from a return that declared 0.
    auto declared = emp201::find(sql, portfolioId, m);
    if (declared) {
      const auto& d = declared->declared;
      row.declared = true;
      row.declaredPaye = d.paye;
      row.declaredSdl = d.sdl;
      row.declaredUif = d.uif();
      row.declaredEti = d.etiMonth;
      row.declaredPayable = d.payable();
      row.paid = declared->paid;
    }
    // The declared amount is stored as the expected side and the payslip or paid amount as the
    // actual one. Equal amounts add nothing.
    auto differ = [&](const char* figure, const char* label, std::int64_t declaredCents, std::int64_t actual,
                      const char* against) {
      if (declaredCents == actual) return;
      out.differences.push_back({m, figure, declaredCents, actual,
                                 std::string(label) + " of " + m + ": declared " + money::centsText(declaredCents) +
                                     ", " + against + " " + money::centsText(actual) + "."});
    };
    // An open month with payslips yields this one entry instead of one for each tax; an open month
    // without payslips is not a difference at all.
    if (!row.declared) {
      if (row.payslips > 0)
        out.differences.push_back(
            {m, "declaration", 0, now.payable(), "No return finalised for " + m + ", which has processed payslips."});
    } else {
      differ("paye", "PAYE", row.declaredPaye, row.payslipPaye, "payslips");
      differ("sdl", "SDL", row.declaredSdl, row.payslipSdl, "payslips");
      differ("uif", "UIF", row.declaredUif, row.payslipUif, "payslips");
      // Compares the incentive the month earned, not the part used, so carrying some of it forward
      // does not count as a mismatch.
      differ("eti", "ETI", row.declaredEti, row.payslipEti, "payslips");
      // Payment is held against the declared amount, not the payslips. A return with 1500 payable
      // and 1000 paid is a difference even when its taxes all match.
      differ("payment", "Payment", row.declaredPayable, row.paid, "paid");
    }
    out.months.push_back(row);
  }
  return out;
}

json toJson(const Reconciliation& r) {
  // Derived again from the period, not from r.months, so start and end are there even for a result
  // without rows.
  auto ms = months(r.period);
  json monthsJson = json::array();
  Month total;
  for (const auto& m : r.months) {
    monthsJson.push_back({{"period", m.period},
                          {"declared", m.declared},
                          {"declared_paye", rand(m.declaredPaye)},
                          {"declared_sdl", rand(m.declaredSdl)},
                          {"declared_uif", rand(m.declaredUif)},
                          {"declared_eti", rand(m.declaredEti)},
                          {"declared_payable", rand(m.declaredPayable)},
                          {"paid", rand(m.paid)},
                          {"payslip_paye", rand(m.payslipPaye)},
                          {"payslip_sdl", rand(m.payslipSdl)},
                          {"payslip_uif", rand(m.payslipUif)},
                          {"payslip_eti", rand(m.payslipEti)},
                          {"payslip_count", m.payslips}});
    // Open months add 0 to the declared totals but their full amounts to the payslip totals, so
    // the two sides drift apart until every month with payroll is finalised.
    total.declaredPaye += m.declaredPaye;
    total.declaredSdl += m.declaredSdl;
    total.declaredUif += m.declaredUif;
    total.declaredEti += m.declaredEti;
    total.declaredPayable += m.declaredPayable;
    total.paid += m.paid;
    total.payslipPaye += m.payslipPaye;
    total.payslipSdl += m.payslipSdl;
    total.payslipUif += m.payslipUif;
    total.payslipEti += m.payslipEti;
  }
  json differences = json::array();
  for (const auto& d : r.differences)
    differences.push_back({{"period", d.period},
                           {"figure", d.figure},
                           {"expected", rand(d.expectedCents)},
                           {"actual", rand(d.actualCents)},
                           {"message", d.message}});
  // Picks the due date's year: an annual period for 2026 ends in February 2027 and so falls due in
  // 2027, an interim one in 2026 itself.
  const bool interim = r.period.kind == "interim";
  // Whether it agrees comes from the monthly differences and not from the totals: 100 too much in
  // one month and 100 too little in another give equal totals but still do not agree.
  return {{"reconciliation",
           {{"kind", r.period.kind},
            {"tax_year", r.period.taxYear},
            {"start", ms.front()},
            {"end", ms.back()},
            // Interim by 31 October; annual by 31 May after the tax year.
            {"due_date",
             interim ? std::to_string(r.period.taxYear) + "-10-31" : std::to_string(r.period.taxYear + 1) + "-05-31"},
            {"months", monthsJson},
            {"totals",
             {{"declared_paye", rand(total.declaredPaye)},
              {"declared_sdl", rand(total.declaredSdl)},
              {"declared_uif", rand(total.declaredUif)},
              {"declared_eti", rand(total.declaredEti)},
              {"declared_payable", rand(total.declaredPayable)},
              {"paid", rand(total.paid)},
              {"payslip_paye", rand(total.payslipPaye)},
              {"payslip_sdl", rand(total.payslipSdl)},
              {"payslip_uif", rand(total.payslipUif)},
              {"payslip_eti", rand(total.payslipEti)}}},
            {"differences", differences},
            {"agrees", r.agrees()}}}};
}

}  // namespace vessra::emp501
