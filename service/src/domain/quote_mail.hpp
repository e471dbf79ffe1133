#pragma once
// The e-mail that sends a quote to its client, with the link to the public response page.
#include "store/soci.hpp"

#include <string>

#include "domain/quotes.hpp"
#include "mail/mailer.hpp"

namespace vessra::quote_mail {

// {publicUrl}/quotes/respond?token=… : the page where the recipient accepts or declines.
std::string responseLink(const std::string& publicUrl, const std::string& token);

// 409 once answered; 422 when the client has no e-mail address.
MailMessage compose(soci::session& sql, const quotes::Quote& quote, const std::string& publicUrl);

}  // namespace vessra::quote_mail
