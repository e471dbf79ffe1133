/*
 * Stores each portfolio's VAT codes with their dated rates and answers which rate applies on a
 * day. Reads go through `load`, which attaches the rates to their codes in date order; `rateOn`
 * depends on that order to pick one. `seed` fills in missing codes, `addRate` appends a rate after
 * its checks, and `resolve` combines lookup, direction check and rate choice for a caller entering
 * a line. Rates are held in hundredths of a percent, so 1500 is 15 %.
 */
#include "domain/vat_codes.hpp"

#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "store/bound_query.hpp"
#include "store/record.hpp"

namespace vessra::vat_codes {
namespace {

// A compile-time row for `seed`; `standard` selects which rate rows are inserted along with the
// code.
struct Seed {
  const char* code;
  const char* name;
  const char* direction;
  const char* box;
  bool capital;
  bool standard;  // at the standard rate; otherwise at 0 %
};

// The South African codes. The standard rate: 14 % from 7 April 1993, 15 % from 1 April 2018.
const Seed kSeeds[] = {
    {"SR", "Standard-rated supplies", "output", "1", false, true},
    {"SRC", "Standard-rated capital goods supplied", "output", "1A", true, true},
    {"ZR", "Zero-rated supplies", "output", "2", false, false},
    {"ZRE", "Zero-rated exports", "output", "2A", false, false},
    {"EX", "Exempt supplies", "output", "3", false, false},
    {"OOS", "Out of scope", "output", "", false, false},
    {"IN", "Standard-rated purchases", "input", "15", false, true},
    {"INC", "Capital goods purchases", "input", "14", true, true},
    {"IMC", "Imported capital goods", "input", "14A", true, true},
    {"IMO", "Other imported goods", "input", "15A", false, true},
    {"NV", "No VAT", "input", "", false, false},
};
const std::pair<const char*, std::int64_t> kStandardRates[] = {{"1993-04-07", 1400}, {"2018-04-01", 1500}};
// Start date of the single 0 % rate given to each code that is not at the standard rate.
const char* kZeroFrom = "1991-09-30";

// One row of `vat_codes` as read from the database. It has no rates; `load` joins them in when it
// builds the public `Code`.
struct CodeRow {
  std::int64_t id = 0;
  std::string code, name, direction, box;
  bool capital = false;
};

// Pairs each column with the member it fills. The list is static, so it is built on first use and
// shared by later reads.
const RecordColumns<CodeRow>& columns() {
  static const RecordColumns<CodeRow> c = {{"id", &CodeRow::id},     {"code", &CodeRow::code},
                                           {"name", &CodeRow::name}, {"direction", &CodeRow::direction},
                                           {"box", &CodeRow::box},   {"is_capital", &CodeRow::capital}};
  return c;
}

// Carries the code's id, which the public `Rate` lacks, so that `load` can tell which code a rate
// belongs to.
struct RateRow {
  std::int64_t id = 0, codeId = 0;
  std::string effectiveFrom;
  std::int64_t rateBp = 0;
};

const RecordColumns<RateRow>& rateColumns() {
  static const RecordColumns<RateRow> c = {{"id", &RateRow::id},
                                           {"vat_code_id", &RateRow::codeId},
                                           {"effective_from", &RateRow::effectiveFrom},
                                           {"rate_bp", &RateRow::rateBp}};
  return c;
}

// Inserts without checking date, range or duplicates; `addRate` does that first, and `seed` passes
// constants.
void insertRate(soci::session& sql, std::int64_t portfolioId, std::int64_t codeId, const std::string& from,
                std::int64_t rateBp) {
  insertRecord(sql, "vat_code_rates",
               Columns()
                   .set("portfolio_id", portfolioId)
                   .set("vat_code_id", codeId)
                   .set("effective_from", from)
                   .set("rate_bp", rateBp));
}

// `where` is pasted into the SQL, so it must be fixed text with placeholders, never user input.
// The values for those placeholders go in `extra`, in order, after the portfolio id.
std::vector<Code> load(soci::session& sql, std::int64_t portfolioId, const std::string& where, const SqlValues& extra) {
  SqlValues values = {portfolioId};
  values.insert(values.end(), extra.begin(), extra.end());
  std::vector<Code> out;
  for (const auto& r : columns().all(sql, " FROM vat_codes WHERE portfolio_id = :p" + where + " ORDER BY id", values))
    out.push_back({r.id, r.code, r.name, r.direction, r.box, r.capital, {}});
  // With no code found there is nothing to attach rates to, so the second query is skipped.
  if (out.empty()) return out;
  // Reads the rates of the whole portfolio even when one code was asked for; those of other codes
  // match no id and are dropped. The ordering here is what makes each `rates` list oldest first.
  for (const auto& r : rateColumns().all(
           sql, " FROM vat_code_rates WHERE portfolio_id = :p ORDER BY effective_from, id", {portfolioId}))
    for (auto& c : out)
      if (c.id == r.codeId) c.rates.push_back({r.id, r.effectiveFrom, r.rateBp});
  return out;
}

}  // namespace

// A code that exists is skipped together with its rates, so a business's own changes to it are
// kept.
void seed(soci::session& sql, std::int64_t portfolioId) {
  for (const auto& s : kSeeds) {
    if (selectNumber(sql, "SELECT COUNT(*) FROM vat_codes WHERE portfolio_id = :p AND code = :c",
                     {portfolioId, std::string(s.code)}) > 0)
      continue;
    std::int64_t id = insertRecord(sql, "vat_codes",
                                   Columns()
                                       .set("portfolio_id", portfolioId)
                                       .set("code", std::string(s.code))
                                       .set("name", std::string(s.name))
                                       .set("direction", std::string(s.direction))
                                       .set("box", std::string(s.box))
                                       .set("is_capital", s.capital));
    // SR gets two rows, 1400 from 1993-04-07 and 1500 from 2018-04-01; ZR gets one, 0 from
    // 1991-09-30.
    if (s.standard)
      for (const auto& [from, bp] : kStandardRates) insertRate(sql, portfolioId, id, from, bp);
    else insertRate(sql, portfolioId, id, kZeroFrom, 0);
  }
}

void seedAll(soci::session& sql) {
  std::vector<std::int64_t> ids;
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Number;
  // The ids are collected first, so that the query has finished before `seed` runs its own
  // statements on the same session.
  selectInto(sql, "SELECT id FROM portfolios ORDER BY id", {}, into, [&] { ids.push_back(into[0].number); });
  for (auto id : ids) seed(sql, id);
}

std::vector<Code> list(soci::session& sql, std::int64_t portfolioId) { return load(sql, portfolioId, "", {}); }

// Later matches overwrite earlier ones, so the list must be oldest first. For SR, 2018-03-31 gives
// 1400 and 2018-04-01 gives 1500, the start date itself included. Dates are compared as ISO text.
std::int64_t rateOn(const Code& code, const std::string& date) {
  std::int64_t rate = 0;
  for (const auto& r : code.rates)
    if (r.effectiveFrom <= date) rate = r.rateBp;
  return rate;
}

// `rate` is the one in force on `onDate`, while `rates` lists the full history, including rates
// that start later.
json toJson(const Code& c, const std::string& onDate) {
  json rates = json::array();
  for (const auto& r : c.rates)
    rates.push_back({{"id", r.id}, {"effective_from", r.effectiveFrom}, {"rate", money::scaledNumber(r.rateBp, 2)}});
  return {{"id", c.id},
          {"code", c.code},
          {"name", c.name},
          {"direction", c.direction},
          {"box", c.box},
          {"is_capital", c.capital},
          {"rate", money::scaledNumber(rateOn(c, onDate), 2)},
          {"rates", rates}};
}

// `date` picks the rate, so a backdated document gets the rate of its own day. `field` names the
// input that an error is reported on.
Resolved resolve(soci::session& sql, std::int64_t portfolioId, const std::string& code, const std::string& date,
                 const std::string& direction, const std::string& field) {
  auto found = load(sql, portfolioId, " AND code = :c", {code});
  if (found.empty()) throw invalidField(field, "There is no VAT code " + code + ".");
  // The message names the side the code does belong to: when "output" was asked for, the code
  // found is an input code, hence "purchases".
  if (found[0].direction != direction)
    throw invalidField(field, "VAT code " + code + " is for " + (direction == "output" ? "purchases" : "sales") + ".");
  return {found[0].code, found[0].box, rateOn(found[0], date)};
}

// All checks come before the insert, so a refusal writes nothing. A rate dated in the past is
// accepted, and changes what `rateOn` returns from that date until the next rate starts.
Code addRate(soci::session& sql, std::int64_t portfolioId, std::int64_t codeId, const std::string& effectiveFrom,
             std::int64_t rateBp) {
  auto found = load(sql, portfolioId, " AND id = :id", {codeId});
  if (found.empty()) throw notFound("VAT code not found");
  if (!calendar::parse(effectiveFrom)) throw invalidField("effective_from", "Enter the date the rate takes effect.");
  if (rateBp < 0 || rateBp > 10000) throw invalidField("rate", "The rate must be between 0 and 100.");
  // Two rates from one date would leave the choice in `rateOn` to the order of their ids.
  for (const auto& r : found[0].rates)
    if (r.effectiveFrom == effectiveFrom)
      throw ApiError(409, "VAT code " + found[0].code + " already has a rate from " + effectiveFrom + ".");
  insertRate(sql, portfolioId, codeId, effectiveFrom, rateBp);
  // Read again so that the new rate has its id and its place in date order; the code was found
  // above, so there is a first element.
  return load(sql, portfolioId, " AND id = :id", {codeId})[0];
}

}  // namespace vessra::vat_codes
