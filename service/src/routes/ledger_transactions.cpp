// Ledger transactions: list (filters, search, pages), create, get, update (lines replaced
// whole), convert by journal entry id, delete, the audit trail, and single postings.
#include <algorithm>
#include <cctype>

#include "app.hpp"
#include "domain/ledger_transactions.hpp"
#include "domain/money.hpp"
#include "domain/year_end.hpp"
#include "http/page_query.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

// An id sent as a JSON integer or as digits (choosers hold ids as text).
std::optional<std::int64_t> readId(const json& value) {
  // The number must be a JSON integer: 12 is taken, while 12.0 is a float and, being no string
  // either, ends in nullopt on the next line.
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  // Eighteen digits always fit in a signed 64-bit integer, so the std::stoll below cannot throw
  // for range. The digit test that follows also rules out signs and spaces, which std::stoll would
  // otherwise accept.
  if (text.empty() || text.size() > 18) return std::nullopt;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return std::stoll(text);
}

// An amount in cents: absent, null or "" is 0; anything but a plain non-negative decimal with
// at most two places is refused rather than rounded.
std::int64_t readCents(const json& line, const std::string& key, const std::string& at, FieldReader& f) {
  if (!line.contains(key) || line[key].is_null()) return 0;
  // Works on the decimal text and scales it by two places, so no binary rounding gets in: 12.5
  // becomes 1250 cents, while 12.505 has a third decimal and is refused.
  auto text = money::decimalText(line[key]);
  if (text && text->empty()) return 0;
  auto cents = text ? money::parseScaled(*text, 2) : std::nullopt;
  if (!cents) {
    f.fail(at + "." + key, "The " + label(key) + " must be a number with at most 2 decimals.");
    // The 0 is only a filler that lets the remaining lines be read and report their own errors.
    // Callers must run f.check() before using the lines, or a refused amount would pass for zero.
    return 0;
  }
  if (*cents < 0 || *cents > ledger::kMaxLineCents) {
    f.fail(at + "." + key, "The " + label(key) + " must be between 0 and 1000000000.00.");
    return 0;
  }
  return *cents;
}

// Reads the `entries` of the body. A missing or null key gives nullopt while [] gives an empty
// list, so the ledger functions can tell "lines not sent" from "no lines". Amounts are checked
// here one by one for form and range; debits and credits are not added up or compared.
std::optional<std::vector<ledger::LineInput>> readLines(RequestContext& ctx, FieldReader& f) {
  const json& body = ctx.body();
  if (!body.contains("entries") || body["entries"].is_null()) return std::nullopt;
  if (!body["entries"].is_array()) {
    f.fail("entries", "The entries must be a list of lines.");
    return std::nullopt;
  }
  std::vector<ledger::LineInput> lines;
  std::size_t index = 0;
  for (const auto& item : body["entries"]) {
    // The index moves on for each item, including those skipped below, so "entries.2" names the
    // third element as the client sent it even when an earlier one was not kept.
    const std::string at = "entries." + std::to_string(index++);
    if (!item.is_object()) {
      f.fail(at, "Each line must be an object.");
      continue;
    }
    ledger::LineInput line;
    auto account = item.contains("account_id") ? readId(item["account_id"]) : std::nullopt;
    if (!account) f.fail(at + ".account_id", "Each line needs an account.");
    // 0 stands in for an account that could not be read; the error recorded above stops the
    // request at f.check() before the line is used.
    line.accountId = account.value_or(0);
    if (item.contains("description") && !item["description"].is_null()) {
      if (!item["description"].is_string()) f.fail(at + ".description", "The description must be text.");
      else line.description = item["description"].get<std::string>();
      // Counted in characters; cutting the bytes could split one and leave text that is not UTF-8.
      auto chars = std::count_if(line.description.begin(), line.description.end(),
                                 [](unsigned char c) { return (c & 0xC0) != 0x80; });
      // UTF-8 continuation bytes have the form 10xxxxxx and are left out of the count, so "é"
      // (bytes C3 A9) counts once. A description of 500 such letters passes although it takes 1000
      // bytes.
      if (chars > 500) f.fail(at + ".description", "The description may not be greater than 500 characters.");
    }
    line.debitCents = readCents(item, "debit_amount", at, f);
    line.creditCents = readCents(item, "credit_amount", at, f);
    if (item.contains("vat_code") && !item["vat_code"].is_null()) {
      if (!item["vat_code"].is_string() || item["vat_code"].get<std::string>().size() > 16)
        f.fail(at + ".vat_code", "The VAT code must be text of at most 16 characters.");
      else line.vatCode = item["vat_code"].get<std::string>();
    }
    // A VAT line split off before is split again from its line: it is not sent back.
    if (item.contains("is_vat_line") && item["is_vat_line"].is_boolean() && item["is_vat_line"].get<bool>()) continue;
    // Lines flagged as VAT lines have been dropped just above, but after their fields were
    // checked, so an error in one of them is still reported.
    lines.push_back(std::move(line));
  }
  return lines;
}

