/*
 * Keeps a portfolio's payment gateways and starts invoice payments through them. createSession()
 * picks a gateway, checks the invoice and the amount, records a PENDING transaction, and returns
 * either a signed form to post or the data for a remote checkout. For the latter, attachCheckout()
 * stores the checkout id on the transaction, and abandonSession() turns a pending one into FAILED.
 * Secrets are sealed on each write and opened on each read, so a Gateway in memory holds them in
 * the clear and its toJson() gives only a masked key. The `rows` functions look up single
 * transactions and gateways.
 */
#include "domain/gateways.hpp"

#include "domain/gateways_rows.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>

#include <cstdio>

#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "core/text.hpp"
#include "domain/clients.hpp"
#include "domain/credits.hpp"
#include "domain/money.hpp"
#include "domain/payments.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "security/crypto.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::gateways {
namespace {

const char* kPayfastLive = "https://www.payfast.co.za/eng/process";
const char* kPayfastSandbox = "https://sandbox.payfast.co.za/eng/process";

// Rows read through this table still carry a sealed merchant key and passphrase; they must go
// through opened() before use.
const RecordColumns<Gateway>& columns() {
  static const RecordColumns<Gateway> c = {{"id", &Gateway::id},
                                           {"portfolio_id", &Gateway::portfolioId},
                                           {"gateway_type", &Gateway::type},
                                           {"gateway_name", &Gateway::name},
                                           {"merchant_id", &Gateway::merchantId},
                                           {"merchant_key", &Gateway::merchantKey},
                                           {"passphrase", &Gateway::passphrase},
                                           {"test_mode", &Gateway::testMode},
                                           {"is_active", &Gateway::isActive},
                                           {"is_default", &Gateway::isDefault},
                                           {"created_at", &Gateway::createdAt}};
  return c;
}

using rows::Transaction;

// The columns are named through the alias `t`, so each query using them must say
// "payment_transactions t". The invoice number is looked up at read time, and a transaction
// without a checkout reads as "".
const RecordColumns<Transaction>& transactionColumns() {
  static const RecordColumns<Transaction> c = {
      {"t.id", &Transaction::id},
      {"t.portfolio_id", &Transaction::portfolioId},
      {"t.invoice_id", &Transaction::invoiceId},
      {"t.gateway_id", &Transaction::gatewayId},
      {"t.transaction_ref", &Transaction::ref},
      {"t.gateway_reference", &Transaction::gatewayReference},
      {"t.status", &Transaction::status},
      {"t.amount_cents", &Transaction::amountCents},
      {"t.currency", &Transaction::currency},
      {"t.description", &Transaction::description},
      {"t.paid_at", &Transaction::paidAt},
      {"t.created_at", &Transaction::createdAt},
      {"(SELECT invoice_number FROM invoices i WHERE i.id = t.invoice_id)", &Transaction::invoiceNumber},
      {"COALESCE(t.checkout_id, '')", &Transaction::checkoutId}};
  return c;
}

// Names the row by id and portfolio together, so a patch or delete is tied to the portfolio as
// well as to the id.
RowRef row(std::int64_t portfolioId, std::int64_t gatewayId) {
  return {"payment_gateways", gatewayId, portfolioId, "Payment gateway not found"};
}

// Merchant keys and passphrases are stored sealed (crypto::seal) and opened as rows are read.
std::optional<Gateway> opened(std::optional<Gateway> g) {
  // An absent row passes through as absent. A Gateway that leaves here is in the clear, so its
  // secrets must be sealed again before they are written.
  if (g) {
    g->merchantKey = crypto::unseal(g->merchantKey);
    g->passphrase = crypto::unseal(g->passphrase);
  }
  return g;
}

// The search is limited to the portfolio, so another portfolio's gateway is reported as not found.
Gateway require(soci::session& sql, std::int64_t portfolioId, std::int64_t gatewayId) {
  return requireRow(rows::findGateway(sql, gatewayId, portfolioId), "Payment gateway not found");
}

// The dots are fixed in number, so they do not tell the key's length. A key of four characters or
// fewer shows none of them; "abcdefgh" gives "••••efgh".
std::string mask(const std::string& key) {
  if (key.empty()) return "";
  if (key.size() <= 4) return "••••";
  return "••••" + key.substr(key.size() - 4);
}

// Letters, digits and -_.~ stay; a blank becomes '+'; the rest %XX in capitals (as PHP's urlencode).
std::string urlEncode(const std::string& text) {
  std::string out;
  // Bytes are read as unsigned because isalnum is undefined for negative values and the hex form
  // needs 0 to 255: "é" in UTF-8 becomes %C3%A9.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
    else if (c == ' ') out += '+';
    else {
      // Room for the percent sign, two digits and the closing zero.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// A broken escape is kept as plain text instead of failing: "%zz" and a trailing "%4" come out
// unchanged, while "a%20b+c" gives "a b c".
std::string urlDecode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') out += ' ';
    else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
             std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      // Skips the two digits; the loop's own step passes the percent sign.
      i += 2;
    } else out += text[i];
  }
  return out;
}

