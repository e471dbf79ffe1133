/*
 * Builds the message that carries a rendered statement: title and business name go into both
 * subject and body, and an empty recipient name shortens the greeting to "Hello" and a comma.
 */
#include "domain/statements_mail.hpp"

namespace vessra::statements {

MailMessage composeMail(const RenderedStatement& s, const std::string& business, const std::string& toEmail,
                        const std::string& toName) {
  MailMessage m;
  m.to = toEmail;
  m.subject = mailSubject(s.title + " from ", business);
  m.body = "Hello" + (toName.empty() ? std::string() : " " + toName) + ",\n\nPlease find attached the " + s.title +
           " of " + business + " (" + s.subtitle + ").\n\n" + business + "\n";
  m.attachments.push_back({s.fileName, "application/pdf", s.pdf});
  return m;
}

}  // namespace vessra::statements
