// Staged statement imports: upload, read again with other choices, rows by page, row choices,
// commit, discard.
#include "domain/bank_imports.hpp"
#include "app.hpp"
#include "http/page_query.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

// The column mapping arrives as JSON text in a form, or as an object in a JSON body.
std::optional<bank_readers::Mapping> readMapping(RequestContext& ctx, FieldReader& f) {
  // An absent or null mapping gives nullopt, while an empty object gives an empty map, so the
  // reading can tell "not given" from "given, but names no column".
  if (!f.has("column_mapping") || f.isNull("column_mapping")) return std::nullopt;
  json value;
  if (ctx.isMultipart()) {
    auto text = f.text("column_mapping", {.maxLength = 4000});
    // The last argument turns parse exceptions off, so text that is not JSON, or no text, gives a
    // discarded value instead of a throw. The is_object test below then refuses it with the same
    // message as an array or a number.
    value = json::parse(text.value_or(""), nullptr, false);
  } else {
    value = ctx.body()["column_mapping"];
  }
  if (!value.is_object()) {
    f.fail("column_mapping", "The column mapping must name a column for each field.");
    return std::nullopt;
  }
  bank_readers::Mapping m;
  for (const auto& [role, header] : value.items()) {
    // A null header leaves the role out: {"a": "Date", "b": null} gives a map holding only a.
    if (header.is_null()) continue;
    if (!header.is_string() || header.get<std::string>().size() > 255) {
      f.fail("column_mapping", "Each field of the column mapping names one column.");
      return std::nullopt;
    }
    m[role] = header.get<std::string>();
  }
  return m;
}

// Reads the choices that upload and reread share. Problems are recorded on f and not raised here,
// so a caller must run f.check() before it uses the result.
bank_imports::Reading readReading(RequestContext& ctx, FieldReader& f) {
  bank_imports::Reading r;
  r.layout = f.text("layout", {.maxLength = 32});
  r.encoding = f.text("encoding", {.maxLength = 16});
  r.dateOrder = f.text("date_order", {.maxLength = 8});
  // A blank choice counts as not given, so the domain call sees nullopt and not an empty string.
  for (auto* field : {&r.layout, &r.encoding, &r.dateOrder})
    if (*field && (*field)->empty()) field->reset();
  if (f.has("header_row") && !f.isNull("header_row")) {
    auto text = f.text("header_row", {.maxLength = 8});
    // Text such as "abc" and a number too large for long long both make stoll throw. The catch
    // turns either into a failure on the field, reported with the others by the caller's
    // f.check().
    try {
      if (text) r.headerRow = std::stoll(*text);
    } catch (const std::exception&) {
      f.fail("header_row", "The header row must be a whole number.");
    }
  }
  r.mapping = readMapping(ctx, f);
  return r;
}

void upload(RequestContext& ctx) {
  FieldReader f(ctx);
  const auto* file = ctx.file("file");
  if (!file) f.fail("file", "Choose a statement file.");
  auto bankAccount = f.integer("bank_account_id");
  auto reading = readReading(ctx, f);
  // This has to stay ahead of the write: a missing file was only recorded as a failure above, and
  // the lambda dereferences the file pointer.
  f.check();
  auto batch = ctx.app.store->write([&](soci::session& sql) {
    return bank_imports::stage(sql, ctx.portfolioId, ctx.userId, bankAccount, file->filename, file->content, reading);
  });
  ctx.ok({{"batch", toJson(batch)}}, "Statement staged", 201);
}

void get(RequestContext& ctx) {
  auto id = ctx.idParam("batch");
  auto batch = ctx.app.store->read([&](soci::session& sql) { return bank_imports::require(sql, ctx.portfolioId, id); });
  ctx.ok({{"batch", toJson(batch)}}, "Import retrieved");
}

// Takes no file, only the batch, its version and the new choices, which is what sets it apart from
// upload. The choices are complete each time: one left out arrives as nullopt and is not filled in
// here from the earlier reading.
void reread(RequestContext& ctx) {
  auto id = ctx.idParam("batch");
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  auto bankAccount = f.integer("bank_account_id");
  auto reading = readReading(ctx, f);
  f.check();
  auto batch = ctx.app.store->write([&](soci::session& sql) {
    return bank_imports::reread(sql, ctx.portfolioId, id, version, bankAccount, reading);
  });
  ctx.ok({{"batch", toJson(batch)}}, "Import read again");
}

