/*
 * Records payments on invoices, settles them from client credit, and reverses them. A payment
 * passes through record, which raises the invoice's paid amount with one conditional update,
 * inserts the payment row and then hands the change to the postings; applyCredit takes the credit
 * first and goes through the same path. Reversal marks the payment, adds a reversal row and lowers
 * the paid amount again. The invoice's paid amount and status are thus kept in step with its
 * payment rows, so the statements of one operation belong in a single transaction owned by the
 * caller.
 */
#include "domain/payments.hpp"

#include "core/calendar.hpp"
#include "domain/credits.hpp"
#include "domain/money.hpp"
#include "domain/postings.hpp"
#include "domain/repository.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::payments {
namespace {

// Ties column names to members for the reads in forInvoice and reverse. The reversal details and
// the refundable flag are not here, as they come from other tables; a Payment read through this
// alone has them at their defaults.
const RecordColumns<Payment>& columns() {
  static const RecordColumns<Payment> c = {{"id", &Payment::id},
                                           {"invoice_id", &Payment::invoiceId},
                                           {"amount_cents", &Payment::amountCents},
                                           {"payment_date", &Payment::paymentDate},
                                           {"payment_method", &Payment::paymentMethod},
                                           {"notes", &Payment::notes},
                                           {"created_at", &Payment::createdAt},
                                           {"reversed_at", &Payment::reversedAt}};
  return c;
}

// Zero and negative amounts are refused because the sign carries meaning further on: a negative
// payment would lower the invoice's paid amount, and in applyCredit, which negates the amount, it
// would add credit instead of using it.
std::int64_t requiredAmount(const PaymentInput& input) {
  if (!input.amountCents) throw invalidField("amount", "The amount field is required.");
  if (*input.amountCents <= 0) throw invalidField("amount", "The payment must be more than zero.");
  return *input.amountCents;
}

}  // namespace

// A reversed payment is shown as not refundable even when its gateway could refund it, and
// "reversal" is null until there is one.
json toJson(const Payment& p) {
  return {{"id", p.id},
          {"invoice_id", p.invoiceId},
          {"amount", money::centsText(p.amountCents)},
          {"payment_date", p.paymentDate},
          {"payment_method", p.paymentMethod},
          {"notes", p.notes},
          {"created_at", p.createdAt},
          {"reversed", p.reversedAt.has_value()},
          {"refundable", p.refundable && !p.reversedAt},
          {"reversal",
           p.reversedAt ? json{{"reversal_date", p.reversalDate}, {"reason", p.reversalReason}} : json(nullptr)}};
}

// Reads the payments first, then fills in reversal details and the refundable flag from two
// further queries, matching on the payment id.
std::vector<Payment> forInvoice(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId) {
  auto out = columns().all(sql, " FROM invoice_payments WHERE invoice_id = :i AND portfolio_id = :p ORDER BY id DESC",
                           {invoiceId, portfolioId});
  std::vector<SqlSlot> into(3);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT payment_id, reversal_date, reason FROM payment_reversals WHERE invoice_id = :i AND portfolio_id = "
             ":p",
             {invoiceId, portfolioId}, into, [&] {
               for (auto& p : out)
                 if (p.id == into[0].number) {
                   p.reversalDate = into[1].text;
                   p.reversalReason = into[2].text;
                 }
             });
  std::vector<SqlSlot> refundable(1);
  refundable[0].kind = SqlSlot::Kind::Number;
  // The inner joins leave out payments without a gateway transaction, so those recorded by hand
  // stay not refundable.
  selectInto(sql,
             "SELECT p.id FROM invoice_payments p JOIN payment_transactions t ON t.id = p.transaction_id JOIN "
             "payment_gateways g ON g.id = t.gateway_id WHERE p.invoice_id = :i AND p.portfolio_id = :p AND "
             "g.gateway_type = 'yoco' AND t.checkout_id IS NOT NULL",
             {invoiceId, portfolioId}, refundable, [&] {
               for (auto& p : out)
                 if (p.id == refundable[0].number) p.refundable = true;
             });
  return out;
}

