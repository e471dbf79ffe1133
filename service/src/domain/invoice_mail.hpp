#pragma once
// The e-mails that send an invoice and remind of it, each with the link to its public
// payment page.
#include "store/soci.hpp"

#include <string>

#include "domain/invoices.hpp"
#include "domain/mail_message.hpp"

namespace vessra::invoice_mail {

enum class Kind { Invoice, Reminder };

// 409 for a draft (and, for a reminder, a paid invoice); 422 when the client has no e-mail.
MailMessage compose(soci::session& sql, const invoices::Invoice& invoice, Kind kind, const std::string& publicUrl);

// Once the outbox has taken `message`: records it with the client's mails and marks a sent
// invoice "sent" unless it is already sent, pending or paid. The invoice as it now is.
invoices::Invoice recordSent(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId, Kind kind,
                             const MailMessage& message);

}  // namespace vessra::invoice_mail
