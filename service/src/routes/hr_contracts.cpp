// Contracts: list, create, update, delete, signing links, PDFs and e-mail; and the public
// read, signature and PDF by signing token.
#include <cstdio>

#include "app.hpp"
#include "domain/contracts.hpp"
#include "domain/members.hpp"
#include "domain/notifications.hpp"
#include "files/images.hpp"
#include "http/request.hpp"
#include "pdf/document_pdf.hpp"
#include "routes/hr_routes.hpp"
#include "routes/versions.hpp"
#include "security/crypto.hpp"
#include "store/bound_query.hpp"

namespace vessra {
namespace {

constexpr std::size_t kMaxBodyHtml = 1'000'000;

// The type, the two parties and the template are read only when creating. On an update they are
// ignored, not refused, so an existing contract cannot be moved to another person through this
// path.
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
  c.orientation = f.oneOf("orientation", {"portrait", "landscape"});
  // "body" is a second name for the same field and counts only when "body_html" is absent; with
  // both present, "body" is not read.
  c.bodyHtml = f.text(f.has("body_html") ? "body_html" : "body", {.maxLength = kMaxBodyHtml, .multiline = true});
  return c;
}

std::int64_t contractParam(RequestContext& ctx) { return ctx.idParam("contract"); }

// Shortens an overlong header instead of refusing the request: a User-Agent of 2000 characters is
// kept as its first 512. A missing header gives empty text.
std::string header(RequestContext& ctx, const char* name, std::size_t most) {
  std::string v = ctx.http.get_header_value(name);
  return v.size() > most ? v.substr(0, most) : v;
}

// The member acting in the app, as the signing trail names them.
signing::Actor memberActor(RequestContext& ctx, soci::session& sql) {
  // Name and e-mail come from the database, address and browser from the request. It needs an open
  // session, so it is called inside the store's callbacks.
  signing::Actor a;
  a.name = members::displayName(sql, ctx.userId);
  // One slot, because the query selects one column. If no user row is found, the callback does not
  // run and the e-mail stays empty.
  std::vector<SqlSlot> into(1);
  selectInto(sql, "SELECT email FROM users WHERE id = :u", {ctx.userId}, into, [&] { a.email = into[0].text; });
  a.ip = clientAddress(ctx.http, ctx.app.config.trustedProxies);
  a.userAgent = header(ctx, "User-Agent", 512);
  return a;
}

// Renders and keeps the final signed PDF of a contract whose last required signature was just
// given (inside the same write): from then on every signed copy is these bytes.
signing::FinalPdf freeze(RequestContext& ctx, soci::session& sql, const contracts::Contract& c) {
  // The document is built through the caller's session, so it includes the signature written a
  // moment ago in the same transaction, which another session could not see yet.
  return signing::storeFinalPdf(sql, c.portfolioId, c.id,
                                pdf::documentPdf(contracts::finalDocument(sql, c), ctx.app.config.dataDir));
}

// The signed copy: the kept final PDF; a contract completed before final copies were kept
// gets its own on first asking. An incomplete one (awaiting the counter-signature) is drawn now.
std::string signedCopy(RequestContext& ctx, const contracts::Contract& c) {
  // A set hash marks that a final PDF is kept, and the dereference of the lookup relies on that.
  if (c.finalSha256)
    return ctx.app.store->read([&](soci::session& sql) { return signing::finalPdf(sql, c.portfolioId, c.id)->bytes; });
  if (c.complete())
    return ctx.app.store->write(
        [&](soci::session& sql) { return freeze(ctx, sql, contracts::require(sql, c.portfolioId, c.id)).bytes; });
  return ctx.app.store->read(
      [&](soci::session& sql) { return pdf::documentPdf(contracts::document(sql, c, false), ctx.app.config.dataDir); });
}

// Once complete: the signed copy to the person and to the member who sent it, who is also
// notified in the app. The signature is recorded whatever the mail does: a refused or failed
// mail is logged, and the copy stays downloadable.
void tellCompleted(RequestContext& ctx, const contracts::Contract& c, const std::string& pdfBytes) {
  // Lets callers call this after any signature: while a counter-signature is still due, nothing is
  // sent. It is to be called after the signing write has ended, since it sends mail and opens
  // transactions of its own.
  if (!c.complete()) return;
  auto [employerTo, message] = ctx.app.store->read([&](soci::session& sql) {
    return std::make_pair(contracts::senderEmail(sql, c),
                          contracts::completedMail(sql, c, c.personEmail, false, pdfBytes));
  });
  // A contract without a recorded sender is mailed under user id 0.
  MailSender sender{c.sentByUserId.value_or(0), c.portfolioId};
  std::vector<MailMessage> mails;
  // The person's message was built above in any case and is dropped here when there is no address.
  // With the employer's copy below, zero to two mails go out.
  if (!c.personEmail.empty()) mails.push_back(message);
  if (employerTo) {
    const std::string employer = *employerTo;  // a copy: clang 14 cannot capture a structured binding
    mails.push_back(ctx.app.store->read(
        [&](soci::session& sql) { return contracts::completedMail(sql, c, employer, true, pdfBytes); }));
  }
  for (const auto& m : mails) {
    // The try stands inside the loop, so a failure for the person does not stop the employer's
    // copy, nor the notification after the loop.
    try {
      ctx.app.mailer->send(m, sender);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "contract %lld: the signed copy was not mailed: %s\n", static_cast<long long>(c.id),
                   e.what());
    }
  }
  ctx.app.store->write([&](soci::session& sql) {
    notifications::notify(sql, c.portfolioId, c.sentByUserId, "system", "Contract signed",
                          c.personName() + " signed \"" + c.title + "\".", "/hr/contracts");
  });
}

