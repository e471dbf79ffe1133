/*
 * Creates three quotes for the portfolio's first client through a local helper and moves two of
 * them on from their initial state, so a client must exist beforehand.
 */
#include "demo_quotes.hpp"

#include "core/calendar.hpp"
#include "domain/invoices.hpp"
#include "domain/quotes.hpp"
#include "store/bound_query.hpp"

namespace vessra {

void seedQuotesDemo(soci::session& sql, std::int64_t portfolioId, const std::string& today) {
  std::int64_t client = selectNumber(sql, "SELECT MIN(id) FROM clients WHERE portfolio_id = :p", {portfolioId});
  auto quote = [&](int daysAgo, std::vector<invoices::LineInput> lines) {
    quotes::QuoteFields f;
    f.clientId = client;
    f.issueDate = calendar::daysBefore(today, daysAgo);
    // Thirty days after issue: for a quote issued 12 days ago, 12 - 30 is -18, which is 18 days
    // ahead.
    f.expiryDate = calendar::daysBefore(today, daysAgo - 30);
    f.taxRateBp = 1500;
    f.terms = "Valid for 30 days";
    f.lines = std::move(lines);
    return quotes::create(sql, portfolioId, f);
  };
  quote(1, {{"Annual financial statements", 1000, 6'500'0000, {}, {}, 0}});
  auto sent =
      quote(5, {{"Payroll setup", 1000, 1'200'0000, {}, {}, 0}, {"Staff training (hours)", 4000, 450'0000, {}, {}, 0}});
  quotes::markSent(sql, portfolioId, sent.id);
  auto accepted = quote(12, {{"Website redesign", 1000, 9'800'0000, {}, {}, 0}});
  // Sent first, then answered: respond works on the quote that markSent returns.
  quotes::respond(sql, quotes::markSent(sql, portfolioId, accepted.id), quotes::Answer::Accept);
}

}  // namespace vessra
