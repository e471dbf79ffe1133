// Policies, warnings and terminations: list, create, read, update, delete, the acknowledgement
// link, the PDF and the PDF by e-mail; and the public acknowledgement by link.
#include "domain/hr_documentation.hpp"
#include "app.hpp"
#include "domain/hr_documentation_acknowledgements.hpp"
#include "domain/hr_documentation_delivery.hpp"
#include "domain/policy_batches.hpp"
#include "http/request.hpp"
#include "pdf/document_pdf.hpp"
#include "routes/hr_routes.hpp"
#include "security/crypto.hpp"

namespace vessra {
namespace {

namespace hrdoc = hr_documentation;
using hrdoc::Kind;

// Equals 1,048,576, a little above the 1,000,000 allowed for a template body in hr_templates.cpp,
// so a template at its limit still fits in a policy or a termination letter.
constexpr std::size_t kMaxBodyHtml = 1024 * 1024;
constexpr std::size_t kMaxPlainText = 20000;

// Shared by POST and PATCH. With creating set, employee_id, title and, for a termination,
// effective_date are required; otherwise a missing field just stays unset. Only the fields of the
// given kind are read, so a body_html sent for a warning is ignored. Callers run f.check() before
// they use the result.
hrdoc::DocumentFields readFields(FieldReader& f, Kind kind, bool creating) {
  hrdoc::DocumentFields d;
  d.employeeId = f.integer("employee_id", creating);
  d.title = f.text("title", {.required = creating, .maxLength = 255});
  if (kind == Kind::Policy) {
    // Unset ids arrive as null or empty text, which clears the template.
    d.templateId = f.integer("template_id");
    // Tells "clear it" from "not mentioned": {"template_id": null} sets the flag, while a body
    // without the key leaves both the id and the flag unset.
    d.clearTemplate = !d.templateId && f.has("template_id");
    d.policyType = f.text("policy_type", {.maxLength = 100});
    d.bodyHtml = f.text("body_html", {.maxLength = kMaxBodyHtml, .multiline = true});
  } else if (kind == Kind::Warning) {
    d.warningType = f.oneOf("warning_type", {"verbal", "written", "final"});
    // Empty text counts as not sent, so on create it reaches the default below and becomes
    // "written".
    if (d.warningType && d.warningType->empty()) d.warningType.reset();
    // Applied on create only; on PATCH it would turn a final warning into a written one whenever
    // the type was left out.
    if (creating && !d.warningType) d.warningType = "written";
    d.description = f.text("description", {.maxLength = kMaxPlainText, .multiline = true});
  } else {
    d.reason = f.text("reason", {.maxLength = kMaxPlainText, .multiline = true});
    d.effectiveDate = f.date("effective_date", creating);
    d.letterBodyHtml = f.text("letter_body_html", {.maxLength = kMaxBodyHtml, .multiline = true});
    d.uifStatusCode = f.text("uif_status_code", {.maxLength = 2});
    // As with the warning type, empty text is treated as if no code had been sent.
    if (d.uifStatusCode && d.uifStatusCode->empty()) d.uifStatusCode.reset();
  }
  return d;
}

// Wraps the document under the kind's own name, the same word that is the path parameter, so
// clients find each kind under its own key.
json one(Kind kind, const hrdoc::Document& d) { return {{hrdoc::info(kind).name, hrdoc::toJson(d)}}; }

// The parameter name must match the placeholder registerKind puts in the path; both come from
// hrdoc::info(kind).name.
std::int64_t documentParam(RequestContext& ctx, Kind kind) { return ctx.idParam(hrdoc::info(kind).name); }

// Mails one document's acknowledgement link; the document keeps its earlier link when the
// outbox refuses. Returns the link.
std::string mailAcknowledgementLink(RequestContext& ctx, Kind kind, std::int64_t id, hrdoc::Document* sent = nullptr) {
  // The token is made before anything is read because the mail text needs the finished link, and
  // issueLink later gets this same token. A fresh one is drawn on every call, so sending again
  // mails a different link.
  std::string token = crypto::randomToken(32);
  std::string link = hrdoc::acknowledgementUrl(ctx.app.publicUrl(), token);
  // Preparing and composing happen in one read, which ends before the mailer is called. An error
  // from prepareSend therefore stops the call before any mail goes out.
  auto [prepared, message] = ctx.app.store->read([&](soci::session& sql) {
    auto d = hrdoc::prepareSend(sql, kind, ctx.portfolioId, id);
    return std::make_pair(d, hrdoc::acknowledgementMail(sql, d, link));
  });
  ctx.app.mailer->send(message, MailSender{ctx.userId, ctx.portfolioId});
  // Reached only if send did not throw. The init-capture names the structured binding explicitly,
  // since not every compiler lets a lambda capture one through a plain [&].
  auto d = ctx.app.store->write(
      [&, &prepared = prepared](soci::session& sql) { return hrdoc::issueLink(sql, prepared, token); });
  // The single send route passes a target because it replies with the updated document; the batch
  // loop leaves it null.
  if (sent) *sent = d;
  return link;
}

// One policy to all (or the chosen) employees; with `send`, each gets their link. Who could
// not be mailed (no address, a mail limit) is listed in the reply, the rest are sent.
void issuePolicyBatch(RequestContext& ctx) {
  // Runs in four steps: read and check the whole body, write the batch, mail the links one by one
  // if asked, then read the report for the reply. Nothing is stored while the body still has a
  // faulty field.
  FieldReader f(ctx);
  policy_batches::Issue in;
  in.title = f.text("title", {.required = true, .maxLength = 255}).value_or("");
  in.policyType = f.text("policy_type", {.maxLength = 100}).value_or("");
  in.bodyHtml = f.text("body_html", {.maxLength = kMaxBodyHtml, .multiline = true}).value_or("");
  in.templateId = f.integer("template_id");
  in.everyone = f.boolean("all").value_or(false);
  bool send = f.boolean("send").value_or(false);
  const json& body = ctx.body();
  // A missing or null list leaves employeeIds empty; the choice between that list and everyone is
  // left to policy_batches::issue.
  if (body.contains("employee_ids") && !body["employee_ids"].is_null()) {
    const json& ids = body["employee_ids"];
    // The size is tested before the loop, so an oversized list gets one problem instead of being
    // walked.
    if (!ids.is_array() || ids.size() > policy_batches::kMaxEmployees)
      f.fail("employee_ids", "A list of at most 2000 employee ids.");
    else
      for (const auto& id : ids) {
        // Ids may be JSON integers or digit strings: 42 and "42" both give 42, while "", "4.2" and
        // "-5" are refused. Strings stop at 17 digits, which keeps stoll within 64 bits.
        if (id.is_number_integer()) in.employeeIds.push_back(id.get<std::int64_t>());
        else if (id.is_string() && !id.get<std::string>().empty() &&
                 id.get<std::string>().find_first_not_of("0123456789") == std::string::npos &&
                 id.get<std::string>().size() < 18)
          in.employeeIds.push_back(std::stoll(id.get<std::string>()));
        else f.fail("employee_ids", "Each employee id must be a whole number.");
      }
  }
  f.check();
  // The documents must exist before the mail loop, because mailAcknowledgementLink looks each one
  // up by its id.
  auto issued = ctx.app.store->write(
      [&](soci::session& sql) { return policy_batches::issue(sql, ctx.portfolioId, ctx.userId, in); });
  json notSent = json::array();
  if (send)
    for (auto id : issued.documentIds) {
      // Catching inside the loop lets the remaining employees get their mail after one refusal. An
      // ApiError from any step of the helper lands here, not just one from the mailer.
      try {
        mailAcknowledgementLink(ctx, Kind::Policy, id);
      } catch (const ApiError& e) {
        notSent.push_back({{"document_id", id}, {"problem", e.what()}});
      }
    }
  // Read after the loop, so the report can show what issueLink changed on the documents.
  json data = ctx.app.store->read(
      [&](soci::session& sql) { return policy_batches::report(sql, ctx.portfolioId, issued.batchId); });
  // Present in every successful reply: an empty array when all mails went out or when send was
  // false.
  data["not_sent"] = notSent;
  ctx.ok(data, send ? "Policy issued and acknowledgement links sent" : "Policy issued", 201);
}

// Batches exist for policies only, so they have their own routes here, under the same Policy
// permissions as single policies.
void registerPolicyBatchRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/policies/batches";
  routes.portfolio("GET", base, "Policy.read", [](RequestContext& ctx) {
    json data = ctx.app.store->read([&](soci::session& sql) { return policy_batches::list(sql, ctx.portfolioId); });
    ctx.ok(data, "Policy batches retrieved");
  });
  routes.portfolio("POST", base, "Policy.create", issuePolicyBatch);
  routes.portfolio("GET", base + "/{batch}", "Policy.read", [](RequestContext& ctx) {
    auto id = ctx.idParam("batch");
    json data =
        ctx.app.store->read([&](soci::session& sql) { return policy_batches::report(sql, ctx.portfolioId, id); });
    ctx.ok(data, "Policy batch retrieved");
  });
}

// Registers the same set of routes for one kind; paths, permissions and messages all derive from
// hrdoc::info(kind). The handlers run long after this function returns, so they capture kind and
// noun by value, not by reference to the locals.
void registerKind(RouteTable& routes, Kind kind, json example) {
  const auto& k = hrdoc::info(kind);
  const std::string resource = k.resource;
  // This placeholder is what documentParam and the byDocument resolver look up, so all three must
  // keep using k.name.
  const std::string item = std::string("/{") + k.name + "}";
  const std::string base = std::string("/portfolios/{portfolio}/") + k.plural;
  const std::string noun = k.resource;

  routes.portfolio("GET", base, resource + ".read", [kind, noun](RequestContext& ctx) {
    json data = ctx.app.store->read([&](soci::session& sql) { return hrdoc::list(sql, kind, ctx.portfolioId); });
    ctx.ok(data, noun + " list retrieved");
  });
  routes.portfolio(
      "POST", base, resource + ".create",
      [kind, noun](RequestContext& ctx) {
        FieldReader f(ctx);
        auto fields = readFields(f, kind, true);
        f.check();
        auto d =
            ctx.app.store->write([&](soci::session& sql) { return hrdoc::create(sql, kind, ctx.portfolioId, fields); });
        ctx.ok(one(kind, d), noun + " created", 201);
      },
      std::move(example));
  routes.portfolio("GET", base + item, resource + ".read", [kind, noun](RequestContext& ctx) {
    auto id = documentParam(ctx, kind);
    auto d = ctx.app.store->read([&](soci::session& sql) { return hrdoc::require(sql, kind, ctx.portfolioId, id); });
    ctx.ok(one(kind, d), noun + " retrieved");
  });
  // Reads with creating false: no field is required and no default is filled in, so a partial body
  // carries only what the client sent.
  routes.portfolio("PATCH", base + item, resource + ".update", [kind, noun](RequestContext& ctx) {
    auto id = documentParam(ctx, kind);
    FieldReader f(ctx);
    auto fields = readFields(f, kind, false);
    f.check();
    auto d =
        ctx.app.store->write([&](soci::session& sql) { return hrdoc::update(sql, kind, ctx.portfolioId, id, fields); });
    ctx.ok(one(kind, d), noun + " updated");
  });
  routes.portfolio("DELETE", base + item, resource + ".delete", [kind, noun](RequestContext& ctx) {
    auto id = documentParam(ctx, kind);
    ctx.app.store->write([&](soci::session& sql) { hrdoc::remove(sql, kind, ctx.portfolioId, id); });
    ctx.ok(nullptr, noun + " deleted");
  });
  // Mails the link first: when the outbox refuses, the document keeps its earlier link.
  routes.portfolio("POST", base + item + "/send", resource + ".update", [kind](RequestContext& ctx) {
    auto id = documentParam(ctx, kind);
    // Filled by the helper with the document as issueLink returned it, so the reply shows the
    // state after sending.
    hrdoc::Document d;
    std::string link = mailAcknowledgementLink(ctx, kind, id, &d);
    json data = one(kind, d);
    data["acknowledgement_url"] = link;
    ctx.ok(data, "Acknowledgement link sent");
  });

  // Paths that carry the portfolio in the query: the route table's membership and permission
  // check runs for that portfolio, and the document must be that portfolio's (404 otherwise).
  PortfolioResolver byDocument = [kind, name = std::string(k.name)](soci::session& sql, std::int64_t userId,
                                                                    const std::map<std::string, std::string>& params) {
    // The resolver runs ahead of the handler and sees raw path text, so it checks the id itself.
    // At most 18 digits always fit in 64 bits, so stoll cannot overflow; other text yields an
    // empty list, meaning no portfolio.
    const std::string& id = params.at(name);
    if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos)
      return std::vector<std::int64_t>{};
    return hrdoc::portfoliosOfRecord(sql, kind, userId, std::stoll(id));
  };
  const std::string query = std::string("/") + k.plural + item;
  routes.portfolioOfRecord("GET", query + "/pdf", resource + ".read", byDocument, [kind](RequestContext& ctx) {
    auto id = documentParam(ctx, kind);
    // The document and the business name come from one read; the PDF is rendered after it, so the
    // store is not held during rendering.
    auto [d, business] = ctx.app.store->read([&](soci::session& sql) {
      return std::make_pair(hrdoc::require(sql, kind, ctx.portfolioId, id), hrdoc::businessName(sql, ctx.portfolioId));
    });
    std::string bytes = pdf::documentPdf(hrdoc::pdfDocument(d, business), ctx.app.config.dataDir);
    ctx.res.status = 200;
    // Only inline=1 shows the PDF in the browser; any other value, or none, makes it a download.
    ctx.res.set_header("Content-Disposition", std::string(ctx.query("inline") == "1" ? "inline" : "attachment") +
                                                  "; filename=\"" + hrdoc::pdfFileName(d) + "\"");
    // Asks browsers and proxies to keep no copy of a personnel document.
    ctx.res.set_header("Cache-Control", "no-store");
    // The body is set directly because it is PDF bytes, not the JSON reply that ctx.ok builds.
    ctx.res.set_content(bytes, "application/pdf");
  });
  routes.portfolioOfRecord("POST", query + "/email-pdf", resource + ".update", byDocument, [kind](RequestContext& ctx) {
    auto id = documentParam(ctx, kind);
    auto [d, business] = ctx.app.store->read([&](soci::session& sql) {
      return std::make_pair(hrdoc::require(sql, kind, ctx.portfolioId, id), hrdoc::businessName(sql, ctx.portfolioId));
    });
    std::string bytes = pdf::documentPdf(hrdoc::pdfDocument(d, business), ctx.app.config.dataDir);
    // A second read, since the mail needs the rendered bytes and those exist only after the first
    // read has ended.
    auto message = ctx.app.store->read([&, &d = d](soci::session& sql) { return hrdoc::pdfMail(sql, d, bytes); });
    // Comes before the reply, so sent_to is reported only when the mailer did not throw.
    ctx.app.mailer->send(message, MailSender{ctx.userId, ctx.portfolioId});
    ctx.ok({{"sent_to", message.to}}, "PDF sent to " + message.to);
  });
}

