#pragma once
// The e-mail that carries a financial statement as a PDF attachment.
#include <string>

#include "domain/mail_message.hpp"

namespace vessra::statements {

struct RenderedStatement {
  std::string title;     // "Balance Sheet"
  std::string subtitle;  // "As of 2025-03-31", "Period: 2025-01-01 to 2025-03-31"
  std::string fileName;  // "balance-sheet_2025-03-31.pdf"
  std::string pdf;
};

MailMessage composeMail(const RenderedStatement& statement, const std::string& business, const std::string& toEmail,
                        const std::string& toName);

}  // namespace vessra::statements
