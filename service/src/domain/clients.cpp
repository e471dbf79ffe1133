/*
 * Stores and reads a portfolio's clients and computes the figures for their overview. One column
 * table maps rows to Client for reading, and changedColumns() maps the sent fields to columns for
 * writing. create(), update() and remove() go through require(), which ties a client to its
 * portfolio; create() and update() also insist on a name or a company and return the row as read
 * back. list() runs one filter for both the count and the rows, and overview() sums the invoices
 * in SQL and ranks clients in memory.
 */
#include "domain/clients.hpp"

#include <algorithm>

#include "core/calendar.hpp"
#include "domain/invoices.hpp"
#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"

namespace vessra::clients {
namespace {

const char* kNameNeeded = "Enter the contact's name or the company name.";

// Built once, on first use, and shared by the single and the list query. A new Client field needs
// an entry here to be read, one in changedColumns() to be written and one in toJson() to be sent.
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
                                          {"vat_vendor", &Client::vatVendor},
                                          {"created_at", &Client::createdAt},
                                          {"updated_at", &Client::updatedAt},
                                          {"version", &Client::version}};
  return c;
}

// Takes over just the fields that were sent, so an update leaves the other columns as they are.
// The portfolio, version and time stamps are absent on purpose of the type: ClientFields cannot
// change them through here.
Columns changedColumns(const ClientFields& f) {
  Columns c;
  c.setIf("first_name", f.firstName).setIf("last_name", f.lastName).setIf("email", f.email).setIf("phone", f.phone);
  c.setIf("company", f.company).setIf("address", f.address).setIf("city", f.city).setIf("state", f.state);
  c.setIf("zip_code", f.zipCode).setIf("country", f.country).setIf("payment_terms", f.paymentTerms);
  c.setIf("notes", f.notes).setIf("tax_number", f.taxNumber).setIf("is_active", f.isActive);
  c.setIf("vat_vendor", f.vatVendor);
  return c;
}

// One of the three is enough, so a company without a contact person is accepted, and so is a
// person without a company.
bool named(const std::string& first, const std::string& last, const std::string& company) {
  return !first.empty() || !last.empty() || !company.empty();
}

// Puts the same message under both fields, since filling in either one solves it. It returns the
// error; the caller throws it.
ApiError nameNeeded() {
  return ApiError(422, kNameNeeded,
                  {{"first_name", json::array({kNameNeeded})}, {"company", json::array({kNameNeeded})}});
}

// Carries the portfolio along with the id, so writes are aimed at a row of that portfolio.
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
            {"vat_vendor", c.vatVendor},
            {"created_at", c.createdAt},
            {"updated_at", c.updatedAt},
            {"version", c.version}};
  return wire::withAliases(std::move(j), {{"company_name", "company"}});
}

// Both the id and the portfolio must match, so another portfolio's client gives the same error as
// one that does not exist. Other functions call this as their guard before they read or change
// anything.
Client require(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId) {
  return requireRow(columns().one(sql, " FROM clients WHERE id = :id AND portfolio_id = :p", {clientId, portfolioId}),
                    "Client not found");
}

Client create(soci::session& sql, std::int64_t portfolioId, const ClientFields& fields) {
  if (!named(fields.firstName.value_or(""), fields.lastName.value_or(""), fields.company.value_or("")))
    throw nameNeeded();
  Columns values = changedColumns(fields);
  // The default applies when no country was sent. An empty string counts as sent and is kept.
  if (!fields.country) values.set("country", std::string(kDefaultCountry));
  // The portfolio comes from the argument, not from the sent fields.
  values.set("portfolio_id", portfolioId);
  // Reads the new row back, so the reply holds what was stored, including the id.
  return require(sql, portfolioId, insertRecord(sql, "clients", std::move(values)));
}

Client update(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId, std::optional<std::int64_t> version,
              const ClientFields& fields) {
  // The stored values stand in for fields that were not sent, so the name check below sees the
  // record as it would become. A client known by company alone can have it blanked only if the
  // same update gives a first or last name.
  Client before = require(sql, portfolioId, clientId);
  checkVersion(before.version, version, "client");
  // The record must stay identifiable: refuse an update that blanks name and company.
  if (!named(fields.firstName.value_or(before.firstName), fields.lastName.value_or(before.lastName),
             fields.company.value_or(before.company)))
    throw nameNeeded();
  // The version is dereferenced here, so it must hold a value by this point.
  applyVersionedPatch(sql, row(portfolioId, clientId), changedColumns(fields), *version, "client");
  return require(sql, portfolioId, clientId);
}

std::string postalAddress(const std::string& street, const std::string& city, const std::string& province,
                          const std::string& postalCode, const std::string& country) {
  // Skips empty parts and puts the separator only between filled ones, so no blank lines or stray
  // spaces appear. Without a province, the street, city, postal code "4001" and country give four
  // lines, the third being just "4001".
  auto joined = [](std::initializer_list<std::string> parts, const char* separator) {
    std::string out;
    for (const auto& p : parts)
      if (!p.empty()) out += (out.empty() ? "" : separator) + p;
    return out;
  };
  return joined({street, city, joined({province, postalCode}, " "), country}, "\n");
}

