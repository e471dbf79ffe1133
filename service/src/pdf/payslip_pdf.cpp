/*
 * Draws a payslip from top to bottom: heading, employer and employee, earnings, deductions, net
 * pay, employer contributions and a footer. Canvas pairs the Page with a cursor y that the
 * sections move down and that need() resets on a new page. The single rows come mostly from the
 * JSON text in the payslip's lines, while the totals are the payslip's own stored fields. The two
 * are printed side by side and not checked against each other.
 */
#include "pdf/payslip_pdf.hpp"

#include <cmath>
#include <vector>

#include "pdf/page.hpp"

namespace vessra::pdf {
namespace {

// JSON amounts are in whole currency units. Rounding matters because 19.99 * 100 is slightly under
// 1999 in floating point and would be cut to 1998. Anything that is not a number, including null
// or a number held as text, counts as 0.
std::int64_t cents(const nlohmann::json& v) {
  return v.is_number() ? static_cast<std::int64_t>(std::llround(v.get<double>() * 100)) : 0;
}

// The payslip is drawn top down: the page and how far down it has been filled.
struct Canvas {
  Page page;
  double y = kMargin;

  explicit Canvas(std::string& out) : page(out) {}
  // Draws at y without moving it, so two columns can share a line; the caller adds the returned
  // height.
  double write(const std::string& s, double x, double width, double size = 9, bool bold = false,
               PangoAlignment align = PANGO_ALIGN_LEFT) {
    return page.write(s, x, y, width, size, bold, align);
  }
  void rule(double grey = 0.75) { page.rule(y, grey); }
  // Room for `height` more points, else a new page.
  void need(double height) {
    if (y + height <= kBottom) return;
    page.next();
    y = kMargin;
  }
};

// Prints the `total` it is given and does not add up the rows.
void table(Canvas& c, const std::string& title, const std::vector<std::pair<std::string, std::int64_t>>& rows,
           const std::string& totalLabel, std::int64_t total) {
  // The table's one page check, made before its title so that title and rows move together. It is
  // an estimate: three rows ask for 40 + 48 = 88 points.
  c.need(40 + 16.0 * static_cast<double>(rows.size()));
  c.write(title, kMargin, kContentWidth, 11, true);
  c.y += 18;
  c.write("Description", kMargin, kContentWidth * 0.7, 9, true);
  c.write("Amount", kMargin + kContentWidth * 0.7, kContentWidth * 0.3, 9, true, PANGO_ALIGN_RIGHT);
  c.y += 15;
  c.rule(0.3);
  c.y += 4;
  for (const auto& [label, amount] : rows) {
    // A wrapped label sets the height of the whole row; the amount beside it starts on the label's
    // first line.
    double h = c.write(label, kMargin, kContentWidth * 0.7);
    c.write(moneyText(amount), kMargin + kContentWidth * 0.7, kContentWidth * 0.3, 9, false, PANGO_ALIGN_RIGHT);
    c.y += h + 4;
  }
  c.rule();
  c.y += 4;
  c.write(totalLabel, kMargin, kContentWidth * 0.7, 9.5, true);
  c.write(moneyText(total), kMargin + kContentWidth * 0.7, kContentWidth * 0.3, 9.5, true, PANGO_ALIGN_RIGHT);
  c.y += 26;
}

}  // namespace

std::string payslipPdf(const payslips::Payslip& p, const nlohmann::json& portfolio,
                       const std::filesystem::path& dataDir) {
  std::string out;
  Canvas c(out);
  // With exceptions off, unreadable text gives a discarded value, not an object, and the next line
  // replaces it with {}. The value() calls below need an object, since they throw on other types;
  // the payslip then prints its stored figures without itemised lines.
  auto lines = nlohmann::json::parse(p.lines, nullptr, false);
  if (!lines.is_object()) lines = nlohmann::json::object();
  std::string business = jsonText(portfolio, "name").empty() ? "Company" : jsonText(portfolio, "name");

  double logoHeight = 0;
  if (auto file = logoFile(portfolio, dataDir)) logoHeight = c.page.logo(*file, 140, 56);
  c.write("Payslip", kMargin, kContentWidth, 22, true, PANGO_ALIGN_RIGHT);
  c.y += 30;
  c.write("Payslip #: " + p.payslipNumber + "\nRun #: " + p.runNumber + "\nPayment Date: " + p.paymentDate +
              "\nPeriod: " + p.periodStart + " – " + p.periodEnd,
          kMargin, kContentWidth, 9, false, PANGO_ALIGN_RIGHT);
  // Sets y from the margin, dropping the step made for the number lines. The logo is at most 56
  // points high, so the minimum of 100 decides: 56 + 12 = 68.
  c.y = kMargin + std::max(logoHeight + 12, 100.0);

  double half = kContentWidth / 2 - 10;
  double start = c.y;
  c.write("Employer", kMargin, half, 8, true);
  c.write("Employee", kMargin + kContentWidth / 2, half, 8, true);
  c.y += 14;
  std::string address;
  for (const char* key : {"address_street", "address_city", "address_province", "address_postal_code"})
    if (!jsonText(portfolio, key).empty()) address += (address.empty() ? "" : ", ") + jsonText(portfolio, key);
  double h1 = c.write(business + (address.empty() ? "" : "\n" + address), kMargin, half, 10);
  double h2 =
      c.write(p.firstName + " " + p.lastName + "\nID: " + p.employeeNumber, kMargin + kContentWidth / 2, half, 10);
  // Counted from `start`, so the taller of the two columns decides where the earnings begin.
  c.y = start + 14 + std::max(h1, h2) + 24;

  std::vector<std::pair<std::string, std::int64_t>> earnings = {{"Basic Salary", p.basic}};
  // A missing list reads as empty. Each entry must be an object, and a missing amount becomes null
  // and so 0.
  for (const auto& a : lines.value("allowances", nlohmann::json::array()))
    earnings.emplace_back(a.value("name", std::string("Allowance")), cents(a.value("amount", nlohmann::json())));
  // Overtime gets a row only when it is not zero, unlike the basic salary.
  if (p.overtime != 0) earnings.emplace_back("Overtime", p.overtime);
  for (const auto& k : lines.value("commissions", nlohmann::json::array())) {
    std::string d = k.value("description", std::string());
    earnings.emplace_back(d.empty() ? "Commission" : "Commission: " + d, cents(k.value("amount", nlohmann::json())));
  }
  table(c, "Earnings", earnings, "Gross Pay", p.gross);

  std::vector<std::pair<std::string, std::int64_t>> deductions;
  for (const auto& d : lines.value("deductions", nlohmann::json::array()))
    deductions.emplace_back(d.value("name", std::string("Deduction")), cents(d.value("amount", nlohmann::json())));
  // Drawn even without rows, so that the deductions total is shown; the employer table further
  // down is skipped when empty.
  table(c, "Deductions", deductions, "Total Deductions", p.totalDeductions);

  // Keeps the line and the net pay under it on one page.
  c.need(60);
  c.rule(0.3);
  c.y += 8;
  c.write("Net Pay", kMargin, kContentWidth * 0.7, 13, true);
  c.write(moneyText(p.net), kMargin + kContentWidth * 0.7, kContentWidth * 0.3, 13, true, PANGO_ALIGN_RIGHT);
  c.y += 36;

  std::vector<std::pair<std::string, std::int64_t>> employer;
  auto contributions = lines.value("employer_contributions", nlohmann::json::array());
  for (const auto& k : contributions)
    employer.emplace_back(k.value("name", std::string("Contribution")), cents(k.value("amount", nlohmann::json())));
  if (!employer.empty())
    table(c, "Employer Contributions (Company Paid)", employer, "Total Employer Contributions", p.employerTotal);

  c.need(40);
  std::string footer = "PAYE calculated with the " + p.taxYear + " tables.";
  // A tax notice replaces the sentence about the tables; the medical credit is added after either
  // one.
  if (!p.taxNotice.empty()) footer = p.taxNotice + ".";
  if (p.medicalCredit > 0) footer += " Medical scheme fees tax credit: " + moneyText(p.medicalCredit) + ".";
  c.write(footer + "\nThis payslip is generated by Vessra. For any queries, contact your payroll administrator.",
          kMargin, kContentWidth, 8);
  // Has to run before the return, as `out` is complete only once the document is finished.
  c.page.finish();
  return out;
}

}  // namespace vessra::pdf
