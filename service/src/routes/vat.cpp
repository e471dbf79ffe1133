// VAT: the business's VAT settings, its VAT codes and dated rates, and its returns with the
// records behind each box. Read by whoever sees the books, changed by who keeps them.
#include "app.hpp"
#include "core/calendar.hpp"
#include "core/html_escape.hpp"
#include "domain/money.hpp"
#include "domain/vat_codes.hpp"
#include "domain/vat_returns.hpp"
#include "domain/vat_settings.hpp"
#include "http/decimal_field.hpp"
#include "http/request.hpp"
#include "pdf/document_pdf.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

void getSettings(RequestContext& ctx) {
  auto s = ctx.app.store->read([&](soci::session& sql) { return vat_settings::read(sql, ctx.portfolioId); });
  ctx.ok({{"settings", vat_settings::toJson(s)}}, "VAT settings retrieved");
}

void saveSettings(RequestContext& ctx) {
  // A missing, non-integer or non-positive version becomes an empty optional and travels on to
  // save, so it raises no field error here.
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  vat_settings::Input in;
  in.registered = f.boolean("registered");
  in.vatNumber = f.text("vat_number", {.maxLength = 10});
  in.registrationDate = f.date("registration_date");
  in.category = f.oneOf("category", {"A", "B", "C", "D", "E"});
  in.basis = f.oneOf("basis", {"invoice", "payments"});
  in.firstPeriodEnd = f.date("first_period_end");
  f.check();
  // The reply uses the same "settings" shape as getSettings, so a client can handle both answers
  // alike.
  auto s =
      ctx.app.store->write([&](soci::session& sql) { return vat_settings::save(sql, ctx.portfolioId, version, in); });
  ctx.ok({{"settings", vat_settings::toJson(s)}}, "VAT settings saved");
}

void listCodes(RequestContext& ctx) {
  // Without a date parameter the codes are shown as of today. A given date only changes how each
  // code is rendered below, not which codes are listed.
  std::string on = ctx.query("date").empty() ? calendar::today() : ctx.query("date");
  // Checked before the store is read, because toJson receives the date as plain text.
  if (!calendar::parse(on)) throw invalidField("date", "The date must be YYYY-MM-DD.");
  auto codes = ctx.app.store->read([&](soci::session& sql) { return vat_codes::list(sql, ctx.portfolioId); });
  json out = json::array();
  for (const auto& c : codes) out.push_back(vat_codes::toJson(c, on));
  ctx.ok({{"codes", out}}, "VAT codes retrieved");
}

void addRate(RequestContext& ctx) {
  auto codeId = ctx.idParam("code");
  FieldReader f(ctx);
  auto from = f.date("effective_from", true);
  // The rate is held in hundredths of a percent: with scale 2, an input of 15.5 becomes 1550, and
  // the maximum of 10000 stands for the 100 named in the message.
  auto rate = money::readDecimal(
      ctx.body(), f, "rate",
      {.scale = 2, .min = 0, .max = 10000, .rangeMessage = "The rate must be between 0 and 100.", .required = true});
  // Must come before the write: from and rate are optionals that the lambda dereferences, and
  // check() is what stops a request lacking either of them.
  f.check();
  auto code = ctx.app.store->write(
      [&](soci::session& sql) { return vat_codes::addRate(sql, ctx.portfolioId, codeId, *from, *rate); });
  // The code is rendered as of today, not as of effective_from.
  ctx.ok({{"code", vat_codes::toJson(code, calendar::today())}}, "Rate added", 201);
}

void listReturns(RequestContext& ctx) {
  auto out = ctx.app.store->read([&](soci::session& sql) { return vat_returns::list(sql, ctx.portfolioId); });
  // The domain's JSON is sent as it stands, without a wrapping key such as the "return" that
  // getReturn adds; getBox does the same.
  ctx.ok(out, "VAT returns retrieved");
}

void getReturn(RequestContext& ctx) {
  const std::string period = ctx.params.at("period");
  auto out =
      ctx.app.store->read([&](soci::session& sql) { return vat_returns::returnFor(sql, ctx.portfolioId, period); });
  ctx.ok({{"return", out}}, "VAT return retrieved");
}

void getBox(RequestContext& ctx) {
  const std::string period = ctx.params.at("period"), box = ctx.params.at("box");
  auto out = ctx.app.store->read(
      [&](soci::session& sql) { return vat_returns::boxEntries(sql, ctx.portfolioId, period, box); });
  ctx.ok(out, "Box entries retrieved");
}