void listContracts(RequestContext& ctx) {
  json data = ctx.app.store->read([&](soci::session& sql) { return contracts::list(sql, ctx.portfolioId); });
  ctx.ok(data, "Contracts retrieved");
}

void createContract(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readFields(f, true);
  f.check();
  auto c = ctx.app.store->write([&](soci::session& sql) { return contracts::create(sql, ctx.portfolioId, fields); });
  ctx.ok({{"contract", toJson(c)}}, "Contract created", 201);
}

void getContract(RequestContext& ctx) {
  auto id = contractParam(ctx);
  auto c = ctx.app.store->read([&](soci::session& sql) { return contracts::require(sql, ctx.portfolioId, id); });
  ctx.ok({{"contract", toJson(c)}}, "Contract retrieved");
}

void updateContract(RequestContext& ctx) {
  auto id = contractParam(ctx);
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  auto fields = readFields(f, false);
  f.check();
  auto c = ctx.app.store->write(
      [&](soci::session& sql) { return contracts::update(sql, ctx.portfolioId, id, version, fields); });
  ctx.ok({{"contract", toJson(c)}}, "Contract updated");
}

// The contract itself is discarded; the call matters only for the error it throws when this
// portfolio has no such contract.
void requireContract(RequestContext& ctx, std::int64_t id) {
  ctx.app.store->read([&](soci::session& sql) { contracts::require(sql, ctx.portfolioId, id); });
}

void voidContract(RequestContext& ctx) {
  auto id = contractParam(ctx);
  requireContract(ctx, id);  // another business's contract is a 404 before the body is judged
  FieldReader f(ctx);
  auto reason = f.text("reason", {.required = true, .maxLength = 1000, .multiline = true});
  f.check();
  // The acting member is looked up in the same write that voids the contract, so both use one
  // session.
  auto c = ctx.app.store->write([&](soci::session& sql) {
    return contracts::voidContract(sql, ctx.portfolioId, id, reason.value_or(""), memberActor(ctx, sql));
  });
  ctx.ok({{"contract", toJson(c)}}, "Contract voided");
}

void contractTrail(RequestContext& ctx) {
  auto id = contractParam(ctx);
  json data = ctx.app.store->read([&](soci::session& sql) {
    // Without this an unknown id could come back as an empty trail; now it fails as a missing
    // contract does.
    contracts::require(sql, ctx.portfolioId, id);
    return signing::trailJson(signing::events(sql, ctx.portfolioId, id));
  });
  ctx.ok(data, "Signing trail retrieved");
}