// Gives lowercase hex, two digits for each byte, so 32 characters for MD5's 16 bytes.
std::string md5Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
  std::string hex;
  char buf[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", digest[i]);
    hex += buf;
  }
  return hex;
}

// Returns the error for the caller to throw, which lets create() and update() answer with the same
// field and text.
ApiError passphraseRequired() {
  return invalidField("passphrase",
                      "A passphrase is required to take payments through PayFast: set the same one in your PayFast "
                      "account's settings.");
}

ApiError webhookSecretRequired() {
  return invalidField("passphrase",
                      "A webhook secret is required to take payments through Yoco: register this service's webhook "
                      "address with Yoco and enter the secret it gives.");
}

// Why the gateway cannot take the invoice's payment; "" when it can.
std::string problemWith(const Gateway& g, const invoices::Invoice& invoice, const Settings& settings) {
  // Used in two ways: usableFor() drops a gateway with any problem, while createSession() shows
  // the text to the caller. The first problem found wins, so an inactive gateway is reported as
  // inactive whatever else it lacks.
  if (!g.isActive) return "The selected payment gateway is inactive.";
  if (g.type == "test" && !settings.testGateway) return "The test gateway is not enabled on this service.";
  if ((g.type == "payfast" || g.type == "test") && g.passphrase.empty())
    return "The selected payment gateway has no passphrase: set one in its settings.";
  if (g.type == "yoco" && g.passphrase.empty())
    return "The selected payment gateway has no webhook secret: set one in its settings.";
  if (invoice.currency != currencyOf(g.type))
    return "This gateway takes payments in " + currencyOf(g.type) + " only; the invoice is in " + invoice.currency +
           ".";
  return "";
}

// Call this after the chosen gateway's own row is written. It touches only the other rows of the
// same portfolio, which leaves the chosen one as the sole default.
void clearOtherDefaults(soci::session& sql, std::int64_t portfolioId, std::int64_t keepId) {
  execute(sql, "UPDATE payment_gateways SET is_default = 0 WHERE portfolio_id = :p AND id <> :id",
          {portfolioId, keepId});
}

}  // namespace

namespace rows {

// `transaction_ref` and `reference` carry the same value, so both must change together. `paid_at`
// is null until a payment time is stored.
json toJson(const Transaction& t) {
  return {{"id", t.id},
          {"invoice_id", t.invoiceId},
          {"invoice_number", t.invoiceNumber},
          {"transaction_ref", t.ref},
          {"reference", t.ref},
          {"gateway_reference", t.gatewayReference},
          {"status", t.status},
          {"amount", money::centsText(t.amountCents)},
          {"currency", t.currency},
          {"description", t.description},
          {"paid_at", t.paidAt ? json(*t.paidAt) : json(nullptr)},
          {"created_at", t.createdAt}};
}

// The search is not limited to a portfolio; a caller acting for one must compare `portfolioId`
// itself.
std::optional<Transaction> transactionByRef(soci::session& sql, const std::string& ref) {
  if (ref.empty()) return std::nullopt;
  return transactionColumns().one(sql, " FROM payment_transactions t WHERE t.transaction_ref = :r", {ref});
}

std::optional<Transaction> transactionById(soci::session& sql, std::int64_t id) {
  return transactionColumns().one(sql, " FROM payment_transactions t WHERE t.id = :id", {id});
}

// The empty check matters because transactions without a checkout read as "": an empty id must not
// stand for any of them.
std::optional<Transaction> transactionByCheckout(soci::session& sql, const std::string& checkoutId) {
  if (checkoutId.empty()) return std::nullopt;
  return transactionColumns().one(sql, " FROM payment_transactions t WHERE t.checkout_id = :c", {checkoutId});
}

// `fromWhere` is put into the SQL as it stands and must begin with " FROM payment_transactions t".
// Outside data belongs in `values`, behind placeholders.
std::vector<Transaction> transactionsWhere(soci::session& sql, const std::string& fromWhere, const SqlValues& values) {
  return transactionColumns().all(sql, fromWhere, values);
}

// Without a portfolio the id alone decides, so the gateway may belong to any portfolio. Both paths
// return opened secrets.
std::optional<Gateway> findGateway(soci::session& sql, std::int64_t gatewayId,
                                   std::optional<std::int64_t> portfolioId) {
  if (portfolioId)
    return opened(
        columns().one(sql, " FROM payment_gateways WHERE id = :id AND portfolio_id = :p", {gatewayId, *portfolioId}));
  return opened(columns().one(sql, " FROM payment_gateways WHERE id = :id", {gatewayId}));
}

// The first field of that name wins. A missing field and an empty one both give "", so a caller
// cannot tell them apart.
std::string field(const FormFields& fields, const std::string& name) {
  for (const auto& [k, v] : fields)
    if (k == name) return v;
  return "";
}

}  // namespace rows

