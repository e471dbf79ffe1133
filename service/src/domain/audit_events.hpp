#pragma once
// The one append-only trail of changes to a business's records: who changed which record when,
// with the record before and after. Financial records write category "books"; the ledger's own
// record of every posting is read beside it.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "domain/paging.hpp"

namespace vessra::audit_events {

using nlohmann::json;

struct Event {
  std::string category = "books";  // "books" or "account"
  std::string recordType, recordId, action;
  json before, after;  // null when there is none
};

void record(soci::session& sql, std::optional<std::int64_t> portfolioId, std::int64_t userId, const Event& event);

struct Query {
  std::string recordType, recordId;
  std::optional<std::int64_t> userId;
  std::string fromDate, toDate;  // local dates, inclusive; "" = open
  paging::Page page;
};

// {events: [{id, category, record_type, record_id, action, user_id, user_name, before, after,
// created_at}], total, pagination}, newest first; ledger transactions included.
json list(soci::session& sql, std::int64_t portfolioId, const Query& query);

}  // namespace vessra::audit_events
