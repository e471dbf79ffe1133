// Notices of payments from PayFast and the built-in test gateway. Nothing is recorded until a
// notice has passed every check: the session it names, the gateway's passphrase and the
// signature made with it, the merchant, the amount and currency against the session and the
// invoice, the sender's address, and the gateway's own confirmation, asked server to server.
#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>

#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "core/text.hpp"
#include "domain/clients.hpp"
#include "domain/credits.hpp"
#include "domain/gateways.hpp"
#include "domain/gateways_remote.hpp"
#include "domain/gateways_rows.hpp"
#include "domain/money.hpp"
#include "domain/payments.hpp"
#include "domain/repository.hpp"
#include "security/crypto.hpp"
#include "store/store.hpp"

namespace vessra::gateways {
namespace {

using rows::field;
using rows::Transaction;

const char* kPayfastValidateLive = "https://www.payfast.co.za/eng/query/validate";
const char* kPayfastValidateSandbox = "https://sandbox.payfast.co.za/eng/query/validate";

// The IPv4 address in `text` (also written as an IPv6-mapped one), host order.
std::optional<std::uint32_t> ipv4(std::string text) {
  if (text.rfind("::ffff:", 0) == 0) text = text.substr(7);
  in_addr a{};
  if (inet_pton(AF_INET, text.c_str(), &a) != 1) return std::nullopt;
  return ntohl(a.s_addr);
}

bool isLoopback(const std::string& address) {
  if (address == "::1") return true;
  auto v4 = ipv4(address);
  return v4 && (*v4 >> 24) == 127;
}

// "a.b.c.d/n" or a bare address (a /32).
bool inRange(const std::string& address, const std::string& range) {
  auto slash = range.find('/');
  auto base = ipv4(range.substr(0, slash));
  auto ip = ipv4(address);
  if (!base || !ip) return address == range;
  int bits = slash == std::string::npos ? 32 : std::atoi(range.c_str() + slash + 1);
  if (bits < 0 || bits > 32) return false;
  std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
  return (*ip & mask) == (*base & mask);
}

void checkSource(const std::string& gatewayType, const std::string& source, const Settings& settings) {
  // Loopback stands for "this machine": only the built-in test gateway lives there.
  if (isLoopback(source) && !settings.testGateway) throw badRequest("The notice did not come from the gateway.");
  if (gatewayType == "test") {
    if (!isLoopback(source)) throw badRequest("The notice did not come from the gateway.");
    return;
  }
  const auto& ranges = settings.payfastSources.empty() ? payfastPublishedSources() : settings.payfastSources;
  if (std::none_of(ranges.begin(), ranges.end(), [&](const std::string& r) { return inRange(source, r); }))
    throw badRequest("The notice did not come from the gateway.");
}

// The session a form names, with its gateway; the signature, made with the gateway's
// passphrase, must match. `sessionForm`: the form a session handed over, which arrives in
// whatever order the browser keeps; it is signed in the gateway's documented field order.
// A notice is signed in the order it is posted.
std::pair<Transaction, Gateway> signedSession(soci::session& sql, const std::string& gatewayType,
                                              const FormFields& fields, bool sessionForm = false) {
  auto t = rows::transactionByRef(sql, field(fields, "m_payment_id"));
  if (!t || !t->gatewayId) throw badRequest("Unknown payment.");
  auto g = rows::findGateway(sql, *t->gatewayId, std::nullopt);
  if (!g || g->type != gatewayType) throw badRequest("Unknown payment.");
  // Without a passphrase anyone could compute the signature.
  if (rows::signingSecret(*g).empty())
    throw badRequest("The gateway has no passphrase: its notices cannot be trusted.");
  FormFields signedFields;
  if (sessionForm) {
    for (const char* name : {"merchant_id", "merchant_key", "return_url", "cancel_url", "notify_url", "m_payment_id",
                             "amount", "item_name"})
      for (const auto& kv : fields)
        if (kv.first == name) signedFields.push_back(kv);
  } else {
    for (const auto& kv : fields)
      if (kv.first != "signature") signedFields.push_back(kv);
  }
  if (!crypto::equalConstantTime(signature(signedFields, rows::signingSecret(*g)), field(fields, "signature")))
    throw badRequest("The signature does not match.");
  if (field(fields, "merchant_id") != g->merchantId) throw badRequest("The merchant does not match.");
  return {*t, *g};
}

// Notices the test gateway has sent (their confirmation bodies), for its confirmation answer.
struct Issued {
  std::mutex mutex;
  std::set<std::string> bodies;
};
Issued& issued() {
  static Issued i;
  return i;
}

}  // namespace

CheckedNotice checkNotice(soci::session& sql, const Notice& n, const Settings& settings) {
  if (n.gatewayType != "payfast" && n.gatewayType != "test") throw badRequest("Unknown payment.");
  if (n.gatewayType == "test" && !settings.testGateway) throw badRequest("Unknown payment.");
  auto [t, g] = signedSession(sql, n.gatewayType, n.fields);
  // Within a cent, as the gateway rounds; the session's amount is what is recorded.
  auto amount = money::parseScaled(field(n.fields, "amount_gross"), 2);
  if (!amount || std::llabs(*amount - t.amountCents) > 1) throw badRequest("The amount does not match the payment.");
  invoices::Invoice invoice = invoices::require(sql, t.portfolioId, t.invoiceId);
  std::string currency = field(n.fields, "currency");
  if ((!currency.empty() && currency != t.currency) || t.currency != invoice.currency ||
      t.currency != currencyOf(g.type))
    throw badRequest("The currency does not match the payment.");
  std::string status = field(n.fields, "payment_status");
  if (status != "COMPLETE" && status != "CANCELLED" && status != "FAILED") throw badRequest("Unknown payment status.");
  checkSource(g.type, n.source, settings);

  CheckedNotice out;
  out.transactionId = t.id;
  out.status = status;
  out.gatewayReference = field(n.fields, "pf_payment_id").substr(0, 128);
  FormFields unsignedFields;
  for (const auto& kv : n.fields)
    if (kv.first != "signature") unsignedFields.push_back(kv);
  out.confirmBody = paramString(unsignedFields);
  if (g.type == "test") out.confirmUrl = settings.selfUrl + "/business-api/public/test-gateway/validate";
  else if (!settings.payfastValidateUrl.empty()) out.confirmUrl = settings.payfastValidateUrl;
  else out.confirmUrl = g.testMode ? kPayfastValidateSandbox : kPayfastValidateLive;
  return out;
}

void confirmNotice(const CheckedNotice& n) {
  auto reply =
      remote::send("POST", n.confirmUrl, n.confirmBody, {{"Content-Type", "application/x-www-form-urlencoded"}});
  if (reply.status != 200) throw ApiError(503, "The gateway could not be asked to confirm the notice.");
  std::string answer = reply.body;
  while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.back()))) answer.pop_back();
  if (answer != "VALID") throw badRequest("The gateway did not confirm the notice.");
}

