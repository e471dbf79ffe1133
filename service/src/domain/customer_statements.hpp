#pragma once
// A client's statement: either the invoices still open on a date (open item) or every invoice
// and payment of a period with the balance brought forward (activity), both with the ageing of
// what is owed on the statement's date. The PDF adapter draws it; the mail carries the PDF.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "domain/ageing.hpp"
#include "domain/mail_message.hpp"

namespace vessra::customer_statements {

using nlohmann::json;

enum class Mode { OpenItem, Activity };
// "open_item" or "activity"; nullopt for anything else.
std::optional<Mode> modeOf(const std::string& text);

struct Line {
  std::string date, kind, reference;  // kind: invoice, payment, reversal, credit_note or credit_note_void
  std::int64_t debitCents = 0, creditCents = 0, balanceCents = 0;
};

struct Statement {
  Mode mode = Mode::OpenItem;
  std::string business, clientName, clientEmail, clientAddress;
  std::string startDate, endDate;  // open item: the statement's date only (endDate)
  std::int64_t clientId = 0;
  std::vector<ageing::OpenItem> openItems;
  std::int64_t openingCents = 0;  // activity: owed at the start of the period
  std::vector<Line> lines;        // activity: invoices and payments of the period, by date
  ageing::Buckets buckets;        // owed on endDate; buckets.total() is the amount due
};

// 404 for a client of another business. Activity needs startDate <= endDate (the caller checks).
Statement build(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId, Mode mode,
                const std::string& startDate, const std::string& endDate);
json toJson(const Statement& s);
// "statement_<client>_<date>.pdf" in plain ASCII.
std::string fileName(const Statement& s);

// The statement's PDF attached to a short message to `toEmail`.
MailMessage composeMail(const Statement& s, const std::string& pdf, const std::string& toEmail);

// Clients of the business owing something on `asOf`, largest balance first.
std::vector<std::int64_t> clientsWithBalance(soci::session& sql, std::int64_t portfolioId, const std::string& asOf);

}  // namespace vessra::customer_statements
