/*
 * Builds the text of the mail that sends an invoice or reminds of it, and records the results once
 * the outbox has taken it. compose only reads: it refuses unsuitable invoices, then joins
 * greeting, figures and payment link. recordSent comes afterwards with the same Kind and the
 * finished message, and loads the invoice afresh, so it judges the status as it is by then, not as
 * it was when the mail was written.
 */
#include "domain/invoice_mail.hpp"

#include "core/api_error.hpp"
#include "domain/client_mails.hpp"
#include "domain/money.hpp"
#include "domain/portfolios.hpp"
#include "domain/public_links.hpp"

namespace vessra::invoice_mail {

MailMessage compose(soci::session& sql, const invoices::Invoice& v, Kind kind, const std::string& publicUrl) {
  if (v.status == "draft") throw ApiError(409, "A draft invoice cannot be sent. Change its status from draft first.");
  if (kind == Kind::Reminder && v.status == "paid") throw ApiError(409, "This invoice is already paid.");
  if (v.clientEmail.empty()) throw invalidField("client_email", "The client has no e-mail address.");
  auto p = portfolios::brief(sql, v.portfolioId, "");
  // The mail names the business by its trading name and falls back to `name` when that is empty.
  std::string business = p.value("trading_name", "");
  if (business.empty()) business = p.value("name", "");
  std::string link = publicUrl + "/public/invoice/" + v.publicToken + "/pay";
  // A client called Ann reads "Hello Ann,"; without a name the space goes too, leaving "Hello,".
  std::string greeting = "Hello" + (v.clientName.empty() ? std::string() : " " + v.clientName) + ",\n\n";
  std::string figures = "Invoice " + v.invoiceNumber + " of " + v.issueDate + "\nTotal: " + v.currency + " " +
                        money::centsText(v.totalCents) + "\nBalance due: " + v.currency + " " +
                        money::centsText(v.balanceCents()) + "\nDue date: " + v.dueDate + "\n\n";
  // The business's payment instructions are its banking details: the client pays by them.
  const std::string instructions = p.value("description", "");
  if (!instructions.empty()) figures += "Payment instructions:\n" + instructions + "\n\n";
  if (kind == Kind::Reminder)
    return {v.clientEmail, mailSubject("Reminder: invoice ", v.invoiceNumber + " from " + business),
            greeting + "This is a friendly reminder that the following invoice from " + business +
                " is still open:\n\n" + figures + "You can view and pay it here:\n\n" + link +
                "\n\nIf you have already paid, please ignore this e-mail.\n\n" + business + "\n"};
  return {v.clientEmail, mailSubject("Invoice ", v.invoiceNumber + " from " + business),
          greeting + business + " has sent you an invoice:\n\n" + figures + "You can view and pay it here:\n\n" + link +
              "\n\n" + business + "\n"};
}

invoices::Invoice recordSent(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId, Kind kind,
                             const MailMessage& message) {
  auto v = invoices::require(sql, portfolioId, invoiceId);
  if (v.clientId) client_mails::record(sql, portfolioId, *v.clientId, message, "billing");
  public_links::renew(sql, public_links::Kind::Invoice, portfolioId, invoiceId);  // the mail carries the link
  // A reminder leaves the status alone, and a pending or paid invoice is not set back to sent.
  // setStatus raises the version, so the invoice is read again: the caller would otherwise hold an
  // outdated one.
  if (kind == Kind::Invoice && v.status != "pending" && v.status != "paid" && v.status != "sent") {
    invoices::setStatus(sql, portfolioId, invoiceId, "sent");
    v = invoices::require(sql, portfolioId, invoiceId);
  }
  return v;
}

}  // namespace vessra::invoice_mail