// All refusals except the one for the balance come before the first write. The balance is tested
// inside the update itself, and the payment row is inserted only after that update has succeeded.
invoices::Invoice record(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId,
                         const PaymentInput& input, std::optional<std::int64_t> transactionId) {
  invoices::Invoice before = invoices::require(sql, portfolioId, invoiceId);
  if (before.status == "void") throw ApiError(409, "A void invoice takes no payments.");
  std::int64_t amount = requiredAmount(input);
  std::string date = input.paymentDate.value_or("");
  const std::string today = calendar::today();
  if (date.empty()) date = today;
  // Dates are YYYY-MM-DD text, so comparing the strings compares the days.
  if (date > today)
    throw invalidField("payment_date",
                       "The payment date " + date + " is in the future. Record a payment once it has been received.");
  // Refused until the caller repeats the request with the confirmation set; the second error key
  // tells it which field to send.
  if (date < before.issueDate && !input.confirmedBeforeInvoiceDate)
    throw ApiError(422,
                   "The payment date " + date + " is before the invoice date " + before.issueDate +
                       ". Confirm that this is right.",
                   {{"payment_date", json::array({"The payment date " + date + " is before the invoice date " +
                                                  before.issueDate + "."})},
                    {"confirm_before_invoice_date", json::array({"Confirm the date to record it."})}});
  // One conditional update: of two payments racing for the last of the balance, one fails.
  // The invoice is paid on the date of the payment that settles it, not when that was recorded.
  long long changed = execute(sql,
                              "UPDATE invoices SET paid_cents = paid_cents + :a, status = CASE WHEN paid_cents + :a2 "
                              ">= total_cents THEN 'paid' ELSE 'pending' END, paid_at = CASE WHEN paid_cents + :a3 >= "
                              "total_cents THEN :paid ELSE paid_at END, updated_at = :u, version = version + 1 "
                              "WHERE id = :id AND portfolio_id = :p AND total_cents - paid_cents >= :a4",
                              {amount, amount, amount, date, nowIso(), invoiceId, portfolioId, amount});
  // No row changed means the balance no longer covers the amount. With a total of 100000 and 60000
  // paid, 40000 passes and marks the invoice paid, 10000 leaves it pending, and 40001 ends here.
  if (changed == 0)
    throw invalidField("amount",
                       "The payment is more than the balance due of " + money::centsText(before.balanceCents()) + ".");
  std::int64_t paymentId = insertRecord(sql, "invoice_payments",
                                        Columns()
                                            .set("portfolio_id", portfolioId)
                                            .set("invoice_id", invoiceId)
                                            .set("amount_cents", amount)
                                            .set("payment_date", date)
                                            .set("payment_method", input.method)
                                            .set("notes", input.notes)
                                            .setIf("transaction_id", transactionId)
                                            .setIf("bank_account_id", input.bankAccountId));
  // Read again because the update changed the paid amount, status and version; the postings need
  // both the old and the new state.
  invoices::Invoice after = invoices::require(sql, portfolioId, invoiceId);
  postings::invoiceChanged(sql, portfolioId, input.userId, before, after);
  postings::paymentRecorded(sql, portfolioId, input.userId, after, paymentId);
  return after;
}

// The credit is taken before record checks the balance due. If record then throws, the caller's
// transaction must roll back, or the client would lose credit without a payment to show for it.
invoices::Invoice applyCredit(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId,
                              const PaymentInput& input) {
  invoices::Invoice before = invoices::require(sql, portfolioId, invoiceId);
  std::int64_t amount = requiredAmount(input);
  if (!before.clientId) throw ApiError(409, "This invoice has no client whose credit could be applied.");
  credits::change(sql, portfolioId, *before.clientId, -amount, "applied", "Applied to invoice " + before.invoiceNumber,
                  invoiceId, input.userId);
  PaymentInput payment = input;
  // The method is overwritten whatever the input said, because reverse looks for "credit" to
  // decide whether to give the amount back to the client.
  payment.method = "credit";
  if (payment.notes.empty()) payment.notes = "Client credit";
  return record(sql, portfolioId, invoiceId, payment);
}

// The order matters: the payment is marked first, so a repeated reversal stops there before the
// paid amount is lowered or credit is returned a second time.
invoices::Invoice reverse(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId, std::int64_t paymentId,
                          const ReversalInput& input) {
  invoices::Invoice invoice = invoices::require(sql, portfolioId, invoiceId);
  // Matching the invoice and the business as well as the id keeps a payment of another invoice
  // from being reversed through this one.
  auto payment = columns().one(sql, " FROM invoice_payments WHERE id = :id AND invoice_id = :i AND portfolio_id = :p",
                               {paymentId, invoiceId, portfolioId});
  if (!payment) throw notFound("Payment not found");
  if (input.reason.empty()) throw invalidField("reason", "Say why the payment is reversed.");
  std::string date = input.reversalDate.value_or("");
  if (date.empty()) date = calendar::today();
  if (date < payment->paymentDate)
    throw invalidField("reversal_date", "A payment cannot be reversed before the date it was made.");
  // The mark is set only while absent: of two reversals at once, one finds nothing to change.
  std::string now = nowIso();
  if (execute(sql,
              "UPDATE invoice_payments SET reversed_at = :t, updated_at = :u WHERE id = :id AND portfolio_id = :p AND "
              "reversed_at IS NULL",
              {now, now, paymentId, portfolioId}) == 0)
    throw ApiError(409, "This payment has already been reversed.");
  insertRecord(sql, "payment_reversals",
               Columns()
                   .set("portfolio_id", portfolioId)
                   .set("invoice_id", invoiceId)
                   .set("payment_id", paymentId)
                   .set("amount_cents", payment->amountCents)
                   .set("reversal_date", date)
                   .set("reason", input.reason));
  // The expressions see the paid amount from before the update. With payments of 60000 and 40000,
  // reversing the second leaves 60000 and the status pending; reversing the first as well leaves 0
  // and the status sent. The paid date is cleared in both cases.
  execute(sql,
          "UPDATE invoices SET paid_cents = paid_cents - :a, status = CASE WHEN paid_cents - :a2 > 0 THEN 'pending' "
          "WHEN status IN ('paid', 'pending') THEN 'sent' ELSE status END, paid_at = NULL, updated_at = :u, "
          "version = version + 1 WHERE id = :id AND portfolio_id = :p",
          {payment->amountCents, payment->amountCents, now, invoiceId, portfolioId});
  // Credit was taken from the client's balance when it was applied, so its reversal has to put the
  // same amount back.
  if (payment->paymentMethod == "credit" && invoice.clientId)
    credits::change(sql, portfolioId, *invoice.clientId, payment->amountCents, "returned",
                    "Returned from reversed payment on invoice " + invoice.invoiceNumber + ": " + input.reason,
                    invoiceId);
  // Receives the invoice as read before the reversal; the caller gets a fresh read instead.
  postings::paymentReversed(sql, portfolioId, input.userId, invoice, paymentId, date, input.reason);
  return invoices::require(sql, portfolioId, invoiceId);
}

}  // namespace vessra::payments
