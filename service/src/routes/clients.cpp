// Clients: list (search, status, optional pages), overview, create, get, update, delete.
#include <regex>

#include "app.hpp"
#include "domain/clients.hpp"
#include "domain/portfolios.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "store/rows.hpp"

namespace vessra {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

const char* kDefaultCountry = "South Africa";
const char* kNameNeeded = "Enter the contact's name or the company name.";

// Reads and checks the client fields present in the body. A create needs a contact person
// or a company; an update changes only the fields it names and may not blank both.
Values readFields(FieldReader& f, bool creating) {
  Values out;
  auto put = [&](const std::string& key, const std::optional<std::string>& v) {
    if (v) out.emplace_back(key, *v);
  };
  auto first = f.text("first_name", {.maxLength = 100});
  auto last = f.text("last_name", {.maxLength = 100});
  put("first_name", first);
  put("last_name", last);
  put("email", f.email("email", false));
  auto phone = f.text("phone", {.maxLength = 32});
  static const std::regex phonePattern(R"([+0-9 ()\-.]{3,32})");
  if (phone && !phone->empty() && !std::regex_match(*phone, phonePattern))
    f.fail("phone", "The phone may hold only digits, spaces, +, -, dots and brackets.");
  put("phone", phone);
  // The dialogs write `company`; some callers name it `company_name`.
  auto company = f.text(f.has("company") ? "company" : "company_name", {.maxLength = 255});
  put("company", company);
  put("address", f.text("address", {.maxLength = 255}));
  put("city", f.text("city", {.maxLength = 100}));
  put("state", f.text("state", {.maxLength = 100}));
  put("zip_code", f.text("zip_code", {.maxLength = 20}));
  auto country = f.text("country", {.maxLength = 100});
  if (country) out.emplace_back("country", country->empty() ? kDefaultCountry : *country);
  if (auto terms = f.integer("payment_terms")) {
    if (*terms < 0 || *terms > 365) f.fail("payment_terms", "The payment terms must be between 0 and 365 days.");
    else out.emplace_back("payment_terms", std::to_string(*terms));
  }
  put("notes", f.text("notes", {.maxLength = 5000, .multiline = true}));
  put("tax_number", f.text("tax_number", {.maxLength = 100}));
  if (auto active = f.boolean("is_active")) out.emplace_back("is_active", *active ? "1" : "0");
  if (creating) {
    bool named = (first && !first->empty()) || (last && !last->empty()) || (company && !company->empty());
    if (!named && !f.failed()) {
      f.fail("first_name", kNameNeeded);
      f.fail("company", kNameNeeded);
    }
  }
  return out;
}

json loadClient(soci::session& sql, const RequestContext& ctx, std::int64_t clientId) {
  json client = clients::find(sql, ctx.portfolioId, clientId);
  if (client.is_null()) throw notFound("Client not found");
  return client;
}

void listClients(RequestContext& ctx) {
  clients::ListQuery q;
  q.search = ctx.query("search");
  if (q.search.size() > 200) throw invalidField("search", "The search may not be greater than 200 characters.");
  q.status = lower(ctx.query("status"));
  if (!q.status.empty() && q.status != "active" && q.status != "inactive" && q.status != "all")
    throw invalidField("status", "The status must be active, inactive or all.");
  if (q.status == "all") q.status.clear();
  if (paging::requested(ctx)) q.page = paging::read(ctx, 50, 200);
  json data = ctx.app.store->read([&](soci::session& sql) { return clients::list(sql, ctx.portfolioId, q); });
  data["total"] = data["pagination"]["total"];
  ctx.ok(data, "Clients retrieved");
}

void clientsOverview(RequestContext& ctx) {
  json overview = ctx.app.store->read([&](soci::session& sql) { return clients::overview(sql, ctx.portfolioId); });
  ctx.ok({{"overview", overview}}, "Client overview retrieved");
}

void createClient(RequestContext& ctx) {
  FieldReader f(ctx);
  Values values = readFields(f, true);
  f.check();
  bool hasCountry = false;
  for (const auto& v : values) hasCountry = hasCountry || v.first == "country";
  if (!hasCountry) values.emplace_back("country", kDefaultCountry);
  json client = ctx.app.store->write([&](soci::session& sql) {
    std::string now = nowIso();
    values.emplace_back("portfolio_id", std::to_string(ctx.portfolioId));
    values.emplace_back("created_at", now);
    values.emplace_back("updated_at", now);
    return loadClient(sql, ctx, insertReturningId(sql, "clients", values));
  });
  ctx.ok({{"client", client}}, "Client created successfully", 201);
}

void getClient(RequestContext& ctx) {
  auto clientId = ctx.idParam("client");
  json client = ctx.app.store->read([&](soci::session& sql) { return loadClient(sql, ctx, clientId); });
  ctx.ok({{"client", client}}, "Client retrieved");
}

void updateClient(RequestContext& ctx) {
  auto clientId = ctx.idParam("client");
  FieldReader f(ctx);
  Values values = readFields(f, false);
  f.check();
  json client = ctx.app.store->write([&](soci::session& sql) {
    json before = loadClient(sql, ctx, clientId);
    // The record must stay identifiable: refuse an update that blanks name and company.
    auto after = [&](const std::string& key) {
      for (const auto& [k, v] : values)
        if (k == key) return v;
      return before.value(key, std::string());
    };
    if (after("first_name").empty() && after("last_name").empty() && after("company").empty())
      throw ApiError(422, kNameNeeded,
                     {{"first_name", json::array({kNameNeeded})}, {"company", json::array({kNameNeeded})}});
    // One statement per field: the column names come from readFields' fixed list.
    for (auto& [column, value] : values)
      sql << "UPDATE clients SET " + column + " = :v WHERE id = :id AND portfolio_id = :p", soci::use(value),
          soci::use(clientId), soci::use(ctx.portfolioId);
    std::string now = nowIso();
    sql << "UPDATE clients SET updated_at = :t WHERE id = :id AND portfolio_id = :p", soci::use(now),
        soci::use(clientId), soci::use(ctx.portfolioId);
    return loadClient(sql, ctx, clientId);
  });
  ctx.ok({{"client", client}}, "Client updated successfully");
}

void deleteClient(RequestContext& ctx) {
  auto clientId = ctx.idParam("client");
  ctx.app.store->write([&](soci::session& sql) {
    loadClient(sql, ctx, clientId);
    sql << "DELETE FROM clients WHERE id = :id AND portfolio_id = :p", soci::use(clientId), soci::use(ctx.portfolioId);
  });
  ctx.ok(nullptr, "Client deleted successfully");
}

}  // namespace

