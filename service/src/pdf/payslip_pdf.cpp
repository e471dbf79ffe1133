#include "pdf/payslip_pdf.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <stdexcept>

#include "domain/money.hpp"
#include "files/images.hpp"

namespace vessra::pdf {
namespace {

constexpr double kPageWidth = 595.28, kPageHeight = 841.89;  // A4 in points
constexpr double kMargin = 48, kBottom = kPageHeight - 60;
constexpr double kWidth = kPageWidth - 2 * kMargin;

std::string text(const nlohmann::json& j, const char* key) {
  return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : "";
}

// 1234567 cents -> "R 12 345.67".
std::string rand(std::int64_t cents) {
  std::string plain = money::centsText(cents < 0 ? -cents : cents);
  std::string whole = plain.substr(0, plain.size() - 3), grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ' ';
    grouped += whole[i];
  }
  return (cents < 0 ? "-R " : "R ") + grouped + plain.substr(plain.size() - 3);
}

std::int64_t cents(const nlohmann::json& v) {
  return v.is_number() ? static_cast<std::int64_t>(std::llround(v.get<double>() * 100)) : 0;
}

class Canvas {
 public:
  explicit Canvas(std::string& out) {
    surface_ = cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char* data, unsigned int length) {
          static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
          return CAIRO_STATUS_SUCCESS;
        },
        &out, kPageWidth, kPageHeight);
    cr_ = cairo_create(surface_);
    layout_ = pango_cairo_create_layout(cr_);
    // pangocairo assumes 96 dpi; the PDF surface measures in points.
    pango_cairo_context_set_resolution(pango_layout_get_context(layout_), 72);
  }
  ~Canvas() {
    g_object_unref(layout_);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  double write(const std::string& s, double x, double width, double size = 9, bool bold = false,
               PangoAlignment align = PANGO_ALIGN_LEFT) {
    std::string font = std::string("DejaVu Sans ") + (bold ? "Bold " : "") + std::to_string(size);
    PangoFontDescription* desc = pango_font_description_from_string(font.c_str());
    pango_layout_set_font_description(layout_, desc);
    pango_font_description_free(desc);
    pango_layout_set_width(layout_, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout_, align);
    pango_layout_set_text(layout_, s.c_str(), -1);
    cairo_move_to(cr_, x, y);
    pango_cairo_show_layout(cr_, layout_);
    int w = 0, h = 0;
    pango_layout_get_size(layout_, &w, &h);
    return static_cast<double>(h) / PANGO_SCALE;
  }
  void rule(double grey = 0.75) {
    cairo_set_source_rgb(cr_, grey, grey, grey);
    cairo_set_line_width(cr_, 0.6);
    cairo_move_to(cr_, kMargin, y);
    cairo_line_to(cr_, kPageWidth - kMargin, y);
    cairo_stroke(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
  }
  double logo(const std::filesystem::path& file, double maxWidth, double maxHeight) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
    double drawn = 0;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
      double w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
      double scale = std::min(maxWidth / w, maxHeight / h);
      cairo_save(cr_);
      cairo_translate(cr_, kMargin, kMargin);
      cairo_scale(cr_, scale, scale);
      cairo_set_source_surface(cr_, image, 0, 0);
      cairo_paint(cr_);
      cairo_restore(cr_);
      drawn = h * scale;
    }
    cairo_surface_destroy(image);
    return drawn;
  }
  // Room for `height` more points, else a new page.
  void need(double height) {
    if (y + height <= kBottom) return;
    cairo_show_page(cr_);
    y = kMargin;
  }
  void finish() {
    cairo_show_page(cr_);
    cairo_surface_finish(surface_);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("PDF rendering failed");
  }
  double y = kMargin;

 private:
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  PangoLayout* layout_ = nullptr;
};

void table(Canvas& c, const std::string& title, const std::vector<std::pair<std::string, std::int64_t>>& rows,
           const std::string& totalLabel, std::int64_t total) {
  c.need(40 + 16.0 * static_cast<double>(rows.size()));
  c.write(title, kMargin, kWidth, 11, true);
  c.y += 18;
  c.write("Description", kMargin, kWidth * 0.7, 9, true);
  c.write("Amount", kMargin + kWidth * 0.7, kWidth * 0.3, 9, true, PANGO_ALIGN_RIGHT);
  c.y += 15;
  c.rule(0.3);
  c.y += 4;
  for (const auto& [label, amount] : rows) {
    double h = c.write(label, kMargin, kWidth * 0.7);
    c.write(rand(amount), kMargin + kWidth * 0.7, kWidth * 0.3, 9, false, PANGO_ALIGN_RIGHT);
    c.y += h + 4;
  }
  c.rule();
  c.y += 4;
  c.write(totalLabel, kMargin, kWidth * 0.7, 9.5, true);
  c.write(rand(total), kMargin + kWidth * 0.7, kWidth * 0.3, 9.5, true, PANGO_ALIGN_RIGHT);
  c.y += 26;
}

}  // namespace

