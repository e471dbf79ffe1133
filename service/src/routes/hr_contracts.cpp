// Contracts: list, create, update, delete, signing links, PDFs and e-mail; and the public
// read, signature and PDF by signing token.
#include "app.hpp"
#include "domain/contracts.hpp"
#include "files/images.hpp"
#include "http/request.hpp"
#include "pdf/document_pdf.hpp"
#include "routes/hr_routes.hpp"
#include "routes/versions.hpp"
#include "security/crypto.hpp"

namespace vessra {
namespace {

constexpr std::size_t kMaxBodyHtml = 1'000'000;

contracts::ContractFields readFields(FieldReader& f, bool creating) {
  contracts::ContractFields c;
  if (creating) {
    c.contractType = f.oneOf("contract_type", {"employee", "client"});
    // Unset ids arrive as empty text, which reads as absent.
    c.employeeId = f.integer("employee_id");
    c.clientId = f.integer("client_id");
    c.templateId = f.integer("template_id");
  }
  c.title = f.text("title", {.maxLength = 255});
  c.bodyHtml = f.text(f.has("body_html") ? "body_html" : "body", {.maxLength = kMaxBodyHtml, .multiline = true});
  return c;
}

std::int64_t contractParam(RequestContext& ctx) { return ctx.idParam("contract"); }

void listContracts(RequestContext& ctx) {
  json data = ctx.app.store->read(
      [&](soci::session& sql) { return contracts::list(sql, ctx.portfolioId, ctx.app.publicUrl()); });
  ctx.ok(data, "Contracts retrieved");
}

void createContract(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readFields(f, true);
  f.check();
  auto c = ctx.app.store->write([&](soci::session& sql) { return contracts::create(sql, ctx.portfolioId, fields); });
  ctx.ok({{"contract", toJson(c, ctx.app.publicUrl())}}, "Contract created", 201);
}

void getContract(RequestContext& ctx) {
  auto id = contractParam(ctx);
  auto c = ctx.app.store->read([&](soci::session& sql) { return contracts::require(sql, ctx.portfolioId, id); });
  ctx.ok({{"contract", toJson(c, ctx.app.publicUrl())}}, "Contract retrieved");
}

void updateContract(RequestContext& ctx) {
  auto id = contractParam(ctx);
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  auto fields = readFields(f, false);
  f.check();
  auto c = ctx.app.store->write(
      [&](soci::session& sql) { return contracts::update(sql, ctx.portfolioId, id, version, fields); });
  ctx.ok({{"contract", toJson(c, ctx.app.publicUrl())}}, "Contract updated");
}

void deleteContract(RequestContext& ctx) {
  auto id = contractParam(ctx);
  ctx.app.store->write([&](soci::session& sql) { contracts::remove(sql, ctx.portfolioId, id); });
  ctx.ok(nullptr, "Contract deleted");
}

// Mails the link first: when the outbox refuses, the contract keeps its earlier link.
void sendSigningLink(RequestContext& ctx) {
  auto id = contractParam(ctx);
  FieldReader f(ctx);
  auto signatureId = f.integer("employer_signature_id");
  f.check();
  std::string token = crypto::randomToken(32);
  auto [prepared, message] = ctx.app.store->read([&](soci::session& sql) {
    auto c = contracts::prepareSigningLink(sql, ctx.portfolioId, id, signatureId, token);
    return std::make_pair(c, contracts::signingMail(sql, c, ctx.app.publicUrl()));
  });
  ctx.app.mailer->send(message);
  auto c = ctx.app.store->write(
      [&](soci::session& sql) { return contracts::issueSigningLink(sql, ctx.portfolioId, prepared); });
  json j = toJson(c, ctx.app.publicUrl());
  ctx.ok(j, j);
}

void sendPdf(RequestContext& ctx, const pdf::Document& doc, std::int64_t id) {
  std::string bytes = pdf::documentPdf(doc, ctx.app.config.dataDir);
  ctx.res.status = 200;
  ctx.res.set_header("Content-Disposition", std::string(ctx.query("inline") == "1" ? "inline" : "attachment") +
                                                "; filename=\"" + contracts::pdfFileName(id) + "\"");
  ctx.res.set_header("Cache-Control", "no-store");
  ctx.res.set_content(std::move(bytes), "application/pdf");
}

void contractPdf(RequestContext& ctx) {
  auto id = contractParam(ctx);
  bool unsigned_ = ctx.query("unsigned") == "1";
  auto doc = ctx.app.store->read([&](soci::session& sql) {
    return contracts::document(sql, contracts::require(sql, ctx.portfolioId, id), unsigned_);
  });
  sendPdf(ctx, doc, id);
}

void emailPdf(RequestContext& ctx) {
  auto id = contractParam(ctx);
  bool unsigned_ = ctx.query("unsigned") == "1";
  auto message = ctx.app.store->read([&](soci::session& sql) {
    auto c = contracts::require(sql, ctx.portfolioId, id);
    return contracts::documentMail(sql, c, unsigned_,
                                   pdf::documentPdf(contracts::document(sql, c, unsigned_), ctx.app.config.dataDir));
  });
  ctx.app.mailer->send(message);
  ctx.ok(nullptr, "Email sent to " + message.to);
}

contracts::Contract byToken(soci::session& sql, const std::string& token) {
  auto c = contracts::findByToken(sql, token);
  if (!c) throw notFound("Signing link not found");
  return *c;
}

void publicRead(RequestContext& ctx) {
  auto token = ctx.query("token");
  auto c = ctx.app.store->read([&](soci::session& sql) { return byToken(sql, token); });
  // A signed contract stays readable through its link; an unsigned one only until it expires.
  if (!c.signedAlready() && c.signTokenExpiresAt.value_or("") <= nowIso())
    throw ApiError(410, "This signing link has expired.");
  ctx.ok(contracts::publicJson(c), "Contract retrieved");
}

void publicSign(RequestContext& ctx) {
  FieldReader f(ctx);
  contracts::Signing s;
  s.token = ctx.query("token");
  s.contractId = f.integer("contract_id", true).value_or(0);
  s.name = f.text("name", {.required = true, .maxLength = 255}).value_or("");
  auto dataUrl = f.secret("signature_data_url", true, images::kMaxBytes * 4 / 3 + 64);
  f.check();
  s.ip = ctx.http.remote_addr;
  // The token is judged before the image is looked at or stored.
  ctx.app.store->read([&](soci::session& sql) {
    auto c = byToken(sql, s.token);
    if (c.id != s.contractId) throw invalidField("contract_id", "This link belongs to another contract.");
    if (c.signedAlready()) throw ApiError(409, "This contract has already been signed.");
  });
  std::string bytes = signatures::decodePngDataUrl(dataUrl.value_or(""), "signature_data_url");
  contracts::Contract signedContract;
  images::replaceStored(
      ctx.app.config.dataDir, "contract_signatures", &bytes, "signature_data_url", [&](const std::string& path) {
        s.signaturePath = path;
        signedContract = ctx.app.store->write([&](soci::session& sql) { return contracts::sign(sql, s); });
        return std::string();
      });
  ctx.ok(contracts::publicJson(signedContract), "Contract signed");
}

void publicPdf(RequestContext& ctx) {
  auto token = ctx.query("token");
  bool unsigned_ = ctx.query("unsigned") == "1";
  auto [doc, id] = ctx.app.store->read([&](soci::session& sql) {
    auto c = byToken(sql, token);
    return std::make_pair(contracts::document(sql, c, unsigned_ || !c.signedAlready()), c.id);
  });
  sendPdf(ctx, doc, id);
}

PortfolioResolver byContract() {
  return [](soci::session& sql, std::int64_t userId, const std::map<std::string, std::string>& params) {
    const std::string& id = params.at("contract");
    if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos)
      return std::vector<std::int64_t>{};
    return contracts::portfoliosOfRecord(sql, userId, std::stoll(id));
  };
}

}  // namespace

void registerHrContractRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/contracts";
  routes.portfolio("GET", base, "Contract.view", listContracts);
  routes.portfolio("POST", base, "Contract.create", createContract,
                   {{"contract_type", "employee"},
                    {"employee_id", "{employee}"},
                    {"title", "Employment contract"},
                    {"body_html", "<p>Terms</p>"}});
  routes.portfolio("GET", base + "/{contract}", "Contract.view", getContract);
  routes.portfolio("PATCH", base + "/{contract}", "Contract.update", updateContract);
  routes.portfolio("DELETE", base + "/{contract}", "Contract.delete", deleteContract);
  routes.portfolio("POST", base + "/{contract}/send", "Contract.send", sendSigningLink);
  routes.portfolioOfRecord("POST", "/contracts/{contract}/send", "Contract.send", byContract(), sendSigningLink);
  routes.portfolioOfRecord("GET", "/contracts/{contract}/pdf", "Contract.download", byContract(), contractPdf);
  routes.portfolioOfRecord("POST", "/contracts/{contract}/email-pdf", "Contract.send", byContract(), emailPdf);
  routes.publicRoute("GET", "/contracts/sign", publicRead);
  routes.publicRoute("POST", "/contracts/sign", publicSign);
  routes.publicRoute("GET", "/contracts/sign/pdf", publicPdf);
}

}  // namespace vessra