void countersignContract(RequestContext& ctx) {
  auto id = contractParam(ctx);
  requireContract(ctx, id);  // another business's contract is a 404 before the body is judged
  FieldReader f(ctx);
  auto signatureId = f.integer("employer_signature_id", true);
  f.check();
  // Declared outside the write so that the PDF can be mailed once the write has ended, without
  // being drawn or loaded a second time.
  std::string bytes;
  auto c = ctx.app.store->write([&](soci::session& sql) {
    // The id is a required field, so after f.check() the fallback of 0 is not reached.
    auto done = contracts::countersign(sql, ctx.portfolioId, id, signatureId.value_or(0), memberActor(ctx, sql));
    // The counter-signature is the last one needed, so the final PDF is always made here, within
    // the same write.
    bytes = freeze(ctx, sql, done).bytes;
    // Read again because "done" was loaded before the final PDF was stored; the fresh copy
    // includes what freeze changed.
    return contracts::require(sql, ctx.portfolioId, id);
  });
  tellCompleted(ctx, c, bytes);
  ctx.ok({{"contract", toJson(c)}}, "Contract counter-signed");
}

void deleteContract(RequestContext& ctx) {
  auto id = contractParam(ctx);
  ctx.app.store->write([&](soci::session& sql) { contracts::remove(sql, ctx.portfolioId, id); });
  ctx.ok(nullptr, "Contract deleted");
}

// Mails the link first: when the outbox refuses, the contract keeps its earlier link. The
// reply is the only place besides the mail where the link appears: its sender may copy it.
void mailSigningLink(RequestContext& ctx, bool reminder) {
  // Works in three steps: a read prepares the link and the mail, the mail is handed over, and a
  // write then stores the link. The flag selects the reminder's wording, its extra check and the
  // event name "reminded" instead of "sent".
  auto id = contractParam(ctx);
  FieldReader f(ctx);
  auto signatureId = f.integer("employer_signature_id");
  auto countersign = f.boolean("countersign");
  f.check();
  // Made before anything is stored, because the mail and the prepared contract must both carry the
  // same token.
  std::string token = crypto::randomToken(32);
  auto [prepared, message] = ctx.app.store->read([&](soci::session& sql) {
    // A reminder makes sense only while a signature is awaited, so any other state fails here
    // before a link is prepared.
    if (reminder) contracts::requireAwaitingSignature(contracts::require(sql, ctx.portfolioId, id));
    auto c = contracts::prepareSigningLink(sql, ctx.portfolioId, id, signatureId, token, countersign);
    return std::make_pair(c, contracts::signingMail(sql, c, ctx.app.publicUrl(), token, reminder));
  });
  // If this throws, the write below is not reached and the new token is never stored.
  ctx.app.mailer->send(message, MailSender{ctx.userId, ctx.portfolioId});
  // The name is captured through an initialiser because a structured binding cannot be captured
  // directly by every supported compiler.
  auto c = ctx.app.store->write([&, &prepared = prepared](soci::session& sql) {
    return contracts::issueSigningLink(sql, ctx.portfolioId, prepared, ctx.userId, reminder ? "reminded" : "sent");
  });
  // The clear token is passed in from this function, since the stored contract keeps only its
  // hash.
  json j = contracts::issuedJson(c, ctx.app.publicUrl(), token);
  ctx.ok(j, j);
}

void sendSigningLink(RequestContext& ctx) { mailSigningLink(ctx, false); }

// A reminder mints a fresh link (only hashes are kept, so the first cannot be sent again);
// the link sent before stops working.
void remindSigner(RequestContext& ctx) { mailSigningLink(ctx, true); }