// Shared by create, update and convert; `creating` makes the date and the description required and
// changes nothing else. Empty values are treated in three ways: an empty date or description is an
// error, an empty status or source type is dropped as if not sent, and an empty reference or
// source id is passed on as an empty string.
ledger::TransactionInput readInput(RequestContext& ctx, FieldReader& f, bool creating) {
  ledger::TransactionInput in;
  in.date = f.date("transaction_date", creating);
  if (in.date && in.date->empty()) f.fail("transaction_date", "The transaction date field is required.");
  in.description = f.text("description", {.required = creating, .maxLength = 500});
  if (in.description && in.description->empty()) f.fail("description", "The description field is required.");
  in.reference = f.text("reference_number", {.maxLength = 100});
  in.status = f.oneOf("status", {"allocated", "unallocated"});
  if (in.status && in.status->empty()) in.status.reset();
  // Documents post their own entries; what comes through these routes is entered by hand or imported.
  in.sourceType = f.oneOf("source_type", ledger::kEnteredSourceTypes);
  if (in.sourceType && in.sourceType->empty()) in.sourceType.reset();
  in.sourceId = f.text("source_id", {.maxLength = 100});
  in.lines = readLines(ctx, f);
  return in;
}

void listTransactions(RequestContext& ctx) {
  ledger::TransactionQuery q;
  q.status = ctx.query("status");
  if (!q.status.empty() && q.status != "allocated" && q.status != "unallocated")
    throw invalidField("status", "The status must be allocated or unallocated.");
  std::string mode = ctx.query("mode");
  if (!mode.empty() && mode != "header") throw invalidField("mode", "The mode must be header.");
  q.startDate = ctx.query("start_date");
  q.endDate = ctx.query("end_date");
  // Looping over pointers lets the error name the right field by comparing addresses. An empty
  // bound is allowed and leaves that side of the range open to the query.
  for (const auto* bound : {&q.startDate, &q.endDate})
    if (!bound->empty() && (bound->size() != 10 || (*bound)[4] != '-' || (*bound)[7] != '-'))
      throw invalidField(bound == &q.startDate ? "start_date" : "end_date", "The date must be written YYYY-MM-DD.");
  q.search = ctx.query("search");
  if (q.search.size() > 200) throw invalidField("search", "The search may not be greater than 200 characters.");
  q.page = paging::read(ctx, 25, 100);
  json data =
      ctx.app.store->read([&](soci::session& sql) { return ledger::listTransactions(sql, ctx.portfolioId, q); });
  ctx.ok(data, "Transactions retrieved");
}

void createTransaction(RequestContext& ctx) {
  FieldReader f(ctx);
  auto input = readInput(ctx, f, true);
  // Must come before the write: it turns the errors recorded by readInput and readLines into a
  // refusal, and until then the input may hold filler values such as account id 0.
  f.check();
  auto t = ctx.app.store->write(
      [&](soci::session& sql) { return ledger::createTransaction(sql, ctx.portfolioId, ctx.userId, input); });
  // The batch view reads the new id and the line count from `message`.
  ctx.ok({{"transaction", toJson(t)}},
         {{"transaction_id", t.id}, {"id", t.id}, {"posted_lines", t.lines.size()}, {"text", "Transaction created"}},
         201);
}

void getTransaction(RequestContext& ctx) {
  auto id = ctx.idParam("transaction");
  auto t =
      ctx.app.store->read([&](soci::session& sql) { return ledger::requireTransaction(sql, ctx.portfolioId, id); });
  ctx.ok({{"transaction", toJson(t)}}, "Transaction retrieved");
}

void updateTransaction(RequestContext& ctx) {
  auto id = ctx.idParam("transaction");
  // The version sent by the client goes to updateTransaction along with the input, so the ledger
  // can compare it with the stored transaction inside the write.
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  auto input = readInput(ctx, f, false);
  f.check();
  auto t = ctx.app.store->write([&](soci::session& sql) {
    return ledger::updateTransaction(sql, ctx.portfolioId, ctx.userId, id, version, input);
  });
  ctx.ok({{"transaction", toJson(t)}}, "Transaction updated successfully");
}

// Works like updateTransaction, but the id in the path is that of a journal entry, and the
// reference can be given under a second key.
void convertTransaction(RequestContext& ctx) {
  auto id = ctx.idParam("journalEntry");
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  auto input = readInput(ctx, f, false);
  auto newReference = f.text("new_reference_number", {.maxLength = 100});
  // A new reference that is not empty overrides reference_number: with "A" there and "B" here, "B"
  // is used, while an empty one keeps "A". It is read before f.check(), so an error in it is
  // reported together with the others.
  if (newReference && !newReference->empty()) input.reference = newReference;
  f.check();
  auto t = ctx.app.store->write([&](soci::session& sql) {
    return ledger::convertTransaction(sql, ctx.portfolioId, ctx.userId, id, version, input);
  });
  ctx.ok({{"transaction", toJson(t)}}, "Transaction updated successfully");
}

