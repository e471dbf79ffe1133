/*
 * Lays one payslip out from top to bottom and returns the PDF's bytes in a string. A canvas pairs
 * the page with y, the height reached so far; writing text leaves y alone, so two texts written
 * one after the other can stand side by side, and the code moves y on itself. The payslip's lines
 * are sorted by type into tables, while the totals are printed as the payslip carries them, not
 * added up here. The bytes are complete only once the page is finished, so that is the last step
 * before returning.
 */
#include "pdf/payslip_pdf.hpp"

#include <cmath>
#include <vector>

#include "domain/money.hpp"
#include "pdf/page.hpp"

namespace vessra::pdf {
namespace {

// The payslip is drawn top down: the page and how far down it has been filled.
struct Canvas {
  Page page;
  double y = kMargin;

  explicit Canvas(std::string& out) : page(out) {}
  // Leaves y as it is and returns the text's height; the caller adds that, or a fixed step, before
  // the next line.
  double write(const std::string& s, double x, double width, double size = 9, bool bold = false,
               PangoAlignment align = PANGO_ALIGN_LEFT) {
    return page.write(s, x, y, width, size, bold, align);
  }
  void rule(double grey = 0.75) { page.rule(y, grey); }
  // Room for `height` more points, else a new page.
  void need(double height) {
    // A block that ends exactly at kBottom (781.89) still fits: at y 700 a height of 80 stays, 82
    // starts a new page.
    if (y + height <= kBottom) return;
    page.next();
    y = kMargin;
  }
};

void table(Canvas& c, const std::string& title, const std::vector<std::pair<std::string, std::int64_t>>& rows,
           const std::string& totalLabel, std::int64_t total) {
  // A table has no other page break, so it asks for its room before the title is drawn; three rows
  // ask for 40 + 48 = 88 points.
  c.need(40 + 16.0 * static_cast<double>(rows.size()));
  c.write(title, kMargin, kContentWidth, 11, true);
  c.y += 18;
  c.write("Description", kMargin, kContentWidth * 0.7, 9, true);
  c.write("Amount", kMargin + kContentWidth * 0.7, kContentWidth * 0.3, 9, true, PANGO_ALIGN_RIGHT);
  c.y += 15;
  c.rule(0.3);
  c.y += 4;
  for (const auto& [label, amount] : rows) {
    // A long label wraps, so its height decides how far down the next row starts.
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
  // Declared before the canvas so it outlives the page that writes into it.
  std::string out;
  Canvas c(out);
  std::string business = jsonText(portfolio, "name").empty() ? "Company" : jsonText(portfolio, "name");

  double logoHeight = 0;
  if (auto file = logoFile(portfolio, dataDir)) logoHeight = c.page.logo(*file, 140, 56);
  c.write("Payslip", kMargin, kContentWidth, 22, true, PANGO_ALIGN_RIGHT);
  c.y += 30;
  c.write("Payslip #: " + p.payslipNumber + "\nRun #: " + p.runNumber + "\nPayment Date: " + p.paymentDate +
              "\nPeriod: " + p.periodStart + " – " + p.periodEnd +
              (p.workedDays < p.normalDays
                   ? "\n" + std::to_string(p.workedDays) + " of " + std::to_string(p.normalDays) + " working days"
                   : std::string()) +
              (p.runType == "reversal" ? "\nREVERSAL: " + p.reason : std::string()),
          kMargin, kContentWidth, 9, false, PANGO_ALIGN_RIGHT);
  // The logo is at most 56 points high, so at these sizes the 100 decides; the other value takes
  // over for a logo above 88.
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
  std::string employee = p.firstName + " " + p.lastName + "\nEmployee no.: " + p.employeeNumber;
  if (!p.occupation.empty()) employee += "\nOccupation: " + p.occupation;
  if (!p.department.empty()) employee += "\nDepartment: " + p.department;
  if (!p.idNumber.empty()) employee += "\nID number: " + p.idNumber;
  if (!p.taxNumber.empty()) employee += "\nTax number: " + p.taxNumber;
  double h2 = c.write(employee, kMargin + kContentWidth / 2, half, 10);
  c.y = start + 14 + std::max(h1, h2) + 24;

  // Each line as issued: hours and rate where pay is by the hour or overtime.
  auto label = [](const payslips::Line& l) {
    std::string text = l.label;
    // A rate is printed only along with hours; a line with a rate alone shows just its label and
    // detail.
    if (l.hours && l.rateCents)
      text += " (" + money::formatScaled(*l.hours, 2) + " h at " + moneyText(*l.rateCents) + ")";
    else if (l.hours) text += " (" + money::formatScaled(*l.hours, 2) + " h)";
    if (!l.detail.empty()) text += " – " + l.detail;
    return text;
  };
  auto rowsOf = [&](const char* type) {
    std::vector<std::pair<std::string, std::int64_t>> found;
    for (const auto& l : p.rows)
      if (l.type == type) found.emplace_back(label(l), l.amountCents);
    return found;
  };
  auto earnings = rowsOf("earning");
  // Only a payslip without lines falls back to its basic pay; one with lines but no earnings gets
  // an empty table.
  if (p.rows.empty()) earnings = {{"Basic Salary", p.basic}};
  table(c, "Earnings", earnings, "Gross Pay", p.gross);
  table(c, "Deductions", rowsOf("deduction"), "Total Deductions", p.totalDeductions);

  c.need(60);
  c.rule(0.3);
  c.y += 8;
  c.write("Net Pay", kMargin, kContentWidth * 0.7, 13, true);
  c.write(moneyText(p.net), kMargin + kContentWidth * 0.7, kContentWidth * 0.3, 13, true, PANGO_ALIGN_RIGHT);
  c.y += 36;

  auto employer = rowsOf("employer");
  if (!employer.empty())
    table(c, "Employer Contributions (Company Paid)", employer, "Total Employer Contributions", p.employerTotal);

  c.need(40);
  std::string footer = "PAYE calculated with the " + p.taxYear + " tax table.";
  // A tax notice replaces the PAYE sentence; the medical credit follows whichever of the two is
  // used.
  if (!p.taxNotice.empty()) footer = p.taxNotice + ".";
  if (p.medicalCredit > 0) footer += " Medical scheme fees tax credit: " + moneyText(p.medicalCredit) + ".";
  c.write(footer + "\nThis payslip is generated by Vessra. For any queries, contact your payroll administrator.",
          kMargin, kContentWidth, 8);
  c.page.finish();
  return out;
}

}  // namespace vessra::pdf