// A fresh link to copy, without mail: the link sent earlier stops working.
void mintSigningLink(RequestContext& ctx) {
  auto id = contractParam(ctx);
  std::string token = crypto::randomToken(32);
  // With no mail between them, preparing and issuing fit into one write. The nullopt means that no
  // employer signature is chosen for this link.
  auto c = ctx.app.store->write([&](soci::session& sql) {
    auto prepared = contracts::prepareSigningLink(sql, ctx.portfolioId, id, std::nullopt, token);
    return contracts::issueSigningLink(sql, ctx.portfolioId, prepared, ctx.userId);
  });
  json j = contracts::issuedJson(c, ctx.app.publicUrl(), token);
  ctx.ok(j, j);
}

void sendPdf(RequestContext& ctx, const std::string& bytes, std::int64_t id) {
  ctx.res.status = 200;
  // Only the exact value "1" asks for display in the browser; anything else, or nothing,
  // downloads. The file name is built from the id alone, so no characters from a contract's title
  // enter the header.
  ctx.res.set_header("Content-Disposition", std::string(ctx.query("inline") == "1" ? "inline" : "attachment") +
                                                "; filename=\"" + contracts::pdfFileName(id) + "\"");
  ctx.res.set_header("Cache-Control", "no-store");
  ctx.res.set_content(bytes, "application/pdf");
}

// The unsigned version can be drawn in any state. The signed version needs at least one signature
// and otherwise gives 409, so signedCopy is not reached for an unsigned contract.
std::string copyOf(RequestContext& ctx, const contracts::Contract& c, bool unsigned_) {
  if (!unsigned_) {
    if (!c.wasSigned()) throw ApiError(409, "This contract is not signed yet.");
    return signedCopy(ctx, c);
  }
  // The unsigned version is drawn anew on each request and is not kept.
  return ctx.app.store->read(
      [&](soci::session& sql) { return pdf::documentPdf(contracts::document(sql, c, true), ctx.app.config.dataDir); });
}

void contractPdf(RequestContext& ctx) {
  auto id = contractParam(ctx);
  bool unsigned_ = ctx.query("unsigned") == "1";
  auto c = ctx.app.store->read([&](soci::session& sql) { return contracts::require(sql, ctx.portfolioId, id); });
  sendPdf(ctx, copyOf(ctx, c, unsigned_), id);
}

void emailPdf(RequestContext& ctx) {
  auto id = contractParam(ctx);
  bool unsigned_ = ctx.query("unsigned") == "1";
  auto c = ctx.app.store->read([&](soci::session& sql) { return contracts::require(sql, ctx.portfolioId, id); });
  if (!unsigned_ && !c.wasSigned()) throw ApiError(409, "This contract is not signed yet.");
  std::string bytes = copyOf(ctx, c, unsigned_);
  // The attachment is the same bytes that a download would give. The recipient comes from the
  // contract through the domain, not from the request, and the reply repeats it.
  auto message =
      ctx.app.store->read([&](soci::session& sql) { return contracts::documentMail(sql, c, unsigned_, bytes); });
  ctx.app.mailer->send(message, MailSender{ctx.userId, ctx.portfolioId});
  ctx.ok(nullptr, "Email sent to " + message.to);
}

// Looks the contract up by token alone, without a portfolio: the caller has none, and takes it
// from the contract found. Every token that finds nothing gets the same 404.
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
  // Views are recorded only in the "sent" state, so later visits add nothing to the trail.
  if (c.status == "sent") {
    signing::Actor viewer{c.personName(), c.personEmail, clientAddress(ctx.http, ctx.app.config.trustedProxies),
                          header(ctx, "User-Agent", 512)};
    ctx.app.store->write([&](soci::session& sql) {
      // The fingerprint is taken from the title and body just read, so the trail ties the view to
      // the exact text shown in this reply.
      signing::recordView(sql, c.portfolioId, c.id, viewer, signing::fingerprint(c.title, c.bodyHtml));
    });
  }
  ctx.ok(contracts::publicJson(c), "Contract retrieved");
}