void deleteTransaction(RequestContext& ctx) {
  auto id = ctx.idParam("transaction");
  ctx.app.store->write([&](soci::session& sql) { ledger::removeTransaction(sql, ctx.portfolioId, ctx.userId, id); });
  ctx.ok(nullptr, "Transaction deleted successfully");
}

void reverseTransaction(RequestContext& ctx) {
  auto id = ctx.idParam("transaction");
  FieldReader f(ctx);
  auto date = f.date("transaction_date", true);
  if (date && date->empty()) f.fail("transaction_date", "The transaction date field is required.");
  auto description = f.text("description", {.maxLength = 500});
  auto t = ctx.app.store->write([&](soci::session& sql) {
    ledger::requireTransaction(sql, ctx.portfolioId, id);  // another business's id is a 404 before the body's 422
    f.check();
    // `date` may be dereferenced only after f.check() has passed, since a missing date leaves the
    // optional empty. The description stays optional and is handed on as it was read, possibly
    // without a value.
    return ledger::reverseTransaction(sql, ctx.portfolioId, ctx.userId, id, *date, description);
  });
  ctx.ok({{"transaction", toJson(t)}}, "Transaction reversed", 201);
}

void postOpeningBalances(RequestContext& ctx) {
  FieldReader f(ctx);
  auto date = f.date("transaction_date", true);
  if (date && date->empty()) f.fail("transaction_date", "The transaction date field is required.");
  auto lines = readLines(ctx, f);
  // Unlike in readInput, leaving the entries out is an error here, and this keeps *lines below
  // from being read without a value. An empty list is not refused at this point and goes on to
  // postOpeningBalances.
  if (!lines) f.fail("entries", "The entries field is required.");
  f.check();
  auto t = ctx.app.store->write([&](soci::session& sql) {
    // The lines are moved out, so this lambda counts on being run once; a second run would find
    // the vector already given away.
    return year_end::postOpeningBalances(sql, ctx.portfolioId, ctx.userId, *date, std::move(*lines));
  });
  ctx.ok({{"transaction", toJson(t)}}, "Opening balances posted", 201);
}

void transactionAudit(RequestContext& ctx) {
  auto id = ctx.idParam("transaction");
  json data = ctx.app.store->read([&](soci::session& sql) { return ledger::auditTrail(sql, ctx.portfolioId, id); });
  ctx.ok(data, "Audit trail retrieved");
}

void listJournalEntries(RequestContext& ctx) {
  auto page = paging::read(ctx, 20, 100);
  json data =
      ctx.app.store->read([&](soci::session& sql) { return ledger::listJournalEntries(sql, ctx.portfolioId, page); });
  ctx.ok(data, "Journal entries retrieved");
}

}  // namespace

void registerLedgerTransactionRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/bookkeeping/transactions";
  routes.portfolio("GET", base, "Bookkeeping.view", listTransactions);
  // Needs no accounts, so the tenancy sweep can make one in any portfolio.
  routes.portfolio("POST", base, "Bookkeeping.create", createTransaction,
                   {{"transaction_date", "2026-03-01"},
                    {"description", "Bank line to allocate"},
                    {"reference_number", "STMT-1"},
                    {"status", "unallocated"},
                    {"entries", json::array()}});
  // The name in braces has to match the one convertTransaction passes to idParam. It differs from
  // {transaction} because the two ids belong to different records.
  routes.portfolio("PATCH", base + "/by-id/{journalEntry}", "Bookkeeping.update", convertTransaction);
  routes.portfolio("GET", base + "/{transaction}", "Bookkeeping.view", getTransaction);
  // PATCH and PUT share one handler that requires no field besides what bodyVersion asks for, so a
  // PUT need not send the full transaction.
  routes.portfolio("PATCH", base + "/{transaction}", "Bookkeeping.update", updateTransaction);
  routes.portfolio("PUT", base + "/{transaction}", "Bookkeeping.update", updateTransaction);
  routes.portfolio("DELETE", base + "/{transaction}", "Bookkeeping.delete", deleteTransaction);
  // Reversing needs the create permission, not the update one, and replies with 201 and the
  // transaction returned by the ledger. Posting opening balances below works the same way.
  routes.portfolio("POST", base + "/{transaction}/reverse", "Bookkeeping.create", reverseTransaction);
  routes.portfolio("GET", base + "/{transaction}/audit", "Bookkeeping.view", transactionAudit);
  routes.portfolio("POST", "/portfolios/{portfolio}/bookkeeping/opening-balances", "Bookkeeping.create",
                   postOpeningBalances);
  routes.portfolio("GET", "/portfolios/{portfolio}/bookkeeping/journal-entries", "Bookkeeping.view",
                   listJournalEntries);
}

}  // namespace vessra
