/*
 * Builds the e-mail that carries a quote to its client. Sending it and marking the quote as sent
 * are left to the caller.
 */
#include "domain/quote_mail.hpp"

#include <cctype>

#include "core/api_error.hpp"
#include "domain/money.hpp"
#include "domain/portfolios.hpp"

namespace vessra::quote_mail {

std::string responseLink(const std::string& publicUrl, const std::string& token) {
  // Tokens are URL-safe random text, so they go into the query as they are.
  return publicUrl + "/quotes/respond?token=" + token;
}

MailMessage compose(soci::session& sql, const quotes::Quote& q, const std::string& publicUrl, std::string pdf) {
  // Both refusals come before the portfolio is looked up, so a quote that cannot go out costs no
  // query.
  if (q.answered()) throw ApiError(409, "This quote has already been " + q.status + ".");
  if (q.clientEmail.empty()) throw invalidField("client_email", "The client has no e-mail address.");
  auto p = portfolios::brief(sql, q.portfolioId, "");
  std::string business = p.value("trading_name", "");
  // The trading name is preferred; the portfolio's own name stands in when it is empty.
  if (business.empty()) business = p.value("name", "");
  std::string greeting = "Hello" + (q.clientName.empty() ? std::string() : " " + q.clientName) + ",\n\n";
  std::string figures = "Quote " + q.quoteNumber + " of " + q.issueDate + "\nTotal: " + q.currency + " " +
                        money::centsText(q.totalCents) +
                        (q.expiryDate.empty() ? std::string() : "\nValid until: " + q.expiryDate) + "\n\n";
  MailMessage m{q.clientEmail, mailSubject("Quote ", q.quoteNumber + " from " + business),
                greeting + business + " has sent you a quotation (attached as a PDF):\n\n" + figures +
                    "You can view it and accept or decline it here:\n\n" + responseLink(publicUrl, q.publicToken) +
                    "\n\n" + business + "\n"};
  m.attachments.push_back({pdfFileName(q), "application/pdf", std::move(pdf)});
  return m;
}

// Replaces each byte outside letters, digits, "-" and "_", so "Q/2024 7" becomes "Q_2024_7.pdf".
// The cast is needed because isalnum is undefined for the negative values a plain char can hold.
std::string pdfFileName(const quotes::Quote& q) {
  std::string name;
  for (char c : q.quoteNumber) name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  return name + ".pdf";
}

}  // namespace vessra::quote_mail