NotifyResult recordNotice(soci::session& sql, const CheckedNotice& n) {
  auto t = rows::transactionById(sql, n.transactionId);
  if (!t) throw badRequest("Unknown payment.");
  std::string now = nowIso();
  if (n.status != "COMPLETE") {
    // Only an open session takes a cancellation or failure; a later completion still counts.
    long long changed = execute(sql,
                                "UPDATE payment_transactions SET status = :s, gateway_reference = :g, updated_at = :u "
                                "WHERE id = :id AND status = 'PENDING'",
                                {n.status, n.gatewayReference, now, t->id});
    if (changed == 0) return {false, "This payment was already processed."};
    return {true, "Payment " + lower(n.status) + "."};
  }
  // Claimed with a condition: of two deliveries of one notice, one records the payment.
  if (execute(sql,
              "UPDATE payment_transactions SET status = 'COMPLETE', gateway_reference = :g, paid_at = :n, updated_at "
              "= :u WHERE id = :id AND status <> 'COMPLETE'",
              {n.gatewayReference, now, now, t->id}) == 0)
    return {false, "This payment was already processed."};
  invoices::Invoice invoice = invoices::require(sql, t->portfolioId, t->invoiceId);
  auto g = t->gatewayId ? rows::findGateway(sql, *t->gatewayId, std::nullopt) : std::nullopt;
  // The gateway has taken the money: only what exceeds the balance (paid meanwhile by other
  // means) becomes the client's credit rather than being lost.
  std::int64_t applied = std::min(t->amountCents, invoice.balanceCents());
  if (applied > 0) {
    payments::PaymentInput in;
    in.amountCents = applied;
    in.paymentDate = calendar::today();
    in.method = "gateway";
    in.notes = (g ? g->name + " " : "") + t->ref;
    in.confirmedBeforeInvoiceDate = true;  // the gateway has the money, whatever the invoice's date says
    payments::record(sql, t->portfolioId, t->invoiceId, in, t->id);
  }
  if (t->amountCents > applied && invoice.clientId)
    credits::change(sql, t->portfolioId, *invoice.clientId, t->amountCents - applied, "add",
                    "Overpayment of invoice " + invoice.invoiceNumber, invoice.id);
  return {true, "Payment recorded."};
}

Checkout verifyTestCheckout(soci::session& sql, const FormFields& fields) {
  auto [t, g] = signedSession(sql, "test", fields, true);
  if (t.status == "COMPLETE") throw badRequest("This payment was already processed.");
  return {money::centsText(t.amountCents) + " " + t.currency, t.description, field(fields, "return_url"),
          field(fields, "cancel_url"), fields};
}

std::pair<Notice, std::string> testGatewayNotice(soci::session& sql, const FormFields& fields, bool pay) {
  auto [t, g] = signedSession(sql, "test", fields, true);
  FormFields report = {{"m_payment_id", t.ref},
                       {"pf_payment_id", "test-" + crypto::randomHex(8)},
                       {"payment_status", pay ? "COMPLETE" : "CANCELLED"},
                       {"item_name", t.description},
                       {"amount_gross", money::centsText(t.amountCents)},
                       {"currency", t.currency},
                       {"merchant_id", g.merchantId}};
  {
    std::lock_guard<std::mutex> lock(issued().mutex);
    issued().bodies.insert(paramString(report));
  }
  report.emplace_back("signature", signature(report, rows::signingSecret(g)));
  return {Notice{"test", report, "127.0.0.1"}, field(fields, pay ? "return_url" : "cancel_url")};
}

bool testGatewayIssued(const std::string& confirmBody) {
  std::lock_guard<std::mutex> lock(issued().mutex);
  return issued().bodies.count(confirmBody) > 0;
}

}  // namespace vessra::gateways