// The passphrase is reported only as present or absent, and the merchant key only through mask().
json toJson(const Gateway& g) {
  return {{"id", g.id},
          {"gateway_type", g.type},
          {"gateway_name", g.name},
          {"merchant_id", g.merchantId},
          {"merchant_key_masked", mask(g.merchantKey)},
          {"has_passphrase", !g.passphrase.empty()},
          {"test_mode", g.testMode},
          {"is_active", g.isActive},
          {"is_default", g.isDefault},
          {"created_at", g.createdAt}};
}

// Fields are joined in the order given, and empty ones are dropped: a="x y", b="", c="1" gives
// "a=x+y&c=1". Names are not encoded, only values. Signatures are made over this text, so changes
// to order, skipping or encoding change them all.
std::string paramString(const FormFields& fields) {
  std::string text;
  for (const auto& [k, v] : fields) {
    if (v.empty()) continue;
    text += (text.empty() ? "" : "&") + k + "=" + urlEncode(v);
  }
  return text;
}

// The passphrase goes last, after the fields, and is left out when empty. `fields` must not yet
// hold the signature itself.
std::string signature(const FormFields& fields, const std::string& passphrase) {
  std::string text = paramString(fields);
  if (!passphrase.empty()) text += "&passphrase=" + urlEncode(passphrase);
  return md5Hex(text);
}

// The entries are CIDR ranges, to be matched by prefix and not by equality: a /28 spans 16
// addresses, a /32 just one.
const std::vector<std::string>& payfastPublishedSources() {
  static const std::vector<std::string> ranges = {"197.97.145.144/28", "41.74.179.192/27", "102.216.36.0/28",
                                                  "102.216.36.128/28", "144.126.193.139/32"};
  return ranges;
}

// The type is ignored: the answer is rand for every gateway. problemWith() therefore refuses an
// invoice in any other currency.
std::string currencyOf(const std::string&) { return "ZAR"; }

// Keeps the order of list(), default first and then by id, on which createSession() relies when it
// picks by type.
std::vector<Gateway> usableFor(soci::session& sql, const invoices::Invoice& invoice, const Settings& settings) {
  std::vector<Gateway> out;
  for (auto& g : list(sql, invoice.portfolioId, true))
    if (problemWith(g, invoice, settings).empty()) out.push_back(std::move(g));
  return out;
}

// Order and repeated names are kept, since signature() depends on the order. Pairs are split
// before they are decoded, so an encoded '&' or '=' stays inside its value: "a=1&&b&c=x%3Dy" gives
// a="1", b="" and c="x=y".
FormFields parseForm(const std::string& body) {
  FormFields out;
  std::size_t start = 0;
  while (start <= body.size()) {
    auto end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    std::string pair = body.substr(start, end - start);
    if (!pair.empty()) {
      auto eq = pair.find('=');
      // Only the first '=' splits the pair. Without one, the whole pair is the name and the value
      // is empty.
      out.emplace_back(urlDecode(pair.substr(0, eq)), eq == std::string::npos ? "" : urlDecode(pair.substr(eq + 1)));
    }
    start = end + 1;
  }
  return out;
}

