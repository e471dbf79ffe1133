/*
 * Reads and writes a portfolio's tax rates through SQL and turns them into reply JSON. Reads map
 * rows to TaxRate through one shared column table. The writes check codes first, then change the
 * row, then settle which rate is the default. That last step comes after the insert, patch or
 * delete because it works on the rows as they then stand. Create and update finish by reading the
 * row back, so the caller gets the stored values.
 */
#include "domain/tax_rates.hpp"

#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::tax_rates {
namespace {

// Pairs each column with the member it fills. Queries in this namespace pass only the text from
// FROM on, so a new member has to be listed here to be read.
const RecordColumns<TaxRate>& columns() {
  static const RecordColumns<TaxRate> c = {{"id", &TaxRate::id},
                                           {"portfolio_id", &TaxRate::portfolioId},
                                           {"name", &TaxRate::name},
                                           {"code", &TaxRate::code},
                                           {"percentage_bp", &TaxRate::basisPoints},
                                           {"is_default", &TaxRate::isDefault},
                                           {"is_active", &TaxRate::isActive},
                                           {"created_at", &TaxRate::createdAt},
                                           {"updated_at", &TaxRate::updatedAt}};
  return c;
}

// Update and remove both address a rate by id and portfolio together, with the same message that
// require gives.
RowRef row(std::int64_t portfolioId, std::int64_t rateId) {
  return {"tax_rates", rateId, portfolioId, "Tax rate not found"};
}

// True when another rate of the portfolio (not `exceptId`) has `code`, ignoring letter case.
bool codeTaken(soci::session& sql, std::int64_t portfolioId, const std::string& code, std::int64_t exceptId = 0) {
  // An empty code means the rate has none, so several rates of one portfolio may leave it empty.
  if (code.empty()) return false;
  // With "EU20" stored, "eu20" counts as taken. Update passes the rate's own id, so a rate can
  // keep its code or change only its case; create leaves the default 0.
  return selectNumber(
             sql, "SELECT COUNT(*) FROM tax_rates WHERE portfolio_id = :p AND LOWER(code) = LOWER(:c) AND id <> :id",
             {portfolioId, code, exceptId}) > 0;
}

// The same sentence serves as the reply's message and as the error of the `code` field.
ApiError duplicateCode(const std::string& code) {
  std::string message = "A tax rate with the code \"" + code + "\" already exists in this portfolio.";
  return ApiError(409, message, {{"code", json::array({message})}});
}

// Makes `rateId` the only default of its portfolio (clears the others first: the unique
// index allows one default per portfolio at every moment).
void makeDefault(soci::session& sql, std::int64_t portfolioId, std::int64_t rateId) {
  // One time for both statements, so the rate that loses the default and the one that gains it
  // show the same change.
  std::string now = nowIso();
  // Touches only rates that are the default now; the others keep their updated_at.
  execute(
      sql,
      "UPDATE tax_rates SET is_default = 0, updated_at = :t WHERE portfolio_id = :p AND is_default = 1 AND id <> :id",
      {now, portfolioId, rateId});
  execute(sql, "UPDATE tax_rates SET is_default = 1, updated_at = :t WHERE portfolio_id = :p AND id = :id",
          {now, portfolioId, rateId});
}

// When rates remain but none is the default, the oldest becomes it.
void ensureDefault(soci::session& sql, std::int64_t portfolioId) {
  if (selectNumber(sql, "SELECT COUNT(*) FROM tax_rates WHERE portfolio_id = :p AND is_default = 1", {portfolioId}) > 0)
    return;
  std::int64_t oldest = selectNumber(sql, "SELECT MIN(id) FROM tax_rates WHERE portfolio_id = :p", {portfolioId});
  // In SQL, MIN over no rows is NULL, not an id. Only a positive id goes on, so a portfolio
  // without rates stays without a default.
  if (oldest > 0) makeDefault(sql, portfolioId, oldest);
}

}  // namespace