// There is no portfolio or user here: the token alone selects the document. It goes through read,
// so opening the link records nothing.
void readAcknowledgement(RequestContext& ctx) {
  auto token = ctx.query("token");
  ctx.ok(ctx.app.store->read([&](soci::session& sql) { return hrdoc::readByToken(sql, token); }), "Document retrieved");
}

// The token comes from the body here, not the query as in readAcknowledgement. It is required, so
// f.check() stops a request without one; the name is optional and becomes empty text.
void recordAcknowledgement(RequestContext& ctx) {
  FieldReader f(ctx);
  auto token = f.secret("token", true);
  auto name = f.text("name", {.maxLength = 255});
  f.check();
  ctx.ok(ctx.app.store->write(
             [&](soci::session& sql) { return hrdoc::acknowledge(sql, token.value_or(""), name.value_or("")); }),
         "Acknowledgement recorded");
}

}  // namespace

// All three kinds share registerKind and differ here only in their example body. The
// acknowledgement pair is registered once, since a token is looked up without naming a kind.
void registerHrDocumentationRoutes(RouteTable& routes) {
  registerPolicyBatchRoutes(routes);
  registerKind(routes, Kind::Policy,
               {{"employee_id", "{employee}"},
                {"policy_type", "policy"},
                {"title", "Leave policy"},
                {"body_html", "<p>Leave rules</p>"}});
  registerKind(routes, Kind::Warning,
               {{"employee_id", "{employee}"},
                {"warning_type", "written"},
                {"title", "Late arrival"},
                {"description", "Late three times"}});
  registerKind(routes, Kind::Termination,
               {{"employee_id", "{employee}"},
                {"title", "Termination"},
                {"reason", "Restructuring"},
                {"effective_date", "2026-03-31"}});
  routes.publicRoute("GET", "/acknowledgements", readAcknowledgement);
  routes.publicRoute("POST", "/acknowledgements", recordAcknowledgement);
}

}  // namespace vessra