std::vector<Gateway> list(soci::session& sql, std::int64_t portfolioId, bool activeOnly) {
  auto gateways = columns().all(sql,
                                std::string(" FROM payment_gateways WHERE portfolio_id = :p") +
                                    (activeOnly ? " AND is_active = 1" : "") + " ORDER BY is_default DESC, id",
                                {portfolioId});
  // The dereference holds because opened() returns a gateway whenever it is given one.
  for (auto& g : gateways) g = *opened(g);
  return gateways;
}

// The rules depend on the type: `test` makes its own secrets, `payfast` and `ikhokha` need a
// merchant id, and a passphrase is taken only for `payfast` and `yoco`. The checks all come before
// the insert, so a refused request stores nothing.
Gateway create(soci::session& sql, std::int64_t portfolioId, const GatewayFields& f, const Settings& settings) {
  std::string type = f.type.value_or("");
  if (type == "test" && !settings.testGateway)
    throw invalidField("gateway_type", "The test gateway is not enabled on this service.");
  if (type.empty()) throw invalidField("gateway_type", "Choose a gateway type.");
  std::string merchantId = f.merchantId.value_or(""), key = f.merchantKey.value_or("");
  // PayFast's passphrase; Yoco's webhook secret.
  std::string passphrase = type == "payfast" || type == "yoco" ? f.passphrase.value_or("") : std::string();
  // A given merchant id is kept, but a given key is replaced by a generated one and a given
  // passphrase is not used.
  if (type == "test") {
    merchantId = merchantId.empty() ? "test-" + crypto::randomHex(4) : merchantId;
    key = crypto::randomToken(24);
    passphrase = crypto::randomToken(24);  // signs its sessions and notices
  }
  // An inactive gateway may be saved without its passphrase; update() then asks for it when the
  // gateway is switched on.
  if (type == "payfast" && f.isActive.value_or(false) && passphrase.empty()) throw passphraseRequired();
  if (type == "yoco" && f.isActive.value_or(false) && passphrase.empty()) throw webhookSecretRequired();
  if ((type == "payfast" || type == "ikhokha") && merchantId.empty())
    throw invalidField("merchant_id", "The merchant id field is required.");
  // This follows the test branch, which has already filled in its key.
  if (key.empty()) throw invalidField("merchant_key", "The merchant key field is required.");
  std::string name = f.name.value_or("");
  if (name.empty()) name = type == "test" ? "Test Gateway" : type;
  Columns values;
  values.set("portfolio_id", portfolioId).set("gateway_type", type).set("gateway_name", name);
  values.set("merchant_id", merchantId).set("merchant_key", crypto::seal(key));
  // Sealed even when empty, because opened() unseals this column on every row.
  values.set("passphrase", crypto::seal(passphrase));
  // Unless the request says otherwise, a new gateway is in test mode and inactive, so taking live
  // payments is an explicit choice.
  values.set("test_mode", f.testMode.value_or(true)).set("is_active", f.isActive.value_or(false));
  values.set("is_default", f.isDefault.value_or(false));
  std::int64_t id = insertRecord(sql, "payment_gateways", std::move(values));
  if (f.isDefault.value_or(false)) clearOtherDefaults(sql, portfolioId, id);
  return require(sql, portfolioId, id);
}

Gateway update(soci::session& sql, std::int64_t portfolioId, std::int64_t gatewayId, const GatewayFields& f) {
  // The stored row is needed first: the checks below weigh the request against its type, active
  // flag and passphrase.
  Gateway before = require(sql, portfolioId, gatewayId);
  if (f.type && !f.type->empty() && *f.type != before.type)
    throw invalidField("gateway_type", "The gateway type cannot be changed.");
  Columns changes;
  if (f.name && !f.name->empty()) changes.set("gateway_name", *f.name);
  // Empty credentials mean "keep the stored one".
  if (f.merchantId && !f.merchantId->empty()) changes.set("merchant_id", *f.merchantId);
  // A test gateway keeps the key generated for it; one sent here is ignored without an error.
  if (f.merchantKey && !f.merchantKey->empty() && before.type != "test")
    changes.set("merchant_key", crypto::seal(*f.merchantKey));
  if (f.passphrase && !f.passphrase->empty() && (before.type == "payfast" || before.type == "yoco"))
    changes.set("passphrase", crypto::seal(*f.passphrase));
  bool givesPassphrase = f.passphrase && !f.passphrase->empty();
  // Judges the gateway as it will be after the patch: the requested active flag or else the stored
  // one, and a stored or newly given passphrase. Switching on a `payfast` gateway that has none is
  // refused unless the same request brings one.
  if ((before.type == "payfast" || before.type == "yoco") && f.isActive.value_or(before.isActive) &&
      before.passphrase.empty() && !givesPassphrase)
    throw before.type == "yoco" ? webhookSecretRequired() : passphraseRequired();
  // Setting `is_default` to false on the current default leaves the portfolio without one, as no
  // other gateway is promoted.
  changes.setIf("test_mode", f.testMode).setIf("is_active", f.isActive).setIf("is_default", f.isDefault);
  applyPatch(sql, row(portfolioId, gatewayId), changes);
  if (f.isDefault.value_or(false)) clearOtherDefaults(sql, portfolioId, gatewayId);
  return require(sql, portfolioId, gatewayId);
}

