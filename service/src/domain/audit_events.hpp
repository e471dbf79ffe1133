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

// Account events, category "account": what an administrator reviews of who signed in, who
// changed their sign-in, and who changed members, roles and the business's settings. Each is
// written in the transaction of the change it records.
// One user's own event (sign-in, two-factor, password, e-mail): it belongs to no business and
// shows in the log of every business the user is a member of.
void account(soci::session& sql, std::int64_t userId, const std::string& action, json detail = nullptr);
// An event of one business: `recordType`/`recordId` name what changed (member, role, portfolio).
void business(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, const std::string& action,
              const std::string& recordType, const std::string& recordId, json detail = nullptr);

struct AccountQuery {
  std::string kind;                    // an action; "" = all
  std::optional<std::int64_t> member;  // the user the event is of
  std::string fromDate, toDate;        // local dates, inclusive; "" = open
  paging::Page page;
};
// {events: [{id, kind, record_type, record_id, user_id, user_name, user_email, detail,
// created_at}], total, pagination}, newest first.
json accountLog(soci::session& sql, std::int64_t portfolioId, const AccountQuery& query);

}  // namespace vessra::audit_events
