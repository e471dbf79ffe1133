// Clients: list (search, status, optional pages), overview, create, get, update, delete.
#include <regex>

#include "app.hpp"
#include "domain/clients.hpp"
#include "http/page_query.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

// Reads and checks the client fields present in the body; the domain decides what a
// create or update needs beyond that.
clients::ClientFields readFields(FieldReader& f) {
  // Problems are recorded in f rather than thrown, so one pass can report several fields. The
  // caller must run f.check() before using the result. A field missing from the body stays unset,
  // which the checks below keep apart from one sent empty.
  clients::ClientFields c;
  c.firstName = f.text("first_name", {.maxLength = 100});
  c.lastName = f.text("last_name", {.maxLength = 100});
  c.email = f.email("email", false);
  c.phone = f.text("phone", {.maxLength = 32});
  // Static, so the pattern is compiled on the first call and reused afterwards. The whole text
  // must match: "+27 82 000 0000" has 15 permitted characters and passes, while "12" is one
  // character too short.
  static const std::regex phonePattern(R"([+0-9 ()\-.]{3,32})");
  // An empty phone skips the pattern, which would otherwise refuse it for having fewer than three
  // characters.
  if (c.phone && !c.phone->empty() && !std::regex_match(*c.phone, phonePattern))
    f.fail("phone", "The phone may hold only digits, spaces, +, -, dots and brackets.");
  // The dialogs write `company`; some callers name it `company_name`.
  c.company = f.text(f.has("company") ? "company" : "company_name", {.maxLength = 255});
  c.address = f.text("address", {.maxLength = 255});
  c.city = f.text("city", {.maxLength = 100});
  c.state = f.text("state", {.maxLength = 100});
  c.zipCode = f.text("zip_code", {.maxLength = 20});
  c.country = f.text("country", {.maxLength = 100});
  // Only a country sent empty gets the default. A missing one stays unset, so an update that does
  // not mention the country is not given one here.
  if (c.country && c.country->empty()) c.country = clients::kDefaultCountry;
  c.paymentTerms = f.integer("payment_terms");
  // Both ends are allowed: 0 and 365 pass, -1 and 366 fail. The first test keeps an unset value
  // from being dereferenced.
  if (c.paymentTerms && (*c.paymentTerms < 0 || *c.paymentTerms > 365))
    f.fail("payment_terms", "The payment terms must be between 0 and 365 days.");
  c.notes = f.text("notes", {.maxLength = 5000, .multiline = true});
  c.taxNumber = f.text("tax_number", {.maxLength = 100});
  // A South African VAT number: ten digits, the first a 4 (no check digit is published).
  static const std::regex vatPattern(R"(4[0-9]{9})");
  // "4123456789" passes; "4123 456 789" fails because spaces are not stripped first. An empty
  // number is let through.
  if (c.taxNumber && !c.taxNumber->empty() && !std::regex_match(*c.taxNumber, vatPattern))
    f.fail("tax_number", "A VAT number has 10 digits and starts with 4.");
  c.isActive = f.boolean("is_active");
  c.vatVendor = f.boolean("vat_vendor");
  return c;
}

void listClients(RequestContext& ctx) {
  clients::ListQuery q;
  q.search = ctx.query("search");
  // Query values are not read through a FieldReader, so the first bad one throws at once instead
  // of joining a list of errors.
  if (q.search.size() > 200) throw invalidField("search", "The search may not be greater than 200 characters.");
  q.status = lower(ctx.query("status"));
  if (!q.status.empty() && q.status != "active" && q.status != "inactive" && q.status != "all")
    throw invalidField("status", "The status must be active, inactive or all.");
  // "all" is folded into the empty status, the same value as no filter. The list query therefore
  // sees only an empty status, "active" or "inactive".
  if (q.status == "all") q.status.clear();
  // Without paging parameters q.page keeps its initial value, which is how the optional pages of
  // this list work.
  if (paging::requested(ctx)) q.page = paging::read(ctx, 50, 200);
  json data = ctx.app.store->read([&](soci::session& sql) { return clients::list(sql, ctx.portfolioId, q); });
  ctx.ok(data, "Clients retrieved");
}

void clientsOverview(RequestContext& ctx) {
  json overview = ctx.app.store->read([&](soci::session& sql) { return clients::overview(sql, ctx.portfolioId); });
  ctx.ok({{"overview", overview}}, "Client overview retrieved");
}

void createClient(RequestContext& ctx) {
  FieldReader f(ctx);
  clients::ClientFields fields = readFields(f);
  // Must come before the write: readFields carries on after a bad field, so until this call the
  // fields may hold values that were refused.
  f.check();
  auto client = ctx.app.store->write([&](soci::session& sql) { return clients::create(sql, ctx.portfolioId, fields); });
  ctx.ok({{"client", toJson(client)}}, "Client created successfully", 201);
}

void getClient(RequestContext& ctx) {
  auto clientId = ctx.idParam("client");
  auto client =
      ctx.app.store->read([&](soci::session& sql) { return clients::require(sql, ctx.portfolioId, clientId); });
  ctx.ok({{"client", toJson(client)}}, "Client retrieved");
}

void updateClient(RequestContext& ctx) {
  auto clientId = ctx.idParam("client");
  // The version goes to clients::update together with the fields, inside the same write as the
  // change itself.
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  clients::ClientFields fields = readFields(f);
  f.check();
  auto client = ctx.app.store->write(
      [&](soci::session& sql) { return clients::update(sql, ctx.portfolioId, clientId, version, fields); });
  ctx.ok({{"client", toJson(client)}}, "Client updated successfully");
}

void deleteClient(RequestContext& ctx) {
  auto clientId = ctx.idParam("client");
  auto removal =
      ctx.app.store->write([&](soci::session& sql) { return clients::remove(sql, ctx.portfolioId, clientId); });
  // Removing a client has two successful outcomes, and both go through ctx.ok without a special
  // status. A caller has to look at `archived` to learn whether the client is gone or was kept,
  // and `reason` carries text only in the archived case.
  if (removal.archived) ctx.ok({{"archived", true}, {"reason", removal.reason()}}, "Client archived");
  else ctx.ok({{"archived", false}, {"reason", ""}}, "Client deleted successfully");
}

}  // namespace

void registerClientRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/clients";
  routes.portfolio("GET", base, "Client.view", listClients);
  // The path /clients/overview also has the shape of /clients/{client}; the literal one is
  // registered ahead of it.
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
  // PATCH and PUT share one handler, so a PUT that leaves fields out is treated exactly as the
  // same PATCH would be.
  routes.portfolio("PATCH", base + "/{client}", "Client.update", updateClient);
  routes.portfolio("PUT", base + "/{client}", "Client.update", updateClient);
  routes.portfolio("DELETE", base + "/{client}", "Client.delete", deleteClient);
}

}  // namespace vessra