json toJson(const TaxRate& r) {
  return {{"id", r.id},
          {"portfolio_id", r.portfolioId},
          {"name", r.name},
          {"code", r.code},
          {"percentage", money::scaledNumber(r.basisPoints, kPercentScale)},
          // Exact text as well, for readers that must not go through a float.
          {"percentage_text", money::formatScaled(r.basisPoints, kPercentScale)},
          {"is_default", wire::flag(r.isDefault, wire::Flag::ZeroOne)},
          {"is_active", wire::flag(r.isActive, wire::Flag::ZeroOne)},
          {"created_at", r.createdAt},
          {"updated_at", r.updatedAt}};
}

// The portfolio is part of the condition, so a rate of another portfolio gives the same 404 as one
// that does not exist.
TaxRate require(soci::session& sql, std::int64_t portfolioId, std::int64_t rateId) {
  return requireRow(columns().one(sql, " FROM tax_rates WHERE id = :id AND portfolio_id = :p", {rateId, portfolioId}),
                    "Tax rate not found");
}

std::vector<TaxRate> list(soci::session& sql, std::int64_t portfolioId) {
  return columns().all(sql, " FROM tax_rates WHERE portfolio_id = :p ORDER BY id", {portfolioId});
}

TaxRate create(soci::session& sql, std::int64_t portfolioId, const TaxRateFields& fields) {
  std::string code = fields.code.value_or("");
  if (codeTaken(sql, portfolioId, code)) throw duplicateCode(code);
  Columns values;
  values.set("portfolio_id", portfolioId).set("name", fields.name.value_or("")).set("code", code);
  values.set("percentage_bp", fields.basisPoints.value_or(0))
      .set("is_active", sqlValue(fields.isActive.value_or(true)));
  // The insert does not name is_default. Inserting a second default while the old one still stands
  // would break the unique index, so makeDefault sets it afterwards.
  std::int64_t id = insertRecord(sql, "tax_rates", std::move(values));
  // The first rate of a portfolio is its default.
  if (fields.isDefault.value_or(false)) makeDefault(sql, portfolioId, id);
  else ensureDefault(sql, portfolioId);
  return require(sql, portfolioId, id);
}

TaxRate update(soci::session& sql, std::int64_t portfolioId, std::int64_t rateId, const TaxRateFields& fields) {
  // Gives the 404 before anything is written, and the old values that the checks below compare
  // with.
  TaxRate before = require(sql, portfolioId, rateId);
  if (fields.code && codeTaken(sql, portfolioId, *fields.code, rateId)) throw duplicateCode(*fields.code);
  // Sending false for a rate that is not the default passes and changes nothing.
  if (fields.isDefault && !*fields.isDefault && before.isDefault)
    throw invalidField("is_default",
                       "A portfolio always has one default tax rate: make another rate the default instead.");
  Columns changes;
  changes.setIf("name", fields.name).setIf("code", fields.code).setIf("is_active", fields.isActive);
  // A stored 12000 sent back as 12000 is no change and passes; 11000 would be a change and is
  // refused.
  if (fields.basisPoints && *fields.basisPoints != before.basisPoints) {
    if (*fields.basisPoints < 0 || *fields.basisPoints > kMaxBasisPoints)
      throw invalidField("percentage", kRangeMessage);
    changes.set("percentage_bp", *fields.basisPoints);
  }
  applyPatch(sql, row(portfolioId, rateId), changes);
  if (fields.isDefault && *fields.isDefault) makeDefault(sql, portfolioId, rateId);
  return require(sql, portfolioId, rateId);
}

void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t rateId) {
  // The delete comes first so that ensureDefault counts only the rates left. With rates 3, 5 and 8
  // and 3 the default, deleting 3 promotes 5, while deleting 8 changes no default.
  deleteRecord(sql, row(portfolioId, rateId));
  // Invoices copy the percentage, so nothing else refers to the rate; keep one default.
  ensureDefault(sql, portfolioId);
}

}  // namespace vessra::tax_rates
