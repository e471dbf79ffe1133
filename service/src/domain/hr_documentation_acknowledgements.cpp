/*
 * Turns the token from a mailed acknowledgement link into its document, shows that document
 * publicly and records the employee's acknowledgement once. Both entry points begin with
 * requireLink, which hashes the token, reads the link row and loads the document by the kind,
 * portfolio and id stored there. Reading changes nothing. Acknowledging updates the document's row
 * under a condition, notifies the managers after that update took effect, and replies with the row
 * read afresh. The link row is left alone, so the link goes on showing an acknowledged document.
 */
#include "domain/hr_documentation_acknowledgements.hpp"

#include <optional>
#include <tuple>

#include "core/api_error.hpp"
#include "domain/hr_documentation.hpp"
#include "domain/notifications.hpp"
#include "security/crypto.hpp"
#include "store/bound_query.hpp"
#include "store/store.hpp"

namespace vessra::hr_documentation {
namespace {

struct Link {
  Document document;
  std::string expiresAt;
  // Compares stamps as text, which follows time only while stored stamps and nowIso() share one
  // fixed-width format. A link expiring at exactly the current stamp already counts as expired.
  bool expired() const { return expiresAt <= nowIso(); }
};

// The document a token stands for; nullopt for an unknown token or a document gone since.
std::optional<Link> findLink(soci::session& sql, const std::string& token) {
  // Tokens are 43 characters of base64url; anything far off is not looked up.
  if (token.empty() || token.size() > 128) return std::nullopt;
  // The slots follow the SELECT's column order, and each kind must fit its column: text, two
  // numbers, text.
  std::vector<SqlSlot> into(4);
  into[0].kind = SqlSlot::Kind::Text;
  into[1].kind = into[2].kind = SqlSlot::Kind::Number;
  into[3].kind = SqlSlot::Kind::Text;
  std::optional<std::tuple<std::string, std::int64_t, std::int64_t, std::string>> row;
  selectInto(sql,
             "SELECT document_kind, document_id, portfolio_id, expires_at FROM acknowledgement_links "
             "WHERE token_hash = :h",
             {crypto::sha256Hex(token)}, into,
             [&] { row.emplace(into[0].text, into[1].number, into[2].number, into[3].text); });
  if (!row) return std::nullopt;
  auto kind = kindNamed(std::get<0>(*row));
  if (!kind) return std::nullopt;
  try {
    // The row holds the document id before the portfolio id, while require takes the portfolio
    // first, hence index 2 before index 1.
    return Link{require(sql, *kind, std::get<2>(*row), std::get<1>(*row)), std::get<3>(*row)};
  } catch (const ApiError&) {
    // A missing document looks to the caller just like an unknown token: both end in requireLink's
    // 404.
    return std::nullopt;
  }
}

Link requireLink(soci::session& sql, const std::string& token) {
  auto link = findLink(sql, token);
  if (!link) throw notFound("Acknowledgement link not found");
  return *link;
}

json publicJson(soci::session& sql, const Document& d) {
  return {{"document",
           {{"kind", info(d.kind).name},
            {"title", d.title},
            {"body_html", d.displayHtml()},
            {"employee_name", d.employeeName()},
            {"business_name", businessName(sql, d.portfolioId)},
            {"acknowledged_at", d.acknowledgedAt ? json(*d.acknowledgedAt) : json(nullptr)}}}};
}

ApiError expiredLink() { return ApiError(410, "This acknowledgement link has expired."); }
ApiError alreadyAcknowledged() { return ApiError(409, "This document has already been acknowledged."); }

// Owners and admins of the portfolio hear of it.
void notifyManagers(soci::session& sql, const Document& d, const std::string& name) {
  // The ids are collected first, so notify, which uses the same session, is not called while the
  // select is still being read.
  std::vector<std::int64_t> managers;
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql, "SELECT user_id FROM portfolio_members WHERE portfolio_id = :p AND role IN ('owner', 'admin')",
             {d.portfolioId}, into, [&] { managers.push_back(into[0].number); });
  for (auto userId : managers)
    notifications::notify(sql, d.portfolioId, userId, "system", "Document acknowledged",
                          name + " acknowledged \"" + d.title + "\".", "/hr/documentation");
}

}  // namespace

json readByToken(soci::session& sql, const std::string& token) {
  auto link = requireLink(sql, token);
  // An acknowledged document stays readable through its link; an open one only until it expires.
  if (!link.document.acknowledged() && link.expired()) throw expiredLink();
  return publicJson(sql, link.document);
}

json acknowledge(soci::session& sql, const std::string& token, const std::string& name) {
  auto link = requireLink(sql, token);
  const Document& d = link.document;
  if (d.acknowledged()) throw alreadyAcknowledged();
  if (link.expired()) throw expiredLink();
  std::string by = name.empty() ? d.employeeName() : name;
  std::string now = nowIso();
  // Conditional on no acknowledgement yet, so two at once record one.
  long long changed = execute(sql,
                              std::string("UPDATE ") + info(d.kind).table +
                                  " SET status = 'acknowledged', acknowledged_at = :at, acknowledged_by_name = :n, "
                                  "updated_at = :u WHERE id = :id AND portfolio_id = :p AND acknowledged_at IS NULL",
                              {now, by, now, d.id, d.portfolioId});
  // The check above saw a copy read earlier; a request that lost the race finds no row left to
  // change and stops here, before anyone is notified.
  if (changed != 1) throw alreadyAcknowledged();
  notifyManagers(sql, d, by.empty() ? std::string("The employee") : by);
  // d still holds the state from before the update, so the reply needs a new read to carry
  // acknowledged_at.
  return publicJson(sql, require(sql, d.kind, d.portfolioId, d.id));
}

}  // namespace vessra::hr_documentation