std::string Removal::reason() const {
  // A deleted client needs no explanation, so the text is empty.
  if (!archived) return "";
  std::string out;
  // Counts of zero are left out, and 1 takes the singular. One invoice, three quotes and some
  // credit read "1 invoice, 3 quotes, a credit history".
  auto add = [&](std::int64_t n, const char* one, const char* many) {
    if (n == 0) return;
    out += (out.empty() ? "" : ", ") + std::to_string(n) + " " + (n == 1 ? one : many);
  };
  add(invoices, "invoice", "invoices");
  add(quotes, "quote", "quotes");
  add(contracts, "contract", "contracts");
  // Credit entries are mentioned without their number.
  if (creditEntries > 0) out += std::string(out.empty() ? "" : ", ") + "a credit history";
  return "The client has " + out + ", so they were archived (inactive) rather than deleted.";
}

// Deletes the client only when nothing refers to it in the four tables counted; otherwise it is
// set inactive. The counts go back to the caller, and reason() builds its sentence from them.
Removal remove(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId) {
  require(sql, portfolioId, clientId);
  Removal r;
  // A table name cannot be a bound value, so it is joined into the SQL. Pass nothing but fixed
  // names from this function. There is no status filter, so a single draft invoice is enough to
  // keep the client.
  auto count = [&](const char* table) {
    return selectNumber(sql,
                        std::string("SELECT COUNT(*) FROM ") + table + " WHERE portfolio_id = :p AND client_id = :c",
                        {portfolioId, clientId});
  };
  r.invoices = count("invoices");
  r.quotes = count("quotes");
  r.contracts = count("contracts");
  r.creditEntries = count("client_credits");
  r.archived = r.invoices + r.quotes + r.contracts + r.creditEntries > 0;
  // Documents and credit are financial history: the client stays, inactive, and keeps them.
  if (r.archived) applyPatch(sql, row(portfolioId, clientId), Columns().set("is_active", false));
  else deleteRecord(sql, row(portfolioId, clientId));
  return r;
}

json list(soci::session& sql, std::int64_t portfolioId, const ListQuery& query) {
  BoundQuery q;
  q.status("is_active", query.status);
  q.search({"first_name", "last_name", "company", "email", "phone"}, query.search);
  // The portfolio must come first, because :p stands ahead of the filter's placeholders in the
  // query text.
  SqlValues values = {portfolioId};
  values.insert(values.end(), q.values.begin(), q.values.end());
  const std::string from = " FROM clients WHERE portfolio_id = :p" + q.where;

  // Uses the same FROM and WHERE text as the rows, so the total fits the filter and not just the
  // page.
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*)" + from, values);
  // Ids are unique, so the order is fixed and rows do not shift between pages for want of a
  // tie-break.
  std::string rest = from + " ORDER BY id DESC";
  // Without a page the reply still needs paging figures, so they are made to cover all rows and no
  // LIMIT is added.
  paging::Page page = query.page.value_or(paging::everything(total));
  // Both numbers come from paging::read as validated integers, never from raw text.
  if (query.page) rest += " LIMIT " + std::to_string(page.perPage) + " OFFSET " + std::to_string(page.offset());
  return wire::listReply("clients", columns().all(sql, rest, values), page, total);
}

void addStats(soci::session& sql, std::int64_t portfolioId, json& stats) {
  // Counts active and inactive clients alike.
  stats["client_count"] = selectNumber(sql, "SELECT COUNT(*) FROM clients WHERE portfolio_id = :p", {portfolioId});
}

