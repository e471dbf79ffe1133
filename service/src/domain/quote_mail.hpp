#pragma once
// The e-mail that sends a quote to its client: its PDF attached, and the link to the public
// response page where the client answers.
#include "store/soci.hpp"

#include <string>

#include "domain/mail_message.hpp"
#include "domain/quotes.hpp"

namespace vessra::quote_mail {

// {publicUrl}/quotes/respond?token=… : the page where the recipient accepts or declines.
std::string responseLink(const std::string& publicUrl, const std::string& token);

// 409 once answered; 422 when the client has no e-mail address.
MailMessage compose(soci::session& sql, const quotes::Quote& quote, const std::string& publicUrl, std::string pdf);

// "{quote number}.pdf", the number made safe for a file name: the download's name and the attachment's.
std::string pdfFileName(const quotes::Quote& quote);

}  // namespace vessra::quote_mail
