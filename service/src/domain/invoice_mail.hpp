#pragma once
// The e-mails that send an invoice and remind of it, each with the link to its public
// payment page.
#include "store/soci.hpp"

#include <string>

#include "domain/invoices.hpp"
#include "mail/mailer.hpp"

namespace vessra::invoice_mail {

enum class Kind { Invoice, Reminder };

// 409 for a draft (and, for a reminder, a paid invoice); 422 when the client has no e-mail.
MailMessage compose(soci::session& sql, const invoices::Invoice& invoice, Kind kind, const std::string& publicUrl);

}  // namespace vessra::invoice_mail
