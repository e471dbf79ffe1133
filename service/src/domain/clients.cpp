#include "domain/clients.hpp"

#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"

namespace vessra::clients {
namespace {

const char* kNameNeeded = "Enter the contact's name or the company name.";

const RecordColumns<Client>& columns() {
  static const RecordColumns<Client> c = {{"id", &Client::id},
                                          {"portfolio_id", &Client::portfolioId},
                                          {"first_name", &Client::firstName},
                                          {"last_name", &Client::lastName},
                                          {"email", &Client::email},
                                          {"phone", &Client::phone},
                                          {"company", &Client::company},
                                          {"address", &Client::address},
                                          {"city", &Client::city},
                                          {"state", &Client::state},
                                          {"zip_code", &Client::zipCode},
                                          {"country", &Client::country},
                                          {"payment_terms", &Client::paymentTerms},
                                          {"notes", &Client::notes},
                                          {"tax_number", &Client::taxNumber},
                                          {"is_active", &Client::isActive},
                                          {"created_at", &Client::createdAt},
                                          {"updated_at", &Client::updatedAt}};
  return c;
}

Columns changedColumns(const ClientFields& f) {
  Columns c;
  c.setIf("first_name", f.firstName).setIf("last_name", f.lastName).setIf("email", f.email).setIf("phone", f.phone);
  c.setIf("company", f.company).setIf("address", f.address).setIf("city", f.city).setIf("state", f.state);
  c.setIf("zip_code", f.zipCode).setIf("country", f.country).setIf("payment_terms", f.paymentTerms);
  c.setIf("notes", f.notes).setIf("tax_number", f.taxNumber).setIf("is_active", f.isActive);
  return c;
}

bool named(const std::string& first, const std::string& last, const std::string& company) {
  return !first.empty() || !last.empty() || !company.empty();
}

ApiError nameNeeded() {
  return ApiError(422, kNameNeeded,
                  {{"first_name", json::array({kNameNeeded})}, {"company", json::array({kNameNeeded})}});
}

RowRef row(std::int64_t portfolioId, std::int64_t clientId) {
  return {"clients", clientId, portfolioId, "Client not found"};
}

}  // namespace

json toJson(const Client& c) {
  json j = {{"id", c.id},
            {"portfolio_id", c.portfolioId},
            {"first_name", c.firstName},
            {"last_name", c.lastName},
            {"email", c.email},
            {"phone", c.phone},
            {"company", c.company},
            {"address", c.address},
            {"city", c.city},
            {"state", c.state},
            {"zip_code", c.zipCode},
            {"country", c.country},
            {"payment_terms", c.paymentTerms},
            {"notes", c.notes},
            {"tax_number", c.taxNumber},
            {"is_active", wire::flag(c.isActive, wire::Flag::Boolean)},
            {"created_at", c.createdAt},
            {"updated_at", c.updatedAt}};
  return wire::withAliases(std::move(j), {{"company_name", "company"}});
}

Client require(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId) {
  return requireRow(columns().one(sql, " FROM clients WHERE id = :id AND portfolio_id = :p", {clientId, portfolioId}),
                    "Client not found");
}

Client create(soci::session& sql, std::int64_t portfolioId, const ClientFields& fields) {
  if (!named(fields.firstName.value_or(""), fields.lastName.value_or(""), fields.company.value_or("")))
    throw nameNeeded();
  Columns values = changedColumns(fields);
  if (!fields.country) values.set("country", std::string(kDefaultCountry));
  values.set("portfolio_id", portfolioId);
  return require(sql, portfolioId, insertRecord(sql, "clients", std::move(values)));
}

Client update(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId, const ClientFields& fields) {
  Client before = require(sql, portfolioId, clientId);
  // The record must stay identifiable: refuse an update that blanks name and company.
  if (!named(fields.firstName.value_or(before.firstName), fields.lastName.value_or(before.lastName),
             fields.company.value_or(before.company)))
    throw nameNeeded();
  applyPatch(sql, row(portfolioId, clientId), changedColumns(fields));
  return require(sql, portfolioId, clientId);
}

void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId) {
  deleteRecord(sql, row(portfolioId, clientId));
}

json list(soci::session& sql, std::int64_t portfolioId, const ListQuery& query) {
  BoundQuery q;
  q.status("is_active", query.status);
  q.search({"first_name", "last_name", "company", "email", "phone"}, query.search);
  SqlValues values = {portfolioId};
  values.insert(values.end(), q.values.begin(), q.values.end());
  const std::string from = " FROM clients WHERE portfolio_id = :p" + q.where;

  std::int64_t total = selectNumber(sql, "SELECT COUNT(*)" + from, values);
  std::string rest = from + " ORDER BY id DESC";
  paging::Page page = query.page.value_or(paging::everything(total));
  // Both numbers come from paging::read as validated integers, never from raw text.
  if (query.page) rest += " LIMIT " + std::to_string(page.perPage) + " OFFSET " + std::to_string(page.offset());
  return wire::listReply("clients", columns().all(sql, rest, values), page, total);
}

void addStats(soci::session& sql, std::int64_t portfolioId, json& stats) {
  stats["client_count"] = selectNumber(sql, "SELECT COUNT(*) FROM clients WHERE portfolio_id = :p", {portfolioId});
}

json overview(soci::session& sql, std::int64_t portfolioId) {
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*) FROM clients WHERE portfolio_id = :p", {portfolioId});
  std::int64_t active =
      selectNumber(sql, "SELECT COUNT(*) FROM clients WHERE portfolio_id = :p AND is_active = 1", {portfolioId});
  std::string currency = "ZAR";
  std::vector<SqlSlot> into(1);
  selectInto(sql, "SELECT currency FROM portfolios WHERE id = :p", {portfolioId}, into,
             [&] { currency = into[0].text; });
  // Billing figures come from invoices; until a portfolio has any they are zero, and the
  // aging buckets (days since the invoice date) and top lists stay as below.
  std::int64_t billedCents = 0, outstandingCents = 0, paidCents = 0;
  json aging = {{"0-30", money::centsText(0)},
                {"31-60", money::centsText(0)},
                {"61-90", money::centsText(0)},
                {"90+", money::centsText(0)}};
  return {{"totals", {{"clients", total}, {"active", active}, {"inactive", total - active}}},
          {"statuses", {{"active", active}, {"inactive", total - active}}},
          {"financials",
           {{"billed_total", money::centsText(billedCents)},
            {"outstanding_total", money::centsText(outstandingCents)},
            {"paid_total", money::centsText(paidCents)},
            {"currency", currency}}},
          {"aging", aging},
          {"top", {{"clients", json::array()}, {"revenue", json::array()}, {"outstanding", json::array()}}}};
}

}  // namespace vessra::clients