json overview(soci::session& sql, std::int64_t portfolioId) {
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*) FROM clients WHERE portfolio_id = :p", {portfolioId});
  std::int64_t active =
      selectNumber(sql, "SELECT COUNT(*) FROM clients WHERE portfolio_id = :p AND is_active = 1", {portfolioId});
  // Stays in force when the portfolio has no currency filled in.
  std::string currency = "ZAR";
  std::vector<SqlSlot> cur(1);
  selectInto(sql, "SELECT currency FROM portfolios WHERE id = :p", {portfolioId}, cur, [&] {
    if (!cur[0].text.empty()) currency = cur[0].text;
  });

  // Billed means sent: drafts count nowhere. Aging buckets hold the unpaid balance by days
  // past the due date, against today's date in Johannesburg.
  std::string today = calendar::today();
  // The edges of the aging buckets. With today at 2027-06-30 they are 2027-05-31, 2027-05-01 and
  // 2027-04-01: an invoice due on 31 May is 30 days late and falls in "1-30", one due on 30 May in
  // "31-60". Due today still counts as current.
  std::string d30 = calendar::daysBefore(today, 30), d60 = calendar::daysBefore(today, 60),
              d90 = calendar::daysBefore(today, 90);
  // A condition placed between these two pieces makes one complete sum of unpaid balances. Paid
  // and void invoices add 0, and COALESCE turns the NULL of an empty table into 0.
  const std::string balance = "CAST(COALESCE(SUM(CASE WHEN status NOT IN ('paid', 'void') AND ";
  const std::string then = " THEN total_cents - paid_cents ELSE 0 END), 0) AS BIGINT)";
  std::vector<SqlSlot> into(8);
  for (auto& slot : into) slot.kind = SqlSlot::Kind::Number;
  // The dates are bound in the order their placeholders appear, with each edge given twice: as the
  // end of one bucket and the start of the next. Credited amounts are taken out of the paid sum.
  // Without GROUP BY the query gives one row even when no invoice matches, so the row handler is
  // empty and the slots are read afterwards.
  selectInto(sql,
             "SELECT CAST(COALESCE(SUM(total_cents), 0) AS BIGINT), CAST(COALESCE(SUM(paid_cents - credited_cents), 0) "
             "AS BIGINT), " +
                 balance + "1 = 1" + then + ", " + balance + "due_date >= :t0" + then + ", " + balance +
                 "due_date < :t1 AND due_date >= :a30" + then + ", " + balance +
                 "due_date < :b30 AND due_date >= :a60" + then + ", " + balance +
                 "due_date < :b60 AND due_date >= :a90" + then + ", " + balance + "due_date < :b90" + then +
                 " FROM invoices WHERE portfolio_id = :p AND status <> 'draft'",
             {today, today, d30, d30, d60, d60, d90, d90, portfolioId}, into, [] {});
  // The buckets start at slot 3; the slots before it hold the billed, paid and overall open sums.
  json aging = {{"current", money::centsText(into[3].number)},
                {"1-30", money::centsText(into[4].number)},
                {"31-60", money::centsText(into[5].number)},
                {"61-90", money::centsText(into[6].number)},
                {"90+", money::centsText(into[7].number)}};

  json byBilled = json::array(), byRevenue = json::array(), byOutstanding = json::array();
  std::vector<SqlSlot> top(5);
  top[0].kind = SqlSlot::Kind::Number;
  top[1].kind = SqlSlot::Kind::Text;
  for (int i = 2; i < 5; ++i) top[i].kind = SqlSlot::Kind::Number;
  // Keeps amounts as numbers in cents, because sorting the formatted text would not give numeric
  // order.
  std::vector<json> rows;
  // Names are taken from the invoices, with the company preferred over the contact. MAX picks a
  // single name when a client's invoices carry different ones. Invoices without a client are left
  // out, as they cannot be ranked.
  selectInto(sql,
             "SELECT client_id, MAX(CASE WHEN client_company <> '' THEN client_company ELSE client_name END), "
             "CAST(SUM(total_cents) AS BIGINT), CAST(SUM(paid_cents - credited_cents) AS BIGINT), CAST(SUM(CASE WHEN "
             "status NOT IN "
             "('paid', 'void') "
             "THEN total_cents - paid_cents ELSE 0 END) AS BIGINT) FROM invoices WHERE portfolio_id = :p AND status "
             "<> 'draft' AND client_id IS NOT NULL GROUP BY client_id",
             {portfolioId}, top, [&] {
               rows.push_back({{"client_id", top[0].number},
                               {"name", top[1].text},
                               {"billed", top[2].number},
                               {"paid", top[3].number},
                               {"outstanding", top[4].number}});
             });
  // Sorts the shared rows again on each call, so the three lists do not depend on the order of the
  // calls. Clients with equal amounts may come in either order.
  auto topBy = [&](const char* key) {
    std::sort(rows.begin(), rows.end(), [&](const json& a, const json& b) { return a[key] > b[key]; });
    json out = json::array();
    for (std::size_t i = 0; i < rows.size() && out.size() < 5; ++i) {
      // The rows are in descending order, so after the first amount of zero or less no positive
      // one can follow. A list may therefore hold fewer than five clients, or none.
      if (rows[i][key].get<std::int64_t>() <= 0) break;
      // Each row carries every figure, so a list sorted by one still shows the others.
      out.push_back({{"client_id", rows[i]["client_id"]},
                     {"name", rows[i]["name"]},
                     {"amount", money::centsText(rows[i][key].get<std::int64_t>())},
                     {"billed", money::centsText(rows[i]["billed"].get<std::int64_t>())},
                     {"paid", money::centsText(rows[i]["paid"].get<std::int64_t>())},
                     {"outstanding", money::centsText(rows[i]["outstanding"].get<std::int64_t>())}});
    }
    return out;
  };
  byBilled = topBy("billed");
  byRevenue = topBy("paid");
  byOutstanding = topBy("outstanding");
  // Inactive is worked out as total minus active, so the two parts add up to the total. The
  // outstanding total comes from invoices::openBalances(), the same function the client's own page
  // uses.
  return {{"totals", {{"clients", total}, {"active", active}, {"inactive", total - active}}},
          {"statuses", {{"active", active}, {"inactive", total - active}}},
          {"financials",
           {{"billed_total", money::centsText(into[0].number)},
            {"outstanding_total", money::centsText(invoices::openBalances(sql, portfolioId, today).outstandingCents)},
            {"paid_total", money::centsText(into[1].number)},
            {"currency", currency}}},
          {"aging", aging},
          {"top", {{"clients", byBilled}, {"revenue", byRevenue}, {"outstanding", byOutstanding}}}};
}

}  // namespace vessra::clients