void registerClientRoutes(RouteTable& routes) {
  static const bool statsAdded = [] {
    portfolios::addStatsContributor([](soci::session& sql, std::int64_t portfolioId, json& stats) {
      stats["client_count"] = clients::count(sql, portfolioId);
    });
    return true;
  }();
  (void)statsAdded;
  const std::string base = "/portfolios/{portfolio}/clients";
  routes.portfolio("GET", base, "Client.view", listClients);
  routes.portfolio("GET", base + "/overview", "Client.view", clientsOverview);
  routes.portfolio("POST", base, "Client.create", createClient,
                   {{"first_name", "Thandi"},
                    {"last_name", "Mokoena"},
                    {"email", "thandi@example.co.za"},
                    {"phone", "+27 82 000 0000"},
                    {"company", "Mokoena Holdings"},
                    {"address", "12 Main Road"},
                    {"city", "Durban"},
                    {"state", "KwaZulu-Natal"},
                    {"zip_code", "4001"},
                    {"payment_terms", 30},
                    {"notes", ""}});
  routes.portfolio("GET", base + "/{client}", "Client.view", getClient);
  routes.portfolio("PATCH", base + "/{client}", "Client.update", updateClient);
  routes.portfolio("PUT", base + "/{client}", "Client.update", updateClient);
  routes.portfolio("DELETE", base + "/{client}", "Client.delete", deleteClient);
}

}  // namespace vessra
