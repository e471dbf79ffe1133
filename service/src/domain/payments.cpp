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

const RecordColumns<Payment>& columns() {
  static const RecordColumns<Payment> c = {{"id", &Payment::id},
                                           {"invoice_id", &Payment::invoiceId},
                                           {"amount_cents", &Payment::amountCents},
                                           {"payment_date", &Payment::paymentDate},
                                           {"payment_method", &Payment::paymentMethod},
                                           {"notes", &Payment::notes},
                                           {"created_at", &Payment::createdAt}};
  return c;
}

std::int64_t requiredAmount(const PaymentInput& input) {
  if (!input.amountCents) throw invalidField("amount", "The amount field is required.");
  if (*input.amountCents <= 0) throw invalidField("amount", "The payment must be more than zero.");
  return *input.amountCents;
}

}  // namespace

json toJson(const Payment& p) {
  return {{"id", p.id},
          {"invoice_id", p.invoiceId},
          {"amount", money::centsText(p.amountCents)},
          {"payment_date", p.paymentDate},
          {"payment_method", p.paymentMethod},
          {"notes", p.notes},
          {"created_at", p.createdAt}};
}

std::vector<Payment> forInvoice(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId) {
  return columns().all(sql, " FROM invoice_payments WHERE invoice_id = :i AND portfolio_id = :p ORDER BY id DESC",
                       {invoiceId, portfolioId});
}

invoices::Invoice record(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId,
                         const PaymentInput& input) {
  invoices::Invoice before = invoices::require(sql, portfolioId, invoiceId);
  if (before.status == "void") throw ApiError(409, "A void invoice takes no payments.");
  std::int64_t amount = requiredAmount(input);
  // One conditional update: of two payments racing for the last of the balance, one fails.
  std::string now = nowIso();
  long long changed = execute(sql,
                              "UPDATE invoices SET paid_cents = paid_cents + :a, status = CASE WHEN paid_cents + :a2 "
                              ">= total_cents THEN 'paid' ELSE 'pending' END, paid_at = CASE WHEN paid_cents + :a3 >= "
                              "total_cents THEN :now ELSE paid_at END, updated_at = :u, version = version + 1 "
                              "WHERE id = :id AND portfolio_id = :p AND total_cents - paid_cents >= :a4",
                              {amount, amount, amount, now, now, invoiceId, portfolioId, amount});
  if (changed == 0)
    throw invalidField("amount",
                       "The payment is more than the balance due of " + money::centsText(before.balanceCents()) + ".");
  std::string date = input.paymentDate.value_or("");
  std::int64_t paymentId = insertRecord(sql, "invoice_payments",
                                        Columns()
                                            .set("portfolio_id", portfolioId)
                                            .set("invoice_id", invoiceId)
                                            .set("amount_cents", amount)
                                            .set("payment_date", date.empty() ? calendar::today() : date)
                                            .set("payment_method", input.method)
                                            .set("notes", input.notes));
  invoices::Invoice after = invoices::require(sql, portfolioId, invoiceId);
  postings::invoiceChanged(sql, portfolioId, input.userId, before, after);
  postings::paymentRecorded(sql, portfolioId, input.userId, after, paymentId);
  return after;
}

invoices::Invoice applyCredit(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId,
                              const PaymentInput& input) {
  invoices::Invoice before = invoices::require(sql, portfolioId, invoiceId);
  std::int64_t amount = requiredAmount(input);
  if (!before.clientId) throw ApiError(409, "This invoice has no client whose credit could be applied.");
  credits::change(sql, portfolioId, *before.clientId, -amount, "applied", "Applied to invoice " + before.invoiceNumber,
                  invoiceId, input.userId);
  PaymentInput payment = input;
  payment.method = "credit";
  if (payment.notes.empty()) payment.notes = "Client credit";
  return record(sql, portfolioId, invoiceId, payment);
}

}  // namespace vessra::payments
