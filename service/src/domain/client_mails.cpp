/*
 * Keeps a log of the mails sent to a client and reads it back page by page. Sending code calls
 * record with the message, which adds one row; list checks the client, builds its filters, counts
 * the matches and then fetches one page of them. The count and the page share one FROM and WHERE
 * text and one set of values, so the total fits the rows shown.
 */
#include "domain/client_mails.hpp"

#include "domain/clients.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"

namespace vessra::client_mails {
namespace {

struct Mail {
  std::int64_t id = 0;
  std::string recipient, subject, category, status, createdAt;
};

// Maps column names to members; built on the first call and shared by later ones.
const RecordColumns<Mail>& columns() {
  static const RecordColumns<Mail> c = {{"id", &Mail::id},           {"recipient", &Mail::recipient},
                                        {"subject", &Mail::subject}, {"category", &Mail::category},
                                        {"status", &Mail::status},   {"created_at", &Mail::createdAt}};
  return c;
}

// sent_at and created_at carry the same value, since the row's creation time is the only time
// kept.
nlohmann::json toJson(const Mail& m) {
  return {{"id", m.id},         {"subject", m.subject},   {"to", m.recipient},        {"category", m.category},
          {"status", m.status}, {"sent_at", m.createdAt}, {"created_at", m.createdAt}};
}

}  // namespace

// The ids are stored as given, so the caller must pass a client of that portfolio. The status is a
// constant; delivery results do not reach this row.
void record(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId, const MailMessage& message,
            const std::string& category) {
  insertRecord(sql, "client_mails",
               Columns()
                   .set("portfolio_id", portfolioId)
                   .set("client_id", clientId)
                   .set("recipient", message.to)
                   .set("subject", message.subject.substr(0, 255))
                   .set("category", category)
                   .set("status", std::string("sent")));
}

nlohmann::json list(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId, const ListQuery& query) {
  clients::require(sql, portfolioId, clientId);
  BoundQuery b;
  if (!query.status.empty()) b.add("status = :s", {query.status});
  if (!query.category.empty()) b.add("category = :c", {query.category});
  SqlValues values = {portfolioId, clientId};
  // Filter values go after the two ids because the filter text follows theirs in the statement.
  values.insert(values.end(), b.values.begin(), b.values.end());
  const std::string from = " FROM client_mails WHERE portfolio_id = :p AND client_id = :cl" + b.where;
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*)" + from, values);
  auto rows = columns().all(sql,
                            from + " ORDER BY id DESC LIMIT " + std::to_string(query.page.perPage) + " OFFSET " +
                                std::to_string(query.page.offset()),
                            values);
  auto reply = wire::listReply("notifications", rows, query.page, total);
  // The same rows are sent under a second key.
  reply["items"] = reply["notifications"];
  return reply;
}

}  // namespace vessra::client_mails