// Only the person holding the link signs: a member's session (a colleague who can see the
// contract) is refused even with a token.
void publicSign(RequestContext& ctx) {
  // Any Authorization header is enough for the refusal, whether or not it would be accepted
  // elsewhere; it is judged before the body is read.
  if (!ctx.http.get_header_value("Authorization").empty())
    throw ApiError(403, "Contracts are signed through the link sent to the person, without signing in.");
  FieldReader f(ctx);
  contracts::Signing s;
  s.token = ctx.query("token");
  s.contractId = f.integer("contract_id", true).value_or(0);
  s.name = f.text("name", {.required = true, .maxLength = 255}).value_or("");
  // Base64 turns 3 bytes into 4 characters, so the limit is the image limit times 4/3, plus room
  // for the prefix and padding. An image of 3000 bytes needs 4000 characters, and the prefix
  // "data:image/png;base64," another 22.
  auto dataUrl = f.secret("signature_data_url", true, images::kMaxBytes * 4 / 3 + 64);
  f.check();
  s.ip = clientAddress(ctx.http, ctx.app.config.trustedProxies);
  s.userAgent = header(ctx, "User-Agent", 512);
  // The token is judged before the image is looked at or stored.
  ctx.app.store->read([&](soci::session& sql) {
    auto c = byToken(sql, s.token);
    // The token decides which contract is meant; the id in the body must agree with it, so a page
    // left open on one contract cannot sign another.
    if (c.id != s.contractId) throw invalidField("contract_id", "This link belongs to another contract.");
    if (c.signedAlready()) throw ApiError(409, "This contract has already been signed.");
  });
  std::string bytes = signatures::decodePngDataUrl(dataUrl.value_or(""), "signature_data_url");
  contracts::Contract signedContract;
  std::string finalBytes;
  // The database write runs inside the callback because the signature row needs the path of the
  // stored image, which is known only once this function supplies it.
  images::replaceStored(ctx.app.config.dataDir, "contract_signatures", &bytes, "signature_data_url",
                        [&](const std::string& path) {
                          s.signaturePath = path;
                          signedContract = ctx.app.store->write([&](soci::session& sql) {
                            auto c = contracts::sign(sql, s);
                            // A contract that still needs a counter-signature is not frozen here;
                            // finalBytes then stays empty, and countersignContract makes the PDF
                            // later.
                            if (c.complete()) finalBytes = freeze(ctx, sql, c).bytes;
                            // Read again so that the reply and the mails see the final PDF's
                            // details, which were stored after sign returned.
                            return contracts::require(sql, c.portfolioId, c.id);
                          });
                          return std::string();
                        });
  tellCompleted(ctx, signedContract, finalBytes);
  // The counterpart of tellCompleted, which returns at once for an incomplete contract: the sender
  // gets either the "signed" or the "awaiting" notification, never both.
  if (!signedContract.complete())
    ctx.app.store->write([&](soci::session& sql) {
      notifications::notify(sql, signedContract.portfolioId, signedContract.sentByUserId, "system",
                            "Contract awaiting your counter-signature",
                            signedContract.personName() + " signed \"" + signedContract.title +
                                "\"; it is complete once the employer counter-signs.",
                            "/hr/contracts");
    });
  ctx.ok(contracts::publicJson(signedContract), "Contract signed");
}

void publicDecline(RequestContext& ctx) {
  if (!ctx.http.get_header_value("Authorization").empty())
    throw ApiError(403, "Contracts are declined through the link sent to the person, without signing in.");
  FieldReader f(ctx);
  contracts::Signing s;
  s.token = ctx.query("token");
  s.contractId = f.integer("contract_id", true).value_or(0);
  auto reason = f.text("reason", {.maxLength = 1000, .multiline = true}).value_or("");
  f.check();
  s.ip = clientAddress(ctx.http, ctx.app.config.trustedProxies);
  s.userAgent = header(ctx, "User-Agent", 512);
  auto c = ctx.app.store->write([&](soci::session& sql) {
    // The name in the trail and the notification comes from the contract and not from the request,
    // since declining asks for no name. An empty one becomes "The person".
    auto linked = byToken(sql, s.token);
    s.name = linked.personName().empty() ? std::string("The person") : linked.personName();
    auto declined = contracts::decline(sql, s, reason);
    // Written in the same transaction as the decline. With no reason the text ends in a full stop;
    // with the reason "wrong salary" it ends in ": wrong salary".
    notifications::notify(sql, declined.portfolioId, declined.sentByUserId, "system", "Contract declined",
                          s.name + " declined \"" + declined.title + "\"" + (reason.empty() ? "." : ": " + reason),
                          "/hr/contracts");
    return declined;
  });
  ctx.ok(contracts::publicJson(c), "Contract declined");
}

