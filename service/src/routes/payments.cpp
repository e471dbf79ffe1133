// Payments on invoices (recorded by hand, credit applied, gateway transactions) and the
// client credit ledger.
#include "domain/payments.hpp"
#include "app.hpp"
#include "core/calendar.hpp"
#include "domain/client_account.hpp"
#include "domain/credits.hpp"
#include "domain/gateways.hpp"
#include "domain/gateways_yoco.hpp"
#include "domain/money.hpp"
#include "domain/payment_reminders.hpp"
#include "http/decimal_field.hpp"
#include "http/page_query.hpp"
#include "http/request.hpp"
#include "routes/gateway_settings.hpp"
#include "routes/routes.hpp"

namespace vessra {
namespace {

// Takes money requests for invoices and clients and passes them to the domain in cents, with the
// business and user from the context. Payments and applied credit share one reader and one reply
// that carries the updated invoice. Changes are made in a store write, while calls to the mailer
// and the payment gateway are kept outside the store callbacks. A receipt therefore follows a
// saved payment, and a gateway refund precedes the saved reversal. Credit changes by hand share
// one handler that is told the direction by a sign.
const money::DecimalRule kAmount{
    .scale = 2, .min = -100'000'000'000'000, .max = 100'000'000'000'000, .rangeMessage = "The amount is too large."};

// Collects the fields common to a payment and applied credit. Errors gather in f, so the caller
// must run f.check() before using the result. The method is not set here; recordPayment adds it.
payments::PaymentInput readPayment(RequestContext& ctx, FieldReader& f) {
  payments::PaymentInput p;
  // With a scale of 2 the amount is held in cents, so 12.50 becomes 1250. The rule's lower bound
  // is negative, so a negative amount gets past this reader and has to be judged later.
  p.amountCents = money::readDecimal(ctx.body(), f, "amount", kAmount);
  p.paymentDate = f.date("payment_date");
  p.notes = f.text("notes", {.maxLength = 1000, .multiline = true}).value_or("");
  p.confirmedBeforeInvoiceDate = f.boolean("confirm_before_invoice_date").value_or(false);
  p.userId = ctx.userId;
  return p;
}

void replyInvoice(RequestContext& ctx, const invoices::Invoice& invoice, const std::string& message) {
  ctx.ok({{"invoice", toJson(invoice, calendar::today())}}, message);
}

// The client's receipt, when the business mails them: the payment stands either way, and the
// reply says when the receipt could not go.
std::string mailReceipt(RequestContext& ctx, const invoices::Invoice& invoice, const payments::PaymentInput& input) {
  // The payment is already saved when this runs, so an ApiError becomes part of the reply text
  // instead of failing the request. Exceptions of other types still pass through.
  try {
    auto message = ctx.app.store->read([&](soci::session& sql) {
      // The receipt carries the date given for the payment, or today's when none was sent.
      std::string date = input.paymentDate.value_or("");
      return payment_reminders::receipt(sql, invoice, input.amountCents.value_or(0),
                                        date.empty() ? calendar::today() : date);
    });
    // No message means there is no receipt to mail. The empty suffix leaves the reply as plain
    // "Payment recorded".
    if (!message) return "";
    // Sent after the read callback has ended, so the database session is not held while the mail
    // goes out.
    ctx.app.mailer->send(*message, MailSender{ctx.userId, ctx.portfolioId});
    return "; receipt sent to " + message->to;
  } catch (const ApiError& e) {
    return std::string("; the receipt was not sent: ") + e.what();
  }
}

void recordPayment(RequestContext& ctx) {
  auto id = ctx.idParam("invoice");
  FieldReader f(ctx);
  auto input = readPayment(ctx, f);
  // Read before f.check() so that a wrong method is reported together with the other field errors.
  input.method = f.oneOf("payment_method", {"eft", "cash", "credit_card"}).value_or("");
  // A payment without a method counts as cash.
  if (input.method.empty()) input.method = "cash";
  f.check();
  auto invoice =
      ctx.app.store->write([&](soci::session& sql) { return payments::record(sql, ctx.portfolioId, id, input); });
  // The receipt is tried only once the write has returned. A payment that was refused throws
  // before this line and mails nothing.
  replyInvoice(ctx, invoice, "Payment recorded" + mailReceipt(ctx, invoice, input));
}

void applyCredit(RequestContext& ctx) {
  auto id = ctx.idParam("invoice");
  FieldReader f(ctx);
  auto input = readPayment(ctx, f);
  f.check();
  auto invoice =
      ctx.app.store->write([&](soci::session& sql) { return payments::applyCredit(sql, ctx.portfolioId, id, input); });
  // Applied credit gets no receipt; only recordPayment calls mailReceipt.
  replyInvoice(ctx, invoice, "Credit applied");
}

void reversePayment(RequestContext& ctx) {
  auto id = ctx.idParam("invoice");
  auto paymentId = ctx.idParam("payment");
  FieldReader f(ctx);
  payments::ReversalInput input;
  input.userId = ctx.userId;
  input.reason = f.text("reason", {.maxLength = 1000, .multiline = true}).value_or("");
  input.reversalDate = f.date("reversal_date");
  // Left out, refund is false: the reversal is recorded without contacting the gateway.
  bool refund = f.boolean("refund").value_or(false);
  f.check();
  if (refund) {
    // The money goes back through the gateway first (outside any transaction); only then is
    // the reversal recorded, so a refused refund leaves the payment as it was.
    if (input.reason.empty()) throw invalidField("reason", "Say why the payment is reversed.");
    // Finds what to refund in a read of its own, which ends before the gateway call. If this
    // lookup throws, no money has moved and nothing is recorded.
    auto target = ctx.app.store->read(
        [&](soci::session& sql) { return gateways::yoco::refundFor(sql, ctx.portfolioId, id, paymentId); });
    gateways::yoco::refund(gatewaySettings(ctx.app), target);
    // The prefix is added only after the refund call has returned, so a reason of "Duplicate" is
    // stored as "Refunded through Yoco: Duplicate" just for refunds that went through.
    input.reason = "Refunded through Yoco: " + input.reason;
  }
  // Both kinds of reversal end here. Without a refund, an empty reason is not stopped by this
  // handler and goes on to payments::reverse.
  auto invoice = ctx.app.store->write(
      [&](soci::session& sql) { return payments::reverse(sql, ctx.portfolioId, id, paymentId, input); });
  replyInvoice(ctx, invoice, "Payment reversed");
}

void invoiceTransactions(RequestContext& ctx) {
  auto id = ctx.idParam("invoice");
  auto page = paging::read(ctx, 100, 100);
  std::string status = ctx.query("status");
  json data = ctx.app.store->read([&](soci::session& sql) {
    // The same query serves invoices and clients: one of the first two filters is set and the
    // other stays nullopt. The status text is passed on without a check here.
    return gateways::transactions(sql, ctx.portfolioId, {id, std::nullopt, status, page});
  });
  ctx.ok(data, "Payment transactions retrieved");
}

void clientTransactions(RequestContext& ctx) {
  auto clientId = ctx.idParam("client");
  auto page = paging::read(ctx, 100, 100);
  std::string status = ctx.query("status");
  json data = ctx.app.store->read([&](soci::session& sql) {
    return gateways::transactions(sql, ctx.portfolioId, {std::nullopt, clientId, status, page});
  });
  ctx.ok(data, "Payment transactions retrieved");
}

void clientAccount(RequestContext& ctx) {
  auto clientId = ctx.idParam("client");
  auto page = paging::read(ctx, 50, 100);
  json data = ctx.app.store->read(
      [&](soci::session& sql) { return client_account::entries(sql, ctx.portfolioId, clientId, page); });
  ctx.ok(data, "Client account retrieved");
}

void clientCredits(RequestContext& ctx) {
  auto clientId = ctx.idParam("client");
  json data =
      ctx.app.store->read([&](soci::session& sql) { return credits::statement(sql, ctx.portfolioId, clientId); });
  ctx.ok(data, "Client credits retrieved");
}

// Adds (sign 1) or removes (sign -1) credit by hand.
void changeCredits(RequestContext& ctx, int sign) {
  auto clientId = ctx.idParam("client");
  FieldReader f(ctx);
  auto amount = money::readDecimal(ctx.body(), f, "amount", kAmount);
  // The note may arrive under "notes" or "description". When both are sent, "notes" is used.
  auto notes = f.text(f.has("notes") ? "notes" : "description", {.maxLength = 1000, .multiline = true});
  f.check();
  json data = ctx.app.store->write([&](soci::session& sql) {
    // Needed because the amount is multiplied by the sign below: removing -5.00 would give -1 *
    // -500 = 500 and add credit instead.
    if (amount && *amount < 0) throw invalidField("amount", "The amount must be more than zero.");
    // Removing 25.00 passes -2500 with "remove"; adding it passes 2500 with "add". The word and
    // the sign of the amount must agree, so both come from the same parameter.
    credits::change(sql, ctx.portfolioId, clientId, sign * amount.value_or(0), sign > 0 ? "add" : "remove",
                    notes.value_or(""), std::nullopt, ctx.userId);
    // Read in the same write, so the statement in the reply includes the change just made.
    return credits::statement(sql, ctx.portfolioId, clientId);
  });
  ctx.ok(data, sign > 0 ? "Credit added" : "Credit removed");
}

}  // namespace

void registerPaymentRoutes(RouteTable& routes) {
  const std::string invoice = "/portfolios/{portfolio}/invoices/{invoice}";
  routes.portfolio("POST", invoice + "/record-payment", "Invoice.update", recordPayment);
  routes.portfolio("POST", invoice + "/apply-credit", "Invoice.update", applyCredit);
  routes.portfolio("POST", invoice + "/payments/{payment}/reverse", "Invoice.update", reversePayment);
  routes.portfolio("GET", invoice + "/payment-transactions", "Invoice.view", invoiceTransactions);
  const std::string client = "/portfolios/{portfolio}/clients/{client}";
  routes.portfolio("GET", client + "/payment-transactions", "Client.view", clientTransactions);
  routes.portfolio("GET", client + "/account", "Client.view", clientAccount);
  routes.portfolio("GET", client + "/credits", "Client.view", clientCredits);
  // Gives the same reply as the plain credits path; both call clientCredits.
  routes.portfolio("GET", client + "/credits/history", "Client.view", clientCredits);
  // Posting to the plain credits path adds credit, just like the /add path below.
  routes.portfolio("POST", client + "/credits", "Client.update", [](RequestContext& ctx) { changeCredits(ctx, 1); });
  routes.portfolio("POST", client + "/credits/add", "Client.update",
                   [](RequestContext& ctx) { changeCredits(ctx, 1); });
  routes.portfolio("POST", client + "/credits/remove", "Client.update",
                   [](RequestContext& ctx) { changeCredits(ctx, -1); });
}

}  // namespace vessra
