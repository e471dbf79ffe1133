#pragma once
// A message as the domain composes it; the mail adapter (mail/mailer.hpp) records and sends it.
#include <chrono>
#include <string>
#include <vector>

namespace vessra {

// A file sent along with a message (base64 in a multipart/mixed body).
struct MailAttachment {
  std::string fileName;     // plain ASCII name, no quotes
  std::string contentType;  // e.g. application/pdf
  std::string bytes;
};

struct MailMessage {
  std::string to;       // one address, already validated
  std::string subject;  // one line
  std::string body;     // plain text
  // A message carrying a link that stops working after this long (a reset or invitation
  // token) is deleted, file and row, once the link has expired. Zero: no such link.
  std::chrono::seconds tokenLifetime{0};
  std::vector<MailAttachment> attachments{};
};

// "{prefix}{chosen}": text a user chose (a title, a business name) never opens a subject,
// where it could pass for a message of its own; it is cut to a readable length, on a
// character boundary, and control characters become spaces.
std::string mailSubject(const std::string& fixedPrefix, const std::string& chosen);

}  // namespace vessra