std::string payslipPdf(const payslips::Payslip& p, const nlohmann::json& portfolio,
                       const std::filesystem::path& dataDir) {
  std::string out;
  Canvas c(out);
  auto lines = nlohmann::json::parse(p.lines, nullptr, false);
  if (!lines.is_object()) lines = nlohmann::json::object();
  std::string business = text(portfolio, "name").empty() ? "Company" : text(portfolio, "name");

  double logoHeight = 0;
  std::string logoUrl = text(portfolio, "logo_url");
  const std::string prefix = "/uploads/logos/";
  if (logoUrl.rfind(prefix, 0) == 0)
    if (auto file = images::resolvePublic(dataDir, "logos", logoUrl.substr(prefix.size())))
      logoHeight = c.logo(*file, 140, 56);
  c.write("Payslip", kMargin, kWidth, 22, true, PANGO_ALIGN_RIGHT);
  c.y += 30;
  c.write("Payslip #: " + p.payslipNumber + "\nRun #: " + p.runNumber + "\nPayment Date: " + p.paymentDate +
              "\nPeriod: " + p.periodStart + " – " + p.periodEnd,
          kMargin, kWidth, 9, false, PANGO_ALIGN_RIGHT);
  c.y = kMargin + std::max(logoHeight + 12, 100.0);

  double half = kWidth / 2 - 10;
  double start = c.y;
  c.write("Employer", kMargin, half, 8, true);
  c.write("Employee", kMargin + kWidth / 2, half, 8, true);
  c.y += 14;
  std::string address;
  for (const char* key : {"address_street", "address_city", "address_province", "address_postal_code"})
    if (!text(portfolio, key).empty()) address += (address.empty() ? "" : ", ") + text(portfolio, key);
  double h1 = c.write(business + (address.empty() ? "" : "\n" + address), kMargin, half, 10);
  double h2 = c.write(p.firstName + " " + p.lastName + "\nID: " + p.employeeNumber, kMargin + kWidth / 2, half, 10);
  c.y = start + 14 + std::max(h1, h2) + 24;

  std::vector<std::pair<std::string, std::int64_t>> earnings = {{"Basic Salary", p.basic}};
  for (const auto& a : lines.value("allowances", nlohmann::json::array()))
    earnings.emplace_back(a.value("name", std::string("Allowance")), cents(a.value("amount", nlohmann::json())));
  if (p.overtime != 0) earnings.emplace_back("Overtime", p.overtime);
  for (const auto& k : lines.value("commissions", nlohmann::json::array())) {
    std::string d = k.value("description", std::string());
    earnings.emplace_back(d.empty() ? "Commission" : "Commission: " + d, cents(k.value("amount", nlohmann::json())));
  }
  table(c, "Earnings", earnings, "Gross Pay", p.gross);

  std::vector<std::pair<std::string, std::int64_t>> deductions;
  for (const auto& d : lines.value("deductions", nlohmann::json::array()))
    deductions.emplace_back(d.value("name", std::string("Deduction")), cents(d.value("amount", nlohmann::json())));
  table(c, "Deductions", deductions, "Total Deductions", p.totalDeductions);

  c.need(60);
  c.rule(0.3);
  c.y += 8;
  c.write("Net Pay", kMargin, kWidth * 0.7, 13, true);
  c.write(rand(p.net), kMargin + kWidth * 0.7, kWidth * 0.3, 13, true, PANGO_ALIGN_RIGHT);
  c.y += 36;

  std::vector<std::pair<std::string, std::int64_t>> employer;
  auto contributions = lines.value("employer_contributions", nlohmann::json::array());
  for (const auto& k : contributions)
    employer.emplace_back(k.value("name", std::string("Contribution")), cents(k.value("amount", nlohmann::json())));
  if (!employer.empty())
    table(c, "Employer Contributions (Company Paid)", employer, "Total Employer Contributions", p.employerTotal);

  c.need(40);
  std::string footer = "PAYE calculated with the " + p.taxYear + " tables.";
  if (!p.taxNotice.empty()) footer = p.taxNotice + ".";
  if (p.medicalCredit > 0) footer += " Medical scheme fees tax credit: " + rand(p.medicalCredit) + ".";
  c.write(footer + "\nThis payslip is generated by Vessra. For any queries, contact your payroll administrator.",
          kMargin, kWidth, 8);
  c.finish();
  return out;
}

}  // namespace vessra::pdf
