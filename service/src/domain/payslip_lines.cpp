/*
 * Keeps the lines of a payslip as numbered rows, reads them back in the same order and turns a
 * single line into JSON. Writing and reading meet in the position column: store numbers the lines
 * as they are given and the reader sorts on that number, so the caller's order survives. The
 * upgrade builds the same line values from the older JSON text and the figure columns of each
 * payslip, then hands them to store. It adds rows without looking for existing ones, so it has to
 * run once, before those payslips have rows.
 */
#include "domain/payslip_lines.hpp"

#include <cmath>

#include "domain/money.hpp"
#include "domain/pay_kinds.hpp"
#include "domain/repository.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::payslip_lines {
namespace {

// The optional fields are the columns that may be NULL, so a line without hours or a rate reads
// back as absent and not as zero.
struct Row {
  std::string type, kind, label, sourceCode, detail;
  std::optional<std::int64_t> hours, rate, entryId;
  std::int64_t amount = 0;
};

const RecordColumns<Row>& rowColumns() {
  static const RecordColumns<Row> c = {{"type", &Row::type},          {"kind", &Row::kind},
                                       {"label", &Row::label},        {"source_code", &Row::sourceCode},
                                       {"detail", &Row::detail},      {"hours_hundredths", &Row::hours},
                                       {"rate_cents", &Row::rate},    {"entry_id", &Row::entryId},
                                       {"amount_cents", &Row::amount}};
  return c;
}

// Reads a decimal held as a JSON number or as text and scales it by 100, which serves hours as
// well as money: "8.5" hours gives 850. A missing key, text that does not start with a number or
// another JSON type gives 0, so one bad figure does not stop the upgrade.
std::int64_t centsOf(const nlohmann::json& j, const char* key) {
  if (!j.contains(key)) return 0;
  const auto& v = j[key];
  // Rounding matters here: 1.15 times 100 falls just below 115 in binary, and truncating would
  // lose a cent.
  if (v.is_number()) return std::llround(v.get<double>() * 100);
  if (v.is_string()) {
    try {
      return std::llround(std::stod(v.get<std::string>()) * 100);
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

}  // namespace

void store(soci::session& sql, std::int64_t portfolioId, std::int64_t payslipId,
           const std::vector<payslips::Line>& lines) {
  // Numbering starts at 1 on every call, so all the lines of a payslip belong in one call; a
  // second call would repeat positions and leave their order undefined.
  std::int64_t position = 0;
  for (const auto& l : lines)
    insertRecord(sql, "payslip_lines",
                 Columns()
                     .set("portfolio_id", portfolioId)
                     .set("payslip_id", payslipId)
                     .set("position", ++position)
                     .set("type", l.type)
                     .set("kind", l.kind)
                     .set("label", l.label.substr(0, 255))
                     .set("hours_hundredths", nullable(l.hours))
                     .set("rate_cents", nullable(l.rateCents))
                     .set("amount_cents", l.amountCents)
                     .set("source_code", l.sourceCode)
                     .set("detail", l.detail.substr(0, 255))
                     .set("entry_id", nullable(l.entryId)));
}

// The braces fill a Line by position, so the order of values here must follow the order of its
// fields.
std::vector<payslips::Line> of(soci::session& sql, std::int64_t portfolioId, std::int64_t payslipId) {
  std::vector<payslips::Line> out;
  for (auto& r :
       rowColumns().all(sql, " FROM payslip_lines WHERE payslip_id = :s AND portfolio_id = :p ORDER BY position",
                        {payslipId, portfolioId}))
    out.push_back({r.type, r.kind, r.label, r.hours, r.rate, r.amount, r.sourceCode, r.detail, r.entryId});
  return out;
}

nlohmann::json toJson(const payslips::Line& l) {
  // Hours and rates are both hundredths, so one formatter does for both; an absent value becomes
  // null, which keeps it apart from a real zero.
  auto opt = [](const std::optional<std::int64_t>& v) {
    return v ? nlohmann::json(money::centsText(*v)) : nlohmann::json(nullptr);
  };
  return {{"type", l.type},
          {"kind", l.kind},
          {"label", l.label},
          {"hours", opt(l.hours)},
          {"rate", opt(l.rateCents)},
          {"amount", money::centsText(l.amountCents)},
          {"source_code", l.sourceCode},
          {"detail", l.detail},
          {"entry_id", l.entryId ? nlohmann::json(*l.entryId) : nlohmann::json(nullptr)}};
}

namespace {

struct Stored {
  std::int64_t id = 0, portfolioId = 0, basic = 0, paye = 0, uif = 0, credit = 0;
  std::string lines;
};

}  // namespace

void upgradeStored(soci::session& sql) {
  // Types: a kind from the name, once; from now on the user chooses it.
  struct Type {
    std::int64_t id = 0;
    std::string kind, name;
  };
  static const RecordColumns<Type> typeColumns = {{"id", &Type::id}, {"kind", &Type::kind}, {"name", &Type::name}};
  for (const auto& t : typeColumns.all(sql, " FROM pay_item_types ORDER BY id", {}))
    execute(sql, "UPDATE pay_item_types SET tax_kind = :k WHERE id = :id",
            {pay_kinds::guessKind(t.kind, t.name), t.id});

  static const RecordColumns<Stored> columns = {{"id", &Stored::id},
                                                {"portfolio_id", &Stored::portfolioId},
                                                {"basic_cents", &Stored::basic},
                                                {"paye_cents", &Stored::paye},
                                                {"uif_cents", &Stored::uif},
                                                {"medical_credit_cents", &Stored::credit},
                                                {"lines", &Stored::lines}};
  for (const auto& p : columns.all(sql, " FROM payslips ORDER BY id", {})) {
    // Parsing without exceptions turns unreadable text into a value that is not an object. It is
    // replaced by an empty object, so the payslip still gets its basic, PAYE and UIF lines from
    // the figure columns.
    auto j = nlohmann::json::parse(p.lines, nullptr, false);
    if (!j.is_object()) j = nlohmann::json::object();
    std::vector<payslips::Line> lines;
    auto add = [&](payslips::Line l) { lines.push_back(std::move(l)); };
    add({"earning", "basic", "Basic salary", std::nullopt, std::nullopt, p.basic, "3601", "", std::nullopt});
    // The label must be "Overtime " and then the date, because the payslip JSON cuts off those
    // nine characters to get the date back.
    for (const auto& o : j.value("overtime", nlohmann::json::array()))
      add({"earning", "overtime", "Overtime " + o.value("date", ""), centsOf(o, "hours"), centsOf(o, "rate"),
           centsOf(o, "amount"), "3607", "",
           o.contains("id") && o["id"].is_number_integer() ? std::optional(o["id"].get<std::int64_t>())
                                                           : std::nullopt});
    // The entry date goes into detail, where the payslip JSON looks for it.
    for (const auto& k : j.value("commissions", nlohmann::json::array()))
      add({"earning", "commission", k.value("description", "Commission"), std::nullopt, std::nullopt,
           centsOf(k, "amount"), "3606", k.value("entry_date", ""), std::nullopt});
    for (const auto& a : j.value("allowances", nlohmann::json::array())) {
      std::string kind = pay_kinds::guessKind("allowance", a.value("name", ""));
      add({"earning", kind, a.value("name", ""), std::nullopt, std::nullopt, centsOf(a, "amount"),
           pay_kinds::sourceCode(pay_kinds::earningKinds(), kind), "", std::nullopt});
    }
    for (const auto& d : j.value("deductions", nlohmann::json::array())) {
      std::string name = d.value("name", "");
      // These two are added below from the payslip's own columns; keeping them here as well would
      // count them twice.
      if (name == "PAYE" || name == "UIF") continue;
      std::string kind = pay_kinds::guessKind("deduction", name);
      add({"deduction", kind, name, std::nullopt, std::nullopt, centsOf(d, "amount"),
           pay_kinds::sourceCode(pay_kinds::deductionKinds(), kind), "", std::nullopt});
    }
    add({"deduction", "paye", "PAYE", std::nullopt, std::nullopt, p.paye, "4102", "", std::nullopt});
    add({"deduction", "uif", "UIF", std::nullopt, std::nullopt, p.uif, "4141", "", std::nullopt});
    // Unlike PAYE and UIF, which get a line even at zero, a credit is written only when there is
    // one.
    if (p.credit > 0)
      add({"credit", "medical_credit", "Medical scheme fees tax credit", std::nullopt, std::nullopt, p.credit, "4116",
           "", std::nullopt});
    for (const auto& k : j.value("employer_contributions", nlohmann::json::array())) {
      std::string name = k.value("name", "");
      // The two statutory names are matched exactly before guessing, since their kinds also decide
      // the fixed source codes below.
      std::string kind = name == "UIF (employer)" ? "uif_employer"
                         : name == "SDL"          ? "sdl"
                                                  : pay_kinds::guessKind("contribution", name);
      add({"employer", kind, name, std::nullopt, std::nullopt, centsOf(k, "amount"),
           kind == "sdl"            ? "4142"
           : kind == "uif_employer" ? "4141"
                                    : pay_kinds::sourceCode(pay_kinds::contributionKinds(), kind),
           "", std::nullopt});
    }
    store(sql, p.portfolioId, p.id, lines);
  }
}

}  // namespace vessra::payslip_lines
