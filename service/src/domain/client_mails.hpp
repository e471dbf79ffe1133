#pragma once
// What a business mailed each of its clients (quotes, invoices): one row per message put in
// the outbox, kept per portfolio so the client's page can list it.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "domain/mail_message.hpp"
#include "domain/paging.hpp"

namespace vessra::client_mails {

void record(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId, const MailMessage& message,
            const std::string& category);

struct ListQuery {
  std::string status, category;  // "" for any
  paging::Page page;
};
// {notifications, items, total, pagination}, newest first; 404 for another portfolio's client.
nlohmann::json list(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId, const ListQuery& query);

}  // namespace vessra::client_mails