Gateway get(soci::session& sql, std::int64_t portfolioId, std::int64_t gatewayId) {
  return require(sql, portfolioId, gatewayId);
}

void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t gatewayId) {
  deleteRecord(sql, row(portfolioId, gatewayId));
}

// All refusals come before the insert, so a refused request leaves no transaction behind and does
// not count towards the limit on live sessions.
SessionStart createSession(soci::session& sql, const invoices::Invoice& invoice, const SessionRequest& r,
                           const Settings& settings) {
  std::optional<Gateway> g;
  if (r.gatewayId) {
    // Only a gateway missing from this portfolio is refused here. An inactive or otherwise
    // unusable one goes on to problemWith() below, which gives the exact reason.
    g = rows::findGateway(sql, *r.gatewayId, invoice.portfolioId);
    if (!g) throw invalidField("gateway_id", "The selected payment gateway was not found.");
  } else {
    if (r.gatewayType.empty()) throw invalidField("gateway_id", "Choose a payment gateway.");
    // The first match wins, so the default gateway is preferred among several of the same type.
    for (auto& candidate : usableFor(sql, invoice, settings))
      if (candidate.type == r.gatewayType) {
        g = std::move(candidate);
        break;
      }
    if (!g) throw invalidField("gateway_type", "No active gateway of this type can take this invoice's payment.");
  }
  if (invoice.status == "paid" || invoice.balanceCents() <= 0) throw ApiError(409, "This invoice is already paid.");
  // A draft is not issued yet: its link shows the document but takes no money.
  if (invoice.status == "draft") throw ApiError(409, "This invoice has not been issued yet and cannot be paid.");
  // This decides for a gateway chosen by id; one chosen by type has already passed it in
  // usableFor().
  if (std::string problem = problemWith(*g, invoice, settings); !problem.empty())
    throw invalidField("gateway_id", problem);
  // No amount means the whole balance. Part payments are allowed: with 500.00 due, 200.00 is
  // accepted and 500.01 is refused.
  std::int64_t amount = r.amountCents.value_or(invoice.balanceCents());
  if (amount <= 0) throw invalidField("amount", "The payment must be more than zero.");
  if (amount > invoice.balanceCents())
    throw invalidField("amount",
                       "The payment is more than the balance due of " + money::centsText(invoice.balanceCents()) + ".");
  // Only pending sessions younger than `kSessionLiveMinutes` count. An older one stops blocking
  // the invoice even if its status never changes, and abandonSession() frees its place at once.
  std::int64_t live = selectNumber(sql,
                                   "SELECT COUNT(*) FROM payment_transactions WHERE invoice_id = :i AND status = "
                                   "'PENDING' AND created_at > :since",
                                   {invoice.id, isoAfter(std::chrono::minutes(-kSessionLiveMinutes))});
  if (live >= kLiveSessionsPerInvoice)
    throw ApiError(429, "Too many payments of this invoice are under way. Try again in " +
                            std::to_string(kSessionLiveMinutes) + " minutes.");

  // This reference ties the payment to its row: it goes out as `m_payment_id` or within the
  // RemoteCheckout, and transactionByRef() finds the transaction by it.
  std::string ref = crypto::randomHex(16);
  std::string item = r.itemName.empty() ? "Invoice #" + invoice.invoiceNumber : r.itemName;
  // The row is stored before the form or checkout data is returned, so the reference is already
  // known here when the payer sets off.
  insertRecord(sql, "payment_transactions",
               Columns()
                   .set("portfolio_id", invoice.portfolioId)
                   .set("invoice_id", invoice.id)
                   .set("gateway_id", g->id)
                   .set("transaction_ref", ref)
                   .set("status", std::string("PENDING"))
                   .set("amount_cents", amount)
                   .set("currency", invoice.currency)
                   .set("description", item));
  // These types get no form. The row is read back for its id, which attachCheckout() and
  // abandonSession() need. The returned data holds the merchant key in the clear.
  if (g->type == "yoco" || g->type == "ikhokha") {
    auto t = rows::transactionByRef(sql, ref);
    return {nullptr, RemoteCheckout{t->id, g->type, ref, g->merchantId, g->merchantKey, invoice.invoiceNumber,
                                    invoice.currency, amount, g->testMode}};
  }
  // The order of these lines is part of the signature, as paramString() joins the fields as they
  // stand. A new field must be added before the signature to be covered by it.
  FormFields fields = {{"merchant_id", g->merchantId}};
  if (g->type == "payfast") fields.emplace_back("merchant_key", g->merchantKey);
  fields.emplace_back("return_url", settings.publicUrl + "/public/payment/complete");
  fields.emplace_back("cancel_url", settings.publicUrl + "/public/payment/cancelled");
  fields.emplace_back("notify_url", settings.publicUrl + "/business-api/public/payments/" + g->type + "/notify");
  fields.emplace_back("m_payment_id", ref);
  fields.emplace_back("amount", money::centsText(amount));
  fields.emplace_back("item_name", item);
  // The signature is computed before it is appended, so it does not cover itself.
  fields.emplace_back("signature", signature(fields, rows::signingSecret(*g)));
  json form = json::object();
  for (const auto& [k, v] : fields) form[k] = v;
  // A test gateway goes to this service's own checkout whatever its `test_mode`; for the rest that
  // flag chooses between sandbox and live.
  std::string action = g->type == "test" ? settings.publicUrl + "/business-api/public/test-gateway/checkout"
                                         : (g->testMode ? kPayfastSandbox : kPayfastLive);
  return {{{"action", action}, {"method", "POST"}, {"fields", form}, {"transaction_ref", ref}}, std::nullopt};
}