void rows(RequestContext& ctx) {
  auto id = ctx.idParam("batch");
  const std::string filter = ctx.query("filter");
  // An empty filter is passed on as it is; a word other than these three is refused before the
  // store is read.
  if (!filter.empty() && filter != "problems" && filter != "duplicates" && filter != "ready")
    throw invalidField("filter", "The filter must be problems, duplicates or ready.");
  auto page = paging::read(ctx, 50, 500);
  json data = ctx.app.store->read(
      [&](soci::session& sql) { return bank_imports::rows(sql, ctx.portfolioId, id, filter, page); });
  ctx.ok(data, "Import rows retrieved");
}

// The whole list is turned into changes before the write begins, so one malformed row refuses the
// request before a single row is touched.
void changeRows(RequestContext& ctx) {
  auto id = ctx.idParam("batch");
  const json& body = ctx.body();
  auto list = body.find("rows");
  if (list == body.end() || !list->is_array() || list->empty() || list->size() > 50000)
    throw invalidField("rows", "Name the rows to change.");
  std::vector<bank_imports::RowChange> changes;
  for (const auto& item : *list) {
    if (!item.is_object() || !item.contains("id") || !item["id"].is_number_integer())
      throw invalidField("rows", "Each row names its id.");
    bank_imports::RowChange c;
    c.id = item["id"].get<std::int64_t>();
    // Both keys are optional and are read separately, so a row can change its acceptance, its
    // account or both. A missing key leaves that part of the RowChange at its default.
    if (item.contains("accepted")) {
      if (!item["accepted"].is_boolean()) throw invalidField("rows", "accepted must be true or false.");
      c.accepted = item["accepted"].get<bool>();
    }
    if (item.contains("allocate_account_id")) {
      const auto& a = item["allocate_account_id"];
      // Null and a missing key mean different things: null sets clearAllocation, an integer sets
      // the account, and a missing key sets neither.
      if (a.is_null()) c.clearAllocation = true;
      else if (a.is_number_integer()) c.allocateAccountId = a.get<std::int64_t>();
      else throw invalidField("rows", "allocate_account_id must be an account id or null.");
    }
    changes.push_back(c);
  }
  auto batch = ctx.app.store->write([&](soci::session& sql) {
    bank_imports::changeRows(sql, ctx.portfolioId, id, changes);
    // The batch is read after the changes and inside the same write, so the reply shows the batch
    // as the changes left it.
    return bank_imports::require(sql, ctx.portfolioId, id);
  });
  ctx.ok({{"batch", toJson(batch)}}, "Import rows changed");
}

void commit(RequestContext& ctx) {
  auto id = ctx.idParam("batch");
  auto version = bodyVersion(ctx);
  // The reply is the JSON that the domain's commit builds, not a batch wrapped under "batch" as
  // discard and reread send.
  json data = ctx.app.store->write(
      [&](soci::session& sql) { return bank_imports::commit(sql, ctx.portfolioId, ctx.userId, id, version); });
  ctx.ok(data, "Import committed");
}

void discard(RequestContext& ctx) {
  auto id = ctx.idParam("batch");
  auto version = bodyVersion(ctx);
  auto batch = ctx.app.store->write(
      [&](soci::session& sql) { return bank_imports::discard(sql, ctx.portfolioId, id, version); });
  ctx.ok({{"batch", toJson(batch)}}, "Import discarded");
}

}  // namespace

// Both GET routes ask for BankAccount.view, and the routes that change a batch ask for
// BankAccount.import. PATCH on a batch is the second reading; row choices go to the POST on its
// rows.
void registerBankImportRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/bank-imports";
  routes.portfolio("POST", base, "BankAccount.import", upload);
  routes.portfolio("GET", base + "/{batch}", "BankAccount.view", get);
  routes.portfolio("PATCH", base + "/{batch}", "BankAccount.import", reread);
  routes.portfolio("GET", base + "/{batch}/rows", "BankAccount.view", rows);
  routes.portfolio("POST", base + "/{batch}/rows", "BankAccount.import", changeRows);
  routes.portfolio("POST", base + "/{batch}/commit", "BankAccount.import", commit);
  routes.portfolio("POST", base + "/{batch}/discard", "BankAccount.import", discard);
}

}  // namespace vessra
