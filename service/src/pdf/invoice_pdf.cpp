#include "pdf/invoice_pdf.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "domain/money.hpp"
#include "files/images.hpp"

namespace vessra::pdf {
namespace {

constexpr double kPageWidth = 595.28, kPageHeight = 841.89;  // A4 in points
constexpr double kMargin = 48, kBottom = kPageHeight - 60;
constexpr double kContentWidth = kPageWidth - 2 * kMargin;

std::string text(const nlohmann::json& j, const char* key) {
  return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : "";
}

// 1234567 cents -> "R 12 345.67" (ZAR), else "USD 12 345.67".
std::string amount(std::int64_t cents, const std::string& currency) {
  std::string plain = money::centsText(cents < 0 ? -cents : cents);
  std::string whole = plain.substr(0, plain.size() - 3), grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ' ';
    grouped += whole[i];
  }
  return (cents < 0 ? "-" : "") + (currency == "ZAR" ? std::string("R") : currency) + " " + grouped +
         plain.substr(plain.size() - 3);
}

std::string quantity(std::int64_t milli) {
  std::string t = money::formatScaled(milli, invoices::kQuantityScale);
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t;
}

class Page {
 public:
  explicit Page(std::string& out) {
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
  ~Page() {
    g_object_unref(layout_);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  // Draws `s` at (x, y) within `width`; returns its height.
  double write(const std::string& s, double x, double y, double width, double size = 9, bool bold = false,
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
  double measure(const std::string& s, double width, double size = 9) {
    std::string font = "DejaVu Sans " + std::to_string(size);
    PangoFontDescription* desc = pango_font_description_from_string(font.c_str());
    pango_layout_set_font_description(layout_, desc);
    pango_font_description_free(desc);
    pango_layout_set_width(layout_, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_text(layout_, s.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_size(layout_, &w, &h);
    return static_cast<double>(h) / PANGO_SCALE;
  }
  void rule(double y, double grey = 0.75) {
    cairo_set_source_rgb(cr_, grey, grey, grey);
    cairo_set_line_width(cr_, 0.6);
    cairo_move_to(cr_, kMargin, y);
    cairo_line_to(cr_, kPageWidth - kMargin, y);
    cairo_stroke(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
  }
  // A PNG logo scaled into a box at the top left; other formats are left out.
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
  void next() { cairo_show_page(cr_); }
  void finish() {
    cairo_show_page(cr_);
    cairo_surface_finish(surface_);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("PDF rendering failed");
  }

 private:
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  PangoLayout* layout_ = nullptr;
};

std::string joinLines(std::initializer_list<std::string> parts) {
  std::string out;
  for (const auto& p : parts)
    if (!p.empty()) out += (out.empty() ? "" : "\n") + p;
  return out;
}

}  // namespace

std::string invoicePdf(const invoices::Invoice& invoice, const nlohmann::json& portfolio,
                       const std::filesystem::path& dataDir) {
  return documentPdf(invoice, portfolio, dataDir, Heading{});
}

std::string documentPdf(const invoices::Invoice& v, const nlohmann::json& portfolio,
                        const std::filesystem::path& dataDir, const Heading& heading) {
  std::string out;
  Page page(out);
  const std::string vat = text(portfolio, "tax_number");
  const bool taxInvoice = !vat.empty();
  const std::string currency = v.currency.empty() ? "ZAR" : v.currency;
  std::string supplier =
      text(portfolio, "trading_name").empty() ? text(portfolio, "name") : text(portfolio, "trading_name");

  double logoHeight = 0;
  std::string logoUrl = text(portfolio, "logo_url");
  const std::string prefix = "/uploads/logos/";
  if (logoUrl.rfind(prefix, 0) == 0)
    if (auto file = images::resolvePublic(dataDir, "logos", logoUrl.substr(prefix.size())))
      logoHeight = page.logo(*file, 160, 60);

  std::string title = heading.title.empty() ? (taxInvoice ? "Tax Invoice" : "Invoice") : heading.title;
  page.write(title, kMargin, kMargin, kContentWidth, 22, true, PANGO_ALIGN_RIGHT);
  page.write(joinLines({heading.numberLabel + ": " + v.invoiceNumber, heading.dateLabel + ": " + v.issueDate,
                        v.dueDate.empty() ? "" : heading.secondDateLabel + ": " + v.dueDate}),
             kMargin, kMargin + 32, kContentWidth, 9, false, PANGO_ALIGN_RIGHT);

  double y = kMargin + std::max(logoHeight + 12, 80.0);
  std::string supplierText = joinLines(
      {text(portfolio, "name") != supplier ? text(portfolio, "name") : "", text(portfolio, "address_street"),
       joinLines({text(portfolio, "address_city"), text(portfolio, "address_province")}),
       text(portfolio, "address_postal_code"), text(portfolio, "address_country"),
       taxInvoice ? "VAT number: " + vat : "",
       text(portfolio, "registration_number").empty() ? "" : "Registration: " + text(portfolio, "registration_number"),
       text(portfolio, "email"), text(portfolio, "phone_number")});
  std::string recipient = v.clientCompany.empty() ? v.clientName : v.clientCompany;
  std::string recipientText =
      joinLines({v.clientCompany.empty() ? "" : v.clientName, v.clientAddress,
                 v.clientTaxNumber.empty() ? "" : "VAT number: " + v.clientTaxNumber, v.clientEmail});
  double half = kContentWidth / 2 - 10;
  page.write("From", kMargin, y, half, 8, true);
  page.write("Bill To", kMargin + kContentWidth / 2, y, half, 8, true);
  y += 14;
  double h1 = page.write(supplier, kMargin, y, half, 11, true);
  double h2 = page.write(recipient, kMargin + kContentWidth / 2, y, half, 11, true);
  y += std::max(h1, h2) + 2;
  h1 = page.write(supplierText, kMargin, y, half);
  h2 = page.write(recipientText, kMargin + kContentWidth / 2, y, half);
  y += std::max(h1, h2) + 24;

  const double qtyX = kMargin + kContentWidth * 0.55, priceX = kMargin + kContentWidth * 0.65,
               totalX = kMargin + kContentWidth * 0.82, col = kContentWidth * 0.17;
  auto header = [&] {
    page.write("Description", kMargin, y, kContentWidth * 0.53, 9, true);
    page.write("Qty", qtyX, y, kContentWidth * 0.09, 9, true, PANGO_ALIGN_RIGHT);
    page.write("Unit price", priceX, y, col, 9, true, PANGO_ALIGN_RIGHT);
    page.write(taxInvoice ? "Value (excl. VAT)" : "Amount", totalX, y, col, 9, true, PANGO_ALIGN_RIGHT);
    y += 16;
    page.rule(y - 3, 0.3);
  };
  header();
  for (const auto& item : v.items) {
    double h = page.measure(item.description, kContentWidth * 0.53);
    if (y + h > kBottom) {
      page.next();
      y = kMargin;
      header();
    }
    page.write(item.description, kMargin, y, kContentWidth * 0.53);
    page.write(quantity(item.quantityMilli), qtyX, y, kContentWidth * 0.09, 9, false, PANGO_ALIGN_RIGHT);
    std::int64_t priceCents = (item.unitPriceE4 + 50) / 100;
    page.write(amount(priceCents, currency), priceX, y, col, 9, false, PANGO_ALIGN_RIGHT);
    page.write(amount(item.totalCents, currency), totalX, y, col, 9, false, PANGO_ALIGN_RIGHT);
    y += h + 6;
    page.rule(y - 3);
  }

  std::vector<std::pair<std::string, std::int64_t>> totals = {{"Subtotal", v.subtotalCents}};
  std::string rate = money::formatScaled(v.taxRateBp, 2);
  while (rate.back() == '0') rate.pop_back();
  if (rate.back() == '.') rate.pop_back();
  if (taxInvoice || v.taxCents > 0) totals.emplace_back((taxInvoice ? "VAT (" : "Tax (") + rate + "%)", v.taxCents);
  if (v.discountCents > 0) totals.emplace_back("Discount", -v.discountCents);
  totals.emplace_back("Total", v.totalCents);
  if (v.paidCents > 0) {
    totals.emplace_back("Paid", -v.paidCents);
    totals.emplace_back("Balance due", v.balanceCents());
  }
  if (y + 18.0 * static_cast<double>(totals.size()) + 60 > kBottom) {
    page.next();
    y = kMargin;
  }
  y += 8;
  for (const auto& [label, cents] : totals) {
    bool strong = label == "Total" || label == "Balance due";
    page.write(label, priceX - 60, y, col + 60, strong ? 10 : 9, strong, PANGO_ALIGN_RIGHT);
    page.write(amount(cents, currency), totalX, y, col, strong ? 10 : 9, strong, PANGO_ALIGN_RIGHT);
    y += 16;
  }
  y += 16;
  std::string footer = joinLines({v.terms.empty() ? "" : "Terms: " + v.terms, v.notes});
  if (!footer.empty()) page.write(footer, kMargin, y, kContentWidth, 8.5);
  page.finish();
  return out;
}

}  // namespace vessra::pdf