void attachCheckout(soci::session& sql, std::int64_t transactionId, const std::string& checkoutId) {
  execute(sql, "UPDATE payment_transactions SET checkout_id = :c, updated_at = :u WHERE id = :id",
          {checkoutId, nowIso(), transactionId});
}

// The status condition keeps a transaction that has meanwhile left PENDING, such as a paid one,
// from being turned into FAILED.
void abandonSession(soci::session& sql, std::int64_t transactionId) {
  execute(sql,
          "UPDATE payment_transactions SET status = 'FAILED', updated_at = :u WHERE id = :id AND status = 'PENDING'",
          {nowIso(), transactionId});
}

// The filters add up: each one given narrows the list further, within the portfolio.
json transactions(soci::session& sql, std::int64_t portfolioId, const TransactionQuery& q) {
  BoundQuery b;
  if (q.invoiceId) {
    // Called only for its check against the portfolio; the result is not used.
    invoices::require(sql, portfolioId, *q.invoiceId);
    b.add("t.invoice_id = :i", {*q.invoiceId});
  }
  if (q.clientId) {
    clients::require(sql, portfolioId, *q.clientId);
    b.add("t.invoice_id IN (SELECT id FROM invoices WHERE client_id = :c AND portfolio_id = :p2)",
          {*q.clientId, portfolioId});
  }
  if (!q.status.empty()) {
    // Statuses are stored in capitals, so "pending" has to become "PENDING" to match.
    std::string s = q.status;
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    b.add("t.status = :s", {s});
  }
  // Values are bound in the order of their placeholders: the portfolio comes first, then the
  // filters in the order they were added.
  SqlValues values = {portfolioId};
  values.insert(values.end(), b.values.begin(), b.values.end());
  std::string from = " FROM payment_transactions t WHERE t.portfolio_id = :p" + b.where;
  // Counts all matches before the page is cut; both queries share `from` and `values`, so the
  // total fits the list.
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*)" + from, values);
  auto rows = transactionColumns().all(sql,
                                       from + " ORDER BY t.id DESC LIMIT " + std::to_string(q.page.perPage) +
                                           " OFFSET " + std::to_string(q.page.offset()),
                                       values);
  json items = json::array();
  // `rows` here is the local list and hides the namespace; the right toJson() is still found
  // through the type of `t`.
  for (const auto& t : rows) items.push_back(toJson(t));
  json out = wire::listReply("items", items, q.page, total);
  // The same list is given under a second name, so a change to the items must reach both.
  out["transactions"] = items;
  return out;
}

}  // namespace vessra::gateways