void publicPdf(RequestContext& ctx) {
  auto token = ctx.query("token");
  bool unsigned_ = ctx.query("unsigned") == "1";
  auto c = ctx.app.store->read([&](soci::session& sql) { return byToken(sql, token); });
  // Before the first signature the link gives the unsigned version even when it was not asked for,
  // so the 409 in copyOf does not arise here.
  sendPdf(ctx, copyOf(ctx, c, unsigned_ || !c.wasSigned()), c.id);
}

// Finds the portfolios for routes whose path names only a contract. The path must contain
// {contract}, because at() throws when the parameter is missing.
PortfolioResolver byContract() {
  return [](soci::session& sql, std::int64_t userId, const std::map<std::string, std::string>& params) {
    const std::string& id = params.at("contract");
    // Eighteen digits always fit a 64-bit integer, whose largest value has nineteen, so stoll
    // cannot overflow. Anything but plain digits, a minus sign included, yields no portfolio
    // instead of an exception.
    if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos)
      return std::vector<std::int64_t>{};
    return contracts::portfoliosOfRecord(sql, userId, std::stoll(id));
  };
}

}  // namespace

void registerHrContractRoutes(RouteTable& routes) {
  // Paths under a portfolio carry its id; those that begin with /contracts/{contract} find it
  // through byContract. Sending is offered both ways and ends in the same handler, while PDF
  // download and e-mail exist only in the short form.
  const std::string base = "/portfolios/{portfolio}/contracts";
  routes.portfolio("GET", base, "Contract.read", listContracts);
  routes.portfolio("POST", base, "Contract.create", createContract,
                   {{"contract_type", "employee"},
                    {"employee_id", "{employee}"},
                    {"title", "Employment contract"},
                    {"body_html", "<p>Terms</p>"}});
  routes.portfolio("GET", base + "/{contract}", "Contract.read", getContract);
  routes.portfolio("PATCH", base + "/{contract}", "Contract.update", updateContract);
  routes.portfolio("DELETE", base + "/{contract}", "Contract.delete", deleteContract);
  routes.portfolio("POST", base + "/{contract}/send", "Contract.send", sendSigningLink);
  routes.portfolioOfRecord("POST", "/contracts/{contract}/send", "Contract.send", byContract(), sendSigningLink);
  routes.portfolio("POST", base + "/{contract}/signing-link", "Contract.send", mintSigningLink);
  routes.portfolio("POST", base + "/{contract}/remind", "Contract.send", remindSigner);
  routes.portfolio("POST", base + "/{contract}/void", "Contract.void", voidContract);
  routes.portfolio("POST", base + "/{contract}/countersign", "Contract.sign", countersignContract);
  routes.portfolio("GET", base + "/{contract}/trail", "Contract.read", contractTrail);
  routes.portfolioOfRecord("GET", "/contracts/{contract}/pdf", "Contract.read", byContract(), contractPdf);
  routes.portfolioOfRecord("POST", "/contracts/{contract}/email-pdf", "Contract.send", byContract(), emailPdf);
  // These routes have no signed-in user: the token in the query is what names the contract, and
  // the handlers look it up before they show or change anything.
  routes.publicRoute("GET", "/contracts/sign", publicRead);
  routes.publicRoute("POST", "/contracts/sign", publicSign);
  routes.publicRoute("POST", "/contracts/sign/decline", publicDecline);
  routes.publicRoute("GET", "/contracts/sign/pdf", publicPdf);
}

}  // namespace vessra
