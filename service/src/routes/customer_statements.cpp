// Client statements (open item or activity, as JSON, as a PDF, by e-mail, to every client
// owing something) and the aged debtors report with its drill-down to a client's invoices.
#include "domain/customer_statements.hpp"
#include "app.hpp"
#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "domain/ageing.hpp"
#include "domain/portfolios.hpp"
#include "http/page_query.hpp"
#include "http/request.hpp"
#include "pdf/customer_statement_pdf.hpp"
#include "routes/routes.hpp"

namespace vessra {
namespace {

// Once resolve returns, both dates are filled in, whatever the mode. They stay as YYYY-MM-DD text,
// whose alphabetical order is also date order.
struct StatementRequest {
  customer_statements::Mode mode = customer_statements::Mode::OpenItem;
  std::string from, to;
};

// Open item as at `to` (default today); activity over `from`..`to` (default this month so far).
StatementRequest resolve(const std::string& type, const std::string& from, const std::string& to) {
  // An empty type means open item. An unknown name yields no mode and is refused before the dates
  // are looked at.
  auto mode = customer_statements::modeOf(type.empty() ? "open_item" : type);
  if (!mode) throw invalidField("type", "The type must be open_item or activity.");
  // Each pair holds the field name for the error and a pointer to the text, so nothing is copied.
  // Empty dates pass because they get defaults below. The first bad date throws, with `from`
  // tested before `to`.
  for (const auto& [key, value] : {std::pair{"from", &from}, std::pair{"to", &to}})
    if (!value->empty() && !calendar::parse(*value))
      throw invalidField(key, std::string("The ") + key + " date must be a date (YYYY-MM-DD).");
  const std::string today = calendar::today();
  StatementRequest r{*mode, from, to.empty() ? today : to};
  // `to` must be settled first because the default start is derived from it: the first eight
  // characters of "2024-03-15" are "2024-03-", giving "2024-03-01". With an earlier `to`, the
  // period starts in that month rather than in the current one.
  if (r.from.empty()) r.from = r.to.substr(0, 8) + "01";
  // Comparing the texts works because year, month and day stand in that order. Equal dates pass as
  // a one-day period. Open item is exempt, since it is drawn up as at `to`.
  if (r.mode == customer_statements::Mode::Activity && r.to < r.from)
    throw invalidField("to", "The end date may not be before the start date.");
  return r;
}

StatementRequest fromQuery(RequestContext& ctx) {
  return resolve(ctx.query("type"), ctx.query("from"), ctx.query("to"));
}

customer_statements::Statement load(RequestContext& ctx, std::int64_t clientId, const StatementRequest& r) {
  // The statement is returned by value and the read is over when this returns, so rendering and
  // mailing do not run inside it.
  return ctx.app.store->read([&](soci::session& sql) {
    return customer_statements::build(sql, ctx.portfolioId, clientId, r.mode, r.from, r.to);
  });
}

std::string render(RequestContext& ctx, const customer_statements::Statement& s) {
  // Only the portfolio's details are read here, separately from the statement; the drawing happens
  // after that read.
  auto portfolio = ctx.app.store->read([&](soci::session& sql) { return portfolios::brief(sql, ctx.portfolioId, ""); });
  return pdf::customerStatementPdf(s, portfolio, ctx.app.config.dataDir);
}

void getStatement(RequestContext& ctx) {
  auto s = load(ctx, ctx.idParam("client"), fromQuery(ctx));
  ctx.ok({{"statement", customer_statements::toJson(s)}}, "Statement retrieved");
}

void statementPdf(RequestContext& ctx) {
  auto s = load(ctx, ctx.idParam("client"), fromQuery(ctx));
  std::string bytes = render(ctx, s);
  ctx.res.status = 200;
  // Only inline=1 lets the browser show the PDF in place; other values download it. The
  // std::string wrapper is needed because two character literals cannot be joined with +.
  ctx.res.set_header("Content-Disposition", std::string(ctx.query("inline") == "1" ? "inline" : "attachment") +
                                                "; filename=\"" + customer_statements::fileName(s) + "\"");
  ctx.res.set_header("Cache-Control", "no-store");
  ctx.res.set_content(bytes, "application/pdf");
}

StatementRequest fromBody(FieldReader& f) {
  auto type = f.oneOf("type", {"", "open_item", "activity"}).value_or("");
  auto from = f.date("from").value_or("");
  auto to = f.date("to").value_or("");
  // Reports the errors gathered so far before resolve runs, since resolve throws on its first
  // problem. This also covers fields the caller read from the same reader beforehand.
  f.check();
  return resolve(type, from, to);
}

void emailStatement(RequestContext& ctx) {
  const auto clientId = ctx.idParam("client");
  FieldReader f(ctx);
  // Read before fromBody, whose f.check() is the only one in this handler. Read later, a malformed
  // address would go unreported.
  auto to = f.email("to_email", false);
  auto r = fromBody(f);
  auto s = load(ctx, clientId, r);
  // An address in the body wins over the client's own. Blank counts as missing, so a form may send
  // the field empty.
  std::string address = to && !to->empty() ? *to : s.clientEmail;
  if (address.empty()) throw invalidField("to_email", "The client has no e-mail address: enter one to send to.");
  ctx.app.mailer->send(customer_statements::composeMail(s, render(ctx, s), address),
                       MailSender{ctx.userId, ctx.portfolioId});
  ctx.ok({{"to_email", address}, {"file_name", customer_statements::fileName(s)}}, "Statement sent to " + address);
}

// Every client owing something gets their statement; those without an address, and those the
// mail limits hold back, are listed with the reason rather than failing the others.
void sendAllStatements(RequestContext& ctx) {
  FieldReader f(ctx);
  auto r = fromBody(f);
  // The list of clients is fixed here, before the first mail. Each statement is then loaded in a
  // read of its own inside the loop, so no read stays open while mails go out.
  auto ids = ctx.app.store->read(
      [&](soci::session& sql) { return customer_statements::clientsWithBalance(sql, ctx.portfolioId, r.to); });
  json sent = json::array(), skipped = json::array();
  // Once set, this stays set for the rest of the run: later clients are skipped without asking the
  // mailer again. They are still loaded, because the skipped list shows their names.
  bool limited = false;
  for (auto id : ids) {
    auto s = load(ctx, id, r);
    if (s.clientEmail.empty() || limited) {
      // The limit takes precedence as the reason, so a client without an address who comes after
      // the limit was hit is listed under the limit.
      skipped.push_back({{"client_id", id},
                         {"name", s.clientName},
                         {"reason", limited ? "The mail limit was reached." : "No e-mail address."}});
      continue;
    }
    MailSender sender{ctx.userId, ctx.portfolioId};
    try {
      // Permission is asked before the PDF is drawn, so a refusal costs no rendering. The permit
      // is then handed to send in place of the sender.
      auto permit = ctx.app.mailer->admit(sender);
      ctx.app.mailer->send(customer_statements::composeMail(s, render(ctx, s), s.clientEmail), permit);
      sent.push_back({{"client_id", id}, {"name", s.clientName}, {"to_email", s.clientEmail}});
    } catch (const ApiError& e) {
      // Only status 429 means a limit. Another ApiError ends the run, though mails already handed
      // to the mailer are not recalled.
      if (e.status != 429) throw;
      limited = true;
      // The client who met the limit is recorded here, because the test at the top of the loop
      // only catches those after it.
      skipped.push_back({{"client_id", id}, {"name", s.clientName}, {"reason", "The mail limit was reached."}});
    }
  }
  // One sent and two skipped reads "1 statement sent, 2 not sent"; none sent and none skipped
  // reads "0 statements sent".
  const std::string message = std::to_string(sent.size()) + (sent.size() == 1 ? " statement" : " statements") +
                              " sent" + (skipped.empty() ? "" : ", " + std::to_string(skipped.size()) + " not sent");
  ctx.ok({{"sent", sent}, {"skipped", skipped}}, message);
}

std::string asOfQuery(RequestContext& ctx) {
  std::string asOf = ctx.query("as_of");
  if (asOf.empty()) return calendar::today();
  if (!calendar::parse(asOf)) throw invalidField("as_of", "The as of date must be a date (YYYY-MM-DD).");
  return asOf;
}

void agedDebtors(RequestContext& ctx) {
  const std::string asOf = asOfQuery(ctx);
  auto page = paging::read(ctx, 50, 200);
  auto report =
      ctx.app.store->read([&](soci::session& sql) { return ageing::agedDebtors(sql, ctx.portfolioId, asOf); });
  // The report is built without the page, which is applied only when the JSON is made.
  ctx.ok({{"report", ageing::agedDebtorsJson(report, page)}}, "Aged debtors retrieved");
}

void agedDebtorInvoices(RequestContext& ctx) {
  const std::string asOf = asOfQuery(ctx);
  const auto clientId = ctx.idParam("client");
  auto page = paging::read(ctx, 50, 200);
  json data = ctx.app.store->read([&](soci::session& sql) {
    // The drill-down reuses the open item statement, with the same date for start and end, so its
    // invoices and buckets come from the same calculation as the client's statement.
    auto s =
        customer_statements::build(sql, ctx.portfolioId, clientId, customer_statements::Mode::OpenItem, asOf, asOf);
    json items = json::array();
    const auto total = static_cast<std::int64_t>(s.openItems.size());
    // The page is cut from the full list in memory: with 70 invoices, an offset of 50 and 50 per
    // page, items 50 to 69 are returned. An offset past the end gives an empty list. The buckets
    // below cover the whole statement, not just this page.
    for (std::int64_t i = page.offset(); i < total && i < page.offset() + page.perPage; ++i)
      items.push_back(ageing::toJson(s.openItems[static_cast<std::size_t>(i)]));
    return json{
        {"as_of", asOf},        {"client_id", clientId},
        {"name", s.clientName}, {"buckets", s.buckets.toJson()},
        {"invoices", items},    {"pagination", paging::describe(page, total, static_cast<std::int64_t>(items.size()))}};
  });
  ctx.ok({{"debtor", data}}, "Open invoices retrieved");
}

}  // namespace

void registerCustomerStatementRoutes(RouteTable& routes) {
  const std::string client = "/portfolios/{portfolio}/clients/{client}/statement";
  routes.portfolio("GET", client, "Client.view", getStatement);
  routes.portfolio("GET", client + "/pdf", "Client.view", statementPdf);
  // Sending needs the invoice sending permission, while reading or downloading the same statement
  // needs only the right to view clients.
  routes.portfolio("POST", client + "/email", "Invoice.send", emailStatement);
  routes.portfolio("POST", "/portfolios/{portfolio}/statements/send", "Invoice.send", sendAllStatements);
  routes.portfolio("GET", "/portfolios/{portfolio}/report/aged-debtors", "Report.view", agedDebtors);
  routes.portfolio("GET", "/portfolios/{portfolio}/report/aged-debtors/{client}", "Report.view", agedDebtorInvoices);
}

}  // namespace vessra
