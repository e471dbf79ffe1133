#include "domain/vat_returns.hpp"

#include <map>
#include <vector>

#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "domain/money.hpp"
#include "domain/posting_settings.hpp"
#include "domain/repository.hpp"
#include "domain/vat_codes.hpp"
#include "domain/vat_periods.hpp"
#include "domain/vat_settings.hpp"
#include "store/bound_query.hpp"
#include "store/record.hpp"

namespace vessra::vat_returns {
namespace {

// Every box of the return, in the order it prints.
const char* const kBoxes[] = {"1",  "1A", "2",  "2A", "3",   "4",  "4A",  "5",  "6",  "7",  "8",  "9", "10",
                              "11", "12", "13", "14", "14A", "15", "15A", "16", "17", "18", "19", "20"};

struct Entry {
  std::int64_t id = 0;
  std::string sourceType;
  std::int64_t sourceId = 0;
  std::string sourceNumber, partyName, documentDate, vatCode, box;
  std::int64_t netCents = 0, vatCents = 0;
};

const RecordColumns<Entry>& columns() {
  static const RecordColumns<Entry> c = {{"id", &Entry::id},
                                         {"source_type", &Entry::sourceType},
                                         {"source_id", &Entry::sourceId},
                                         {"source_number", &Entry::sourceNumber},
                                         {"party_name", &Entry::partyName},
                                         {"document_date", &Entry::documentDate},
                                         {"vat_code", &Entry::vatCode},
                                         {"box", &Entry::box},
                                         {"net_cents", &Entry::netCents},
                                         {"vat_cents", &Entry::vatCents}};
  return c;
}

std::vector<Entry> entriesOf(soci::session& sql, std::int64_t portfolioId, const std::string& periodEnd) {
  return columns().all(sql, " FROM vat_entries WHERE portfolio_id = :p AND period_end = :e ORDER BY document_date, id",
                       {portfolioId, periodEnd});
}

vat_periods::Period periodEnding(soci::session& sql, std::int64_t portfolioId, const std::string& periodEnd) {
  auto settings = vat_settings::read(sql, portfolioId);
  if (!calendar::parse(periodEnd) || !vat_periods::isPeriodEnd(settings.category, periodEnd))
    throw notFound("There is no VAT period ending " + periodEnd + ".");
  return vat_periods::periodOf(settings.category, periodEnd);
}

// Output boxes 1 and 1A are VAT-inclusive; 2, 2A and 3 carry no VAT; the input boxes hold VAT.
std::map<std::string, std::int64_t> boxesOf(const std::vector<Entry>& entries) {
  std::map<std::string, std::int64_t> b;
  for (const char* k : kBoxes) b[k] = 0;
  for (const auto& e : entries) {
    if (e.box == "1" || e.box == "1A") {
      b[e.box] += e.netCents + e.vatCents;
      b[e.box == "1" ? "4" : "4A"] += e.vatCents;
    } else if (e.box == "2" || e.box == "2A" || e.box == "3") {
      b[e.box] += e.netCents;
    } else if (e.box == "14" || e.box == "14A" || e.box == "15" || e.box == "15A" || e.box == "16" || e.box == "17" ||
               e.box == "18") {
      b[e.box] += e.vatCents;
    }
  }
  b["13"] = b["4"] + b["4A"] + b["9"] + b["11"] + b["12"];
  b["19"] = b["14"] + b["14A"] + b["15"] + b["15A"] + b["16"] + b["17"] + b["18"];
  b["20"] = b["13"] - b["19"];
  return b;
}

json boxesJson(const std::map<std::string, std::int64_t>& b) {
  json out = json::object();
  for (const char* k : kBoxes) out[k] = money::centsText(b.at(k));
  return out;
}

// The VAT accounts' movement over the period (output credits less input debits) beside box 20.
json controlOf(soci::session& sql, std::int64_t portfolioId, const vat_periods::Period& p, std::int64_t box20) {
  auto accounts = posting_settings::read(sql, portfolioId).accounts;
  std::int64_t output = accounts.count("vat_output") ? accounts["vat_output"] : 0;
  std::int64_t input = accounts.count("vat_input") ? accounts["vat_input"] : 0;
  std::int64_t balance = selectNumber(
      sql,
      "SELECT CAST(COALESCE(SUM(l.credit_cents - l.debit_cents), 0) AS BIGINT) FROM ledger_lines l JOIN "
      "ledger_transactions t ON t.id = l.transaction_id WHERE t.portfolio_id = :p AND t.status = 'allocated' AND "
      "t.transaction_date >= :s AND t.transaction_date <= :e AND l.account_id IN (:o, :i)",
      {portfolioId, p.start, p.end, output, input});
  json out = {{"balance", money::centsText(balance)},
              {"box_20", money::centsText(box20)},
              {"difference", money::centsText(balance - box20)},
              {"explanation", json::array()}};
  if (balance != box20) {
    out["explanation"].push_back(
        "Postings to the VAT accounts without a VAT code (journals typed by hand) are in the ledger but on no box.");
    out["explanation"].push_back(
        "Documents dated before the cut-over date are on the return but were never posted to the ledger.");
    out["explanation"].push_back(
        "Purchases dated in a filed period are reported in this open period but posted on their own date.");
  }
  return out;
}

std::optional<json> filedRow(soci::session& sql, std::int64_t portfolioId, const std::string& periodEnd) {
  std::optional<json> out;
  std::vector<SqlSlot> into(3);
  into[0].kind = into[1].kind = into[2].kind = SqlSlot::Kind::Text;
  selectInto(sql, "SELECT filed_on, reference, figures FROM vat_returns WHERE portfolio_id = :p AND period_end = :e",
             {portfolioId, periodEnd}, into, [&] {
               out = json{{"filed_on", into[0].text},
                          {"reference", into[1].text},
                          {"boxes", json::parse(into[2].text, nullptr, false)}};
             });
  return out;
}

json entryJson(const Entry& e) {
  return {{"id", e.id},
          {"source_type", e.sourceType},
          {"source_id", e.sourceId},
          {"source_number", e.sourceNumber},
          {"party_name", e.partyName},
          {"document_date", e.documentDate},
          {"vat_code", e.vatCode},
          {"box", e.box},
          {"net", money::centsText(e.netCents)},
          {"vat", money::centsText(e.vatCents)},
          {"gross", money::centsText(e.netCents + e.vatCents)}};
}

// One row per document and code: a document's reversal and re-entry net out.
std::vector<Entry> perDocument(const std::vector<Entry>& entries) {
  std::vector<Entry> out;
  std::map<std::tuple<std::string, std::int64_t, std::string>, std::size_t> at;
  for (const auto& e : entries) {
    auto key = std::make_tuple(e.sourceType, e.sourceId, e.vatCode);
    auto it = at.find(key);
    if (it == at.end()) {
      at[key] = out.size();
      out.push_back(e);
    } else {
      out[it->second].netCents += e.netCents;
      out[it->second].vatCents += e.vatCents;
    }
  }
  std::vector<Entry> kept;
  for (const auto& e : out)
    if (e.netCents != 0 || e.vatCents != 0) kept.push_back(e);
  return kept;
}

std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

json returnFor(soci::session& sql, std::int64_t portfolioId, const std::string& periodEnd) {
  auto period = periodEnding(sql, portfolioId, periodEnd);
  auto boxes = boxesOf(entriesOf(sql, portfolioId, periodEnd));
  auto filed = filedRow(sql, portfolioId, periodEnd);
  json out = {{"period", {{"start", period.start}, {"end", period.end}}},
              {"status", filed ? "filed" : "open"},
              {"boxes", filed ? (*filed)["boxes"] : boxesJson(boxes)},
              {"current", boxesJson(boxes)},
              {"control", controlOf(sql, portfolioId, period, boxes["20"])},
              {"filed",
               filed ? json{{"filed_on", (*filed)["filed_on"]}, {"reference", (*filed)["reference"]}} : json(nullptr)}};
  return out;
}

json list(soci::session& sql, std::int64_t portfolioId) {
  auto settings = vat_settings::read(sql, portfolioId);
  json out = json::array();
  if (!settings.vatVendor()) return {{"returns", out}};
  const std::string today = calendar::today();
  auto p = vat_periods::periodOf(settings.category,
                                 settings.firstPeriodEnd.empty() ? settings.registrationDate : settings.firstPeriodEnd);
  std::vector<json> rows;
  for (int i = 0; i < 600 && p.start <= today; ++i, p = vat_periods::next(settings.category, p)) {
    auto filed = filedRow(sql, portfolioId, p.end);
    std::string box20 = filed ? (*filed)["boxes"].value("20", "0.00")
                              : money::centsText(boxesOf(entriesOf(sql, portfolioId, p.end))["20"]);
    rows.push_back({{"period_start", p.start},
                    {"period_end", p.end},
                    {"status", filed ? "filed" : "open"},
                    {"filed_on", filed ? (*filed)["filed_on"] : json(nullptr)},
                    {"box_20", box20}});
  }
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) out.push_back(*it);
  return {{"returns", out}};
}

json boxEntries(soci::session& sql, std::int64_t portfolioId, const std::string& periodEnd, const std::string& box) {
  periodEnding(sql, portfolioId, periodEnd);
  // The VAT boxes open to the documents of the box their VAT comes from.
  std::string source = box == "4" ? "1" : box == "4A" ? "1A" : box;
  json entries = json::array();
  for (const auto& e : perDocument(entriesOf(sql, portfolioId, periodEnd)))
    if (e.box == source) entries.push_back(entryJson(e));
  return {{"box", box}, {"entries", entries}};
}

json auditReport(soci::session& sql, std::int64_t portfolioId, const std::string& periodEnd) {
  auto period = periodEnding(sql, portfolioId, periodEnd);
  auto codes = vat_codes::list(sql, portfolioId);
  auto entries = perDocument(entriesOf(sql, portfolioId, periodEnd));
  json groups = json::array();
  for (const auto& c : codes) {
    json rows = json::array();
    std::int64_t net = 0, vat = 0;
    for (const auto& e : entries)
      if (e.vatCode == c.code) {
        rows.push_back(entryJson(e));
        net += e.netCents;
        vat += e.vatCents;
      }
    if (rows.empty()) continue;
    groups.push_back({{"vat_code", c.code},
                      {"name", c.name},
                      {"box", c.box},
                      {"entries", rows},
                      {"net", money::centsText(net)},
                      {"vat", money::centsText(vat)},
                      {"gross", money::centsText(net + vat)}});
  }
  return {{"period", {{"start", period.start}, {"end", period.end}}}, {"groups", groups}};
}

std::string auditCsv(soci::session& sql, std::int64_t portfolioId, const std::string& periodEnd) {
  json report = auditReport(sql, portfolioId, periodEnd);
  std::string out = "VAT code,Box,Date,Party,Number,Net,VAT,Gross\n";
  for (const auto& g : report["groups"]) {
    for (const auto& e : g["entries"])
      out += csvField(g["vat_code"].get<std::string>()) + "," + csvField(g["box"].get<std::string>()) + "," +
             e["document_date"].get<std::string>() + "," + csvField(e["party_name"].get<std::string>()) + "," +
             csvField(e["source_number"].get<std::string>()) + "," + e["net"].get<std::string>() + "," +
             e["vat"].get<std::string>() + "," + e["gross"].get<std::string>() + "\n";
    out += csvField(g["vat_code"].get<std::string>()) + ",,,Total " + csvField(g["name"].get<std::string>()) + ",," +
           g["net"].get<std::string>() + "," + g["vat"].get<std::string>() + "," + g["gross"].get<std::string>() + "\n";
  }
  return out;
}

json file(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& periodEnd,
          const std::string& filedOn, const std::string& reference) {
  auto period = periodEnding(sql, portfolioId, periodEnd);
  if (!vat_settings::read(sql, portfolioId).vatVendor())
    throw ApiError(409, "Only a registered VAT vendor files VAT returns.");
  if (!calendar::parse(filedOn)) throw invalidField("filed_on", "Enter the date the return was submitted.");
  if (filedOn <= period.end) throw invalidField("filed_on", "A return is filed after its period has ended.");
  if (vat_periods::isFiled(sql, portfolioId, periodEnd))
    throw ApiError(409, "The return for " + period.start + " to " + period.end + " was filed already.");
  json boxes = boxesJson(boxesOf(entriesOf(sql, portfolioId, periodEnd)));
  insertRecord(sql, "vat_returns",
               Columns()
                   .set("portfolio_id", portfolioId)
                   .set("period_start", period.start)
                   .set("period_end", period.end)
                   .set("filed_on", filedOn)
                   .set("reference", reference)
                   .set("figures", boxes.dump())
                   .set("filed_by", userId));
  return returnFor(sql, portfolioId, periodEnd);
}

}  // namespace vessra::vat_returns