// Lays out the report from vat_returns::auditReport as one table per VAT code. Each value read
// here must be present and a JSON string, amounts included: get<std::string>() throws on a number
// or null.
pdf::Document auditDocument(const json& report) {
  // The results are joined straight into markup, so a party name such as "A & B <Ltd>" has to be
  // escaped or it would break the table.
  auto text = [](const json& v) { return escapeHtml(v.get<std::string>()); };
  pdf::Document doc;
  doc.title = "VAT audit report";
  doc.stamp = "Period: " + text(report["period"]["start"]) + " to " + text(report["period"]["end"]);
  std::string html;
  for (const auto& g : report["groups"]) {
    // The six headings fix the column order; the entry cells and the total row below must follow
    // it.
    html += "<h3>" + text(g["vat_code"]) + " " + text(g["name"]) +
            "</h3><table><tr><th>Date</th><th>Party</th>"
            "<th>Number</th><th>Net</th><th>VAT</th><th>Gross</th></tr>";
    for (const auto& e : g["entries"])
      html += "<tr><td>" + text(e["document_date"]) + "</td><td>" + text(e["party_name"]) + "</td><td>" +
              text(e["source_number"]) + "</td><td>" + text(e["net"]) + "</td><td>" + text(e["vat"]) + "</td><td>" +
              text(e["gross"]) + "</td></tr>";
    // Totals are taken from the group as the report gives them, not added up from the rows. The
    // blank cells keep the sums under Net, VAT and Gross.
    html += "<tr><td></td><td>Total</td><td></td><td>" + text(g["net"]) + "</td><td>" + text(g["vat"]) + "</td><td>" +
            text(g["gross"]) + "</td></tr></table>";
  }
  // Assigning loses nothing, since html is still empty when there were no groups.
  if (report["groups"].empty()) html = "<p>No VAT records in this period.</p>";
  doc.bodyHtml = html;
  return doc;
}

// Only the exact values "csv" and "pdf" select a download; a missing or different format falls
// through to the JSON report. The PDF and the JSON share auditReport, while the CSV has its own
// domain call.
void getAudit(RequestContext& ctx) {
  const std::string period = ctx.params.at("period");
  const std::string format = ctx.query("format");
  if (format == "csv") {
    auto csv =
        ctx.app.store->read([&](soci::session& sql) { return vat_returns::auditCsv(sql, ctx.portfolioId, period); });
    // Downloads are written to the response directly because ctx.ok is for JSON answers.
    ctx.res.set_header("Content-Disposition", "attachment; filename=\"vat-audit-" + period + ".csv\"");
    ctx.res.set_content(csv, "text/csv; charset=utf-8");
    return;
  }
  auto report =
      ctx.app.store->read([&](soci::session& sql) { return vat_returns::auditReport(sql, ctx.portfolioId, period); });
  if (format == "pdf") {
    ctx.res.set_header("Content-Disposition", "attachment; filename=\"vat-audit-" + period + ".pdf\"");
    // Rendering starts after the store read has returned, so slow PDF work does not prolong it.
    ctx.res.set_content(pdf::documentPdf(auditDocument(report), ctx.app.config.dataDir), "application/pdf");
    return;
  }
  ctx.ok({{"report", report}}, "VAT audit report retrieved");
}

void fileReturn(RequestContext& ctx) {
  const std::string period = ctx.params.at("period");
  FieldReader f(ctx);
  auto filedOn = f.date("filed_on", true);
  auto reference = f.text("reference", {.maxLength = 64});
  f.check();
  auto out = ctx.app.store->write([&](soci::session& sql) {
    // filed_on is required, so it can be dereferenced after check(); the reference may be left out
    // and is then passed as an empty string. The user's id goes along with the filing.
    return vat_returns::file(sql, ctx.portfolioId, ctx.userId, period, *filedOn, reference.value_or(""));
  });
  ctx.ok({{"return", out}}, "The VAT return is marked as filed");
}

}  // namespace

// Reading needs Bookkeeping.view, and the three routes that change data need Bookkeeping.update.
// The names in braces must match those the handlers look up, such as "period" and "box".
void registerVatRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/vat";
  routes.portfolio("GET", base + "/settings", "Bookkeeping.view", getSettings);
  routes.portfolio("PUT", base + "/settings", "Bookkeeping.update", saveSettings);
  routes.portfolio("GET", base + "/codes", "Bookkeeping.view", listCodes);
  routes.portfolio("POST", base + "/codes/{code}/rates", "Bookkeeping.update", addRate);
  routes.portfolio("GET", base + "/returns", "Bookkeeping.view", listReturns);
  routes.portfolio("GET", base + "/returns/{period}", "Bookkeeping.view", getReturn);
  routes.portfolio("GET", base + "/returns/{period}/boxes/{box}", "Bookkeeping.view", getBox);
  routes.portfolio("GET", base + "/returns/{period}/audit", "Bookkeeping.view", getAudit);
  routes.portfolio("POST", base + "/returns/{period}/file", "Bookkeeping.update", fileReturn);
}

}  // namespace vessra
