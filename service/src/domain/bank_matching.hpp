#pragma once
// Matching statement lines to the documents they settle: money in to open invoices, money out to
// the unpaid net pay of processed payroll runs. A match records the payment through the
// document's own domain (dated the line's date, into the line's bank account), so the income is
// posted once, by the invoice; undoing it reverses that payment.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/bank_lines.hpp"

namespace vessra::bank_matching {

using nlohmann::json;

inline constexpr const char* kDocumentTypes[] = {"invoice", "payroll_run"};

struct Candidate {
  std::string documentType;  // invoice or payroll_run
  std::int64_t documentId = 0;
  std::string number, name, date;  // name: the client, or the run's period
  std::int64_t openCents = 0;
  std::optional<std::int64_t> clientId;
  int score = 0;  // 0 to 100
};

// The score of a candidate for the line: up to 50 for the amount (all of it when equal), 20
// for nearness of dates (none beyond 30 days), 20 for the document's number in the line's
// reference or description, 10 for the client's name in the description.
int score(const bank_lines::Line& line, const Candidate& c);

// Issued, unpaid invoices with their balance; of one client when given.
std::vector<Candidate> openInvoices(soci::session& sql, std::int64_t portfolioId,
                                    std::optional<std::int64_t> clientId = std::nullopt);

// Best first: open invoices for money in, processed unpaid runs for money out.
std::vector<Candidate> candidates(soci::session& sql, std::int64_t portfolioId, const bank_lines::Line& line);
json toJson(const Candidate& c);

struct Settlement {
  std::string documentType;
  std::int64_t documentId = 0;
  std::int64_t cents = 0;
};

// Settles the documents from the unmatched line: the amounts must add up to the line (422),
// each one within what its document still owes (422); a run is paid its whole net pay. The
// line becomes 'matched' with the first payment's ledger transaction. 409 when the line is not
// unmatched.
bank_lines::Line match(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t lineId,
                       const std::vector<Settlement>& settlements);

// Reverses every payment of the line's match (an invoice's, or a run's net pay) and returns the
// line to 'unmatched'. 409 for a line that is not matched.
bank_lines::Line unmatch(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t lineId,
                         const std::string& reason);

// {matches: [{document_type, document_id, number, amount, payment_id}]}: what the line settles now.
json matchesOf(soci::session& sql, std::int64_t portfolioId, std::int64_t lineId);

}  // namespace vessra::bank_matching
