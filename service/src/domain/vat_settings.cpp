#include "domain/vat_settings.hpp"

#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "domain/repository.hpp"
#include "domain/vat_periods.hpp"
#include "store/bound_query.hpp"
#include "store/record.hpp"

namespace vessra::vat_settings {
namespace {

struct Row {
  std::int64_t id = 0;
  bool registered = false;
  std::string vatNumber, registrationDate, category, basis, firstPeriodEnd;
  std::int64_t version = 1;
};

const RecordColumns<Row>& columns() {
  static const RecordColumns<Row> c = {{"id", &Row::id},
                                       {"registered", &Row::registered},
                                       {"vat_number", &Row::vatNumber},
                                       {"registration_date", &Row::registrationDate},
                                       {"category", &Row::category},
                                       {"basis", &Row::basis},
                                       {"first_period_end", &Row::firstPeriodEnd},
                                       {"version", &Row::version}};
  return c;
}

}  // namespace

bool validVatNumber(const std::string& number) {
  if (number.size() != 10 || number[0] != '4') return false;
  for (char c : number)
    if (c < '0' || c > '9') return false;
  return true;
}

Settings read(soci::session& sql, std::int64_t portfolioId) {
  auto row = columns().one(sql, " FROM vat_settings WHERE portfolio_id = :p", {portfolioId});
  if (!row) return {};
  return {true,          row->registered, row->vatNumber,      row->registrationDate,
          row->category, row->basis,      row->firstPeriodEnd, row->version};
}

Settings save(soci::session& sql, std::int64_t portfolioId, std::optional<std::int64_t> version, const Input& in) {
  Settings s = read(sql, portfolioId);
  if (s.configured) checkVersion(s.version, version, "VAT setting");
  if (in.registered) s.registered = *in.registered;
  if (in.vatNumber) s.vatNumber = *in.vatNumber;
  if (in.registrationDate) s.registrationDate = *in.registrationDate;
  if (in.category) s.category = *in.category;
  if (in.basis) s.basis = *in.basis;
  if (in.firstPeriodEnd) s.firstPeriodEnd = *in.firstPeriodEnd;

  json errors = json::object();
  if (s.category.size() != 1 || s.category[0] < 'A' || s.category[0] > 'E')
    errors["category"] = json::array({"Choose category A, B, C, D or E."});
  if (s.basis != "invoice" && s.basis != "payments")
    errors["basis"] = json::array({"Choose the invoice basis or the payments basis."});
  if (s.registered) {
    if (!validVatNumber(s.vatNumber))
      errors["vat_number"] = json::array({"A VAT number has 10 digits and starts with 4."});
    if (!calendar::parse(s.registrationDate))
      errors["registration_date"] = json::array({"Enter the date of registration."});
  } else if (!s.vatNumber.empty() && !validVatNumber(s.vatNumber)) {
    errors["vat_number"] = json::array({"A VAT number has 10 digits and starts with 4."});
  }
  if (errors.empty() && s.registered) {
    if (s.firstPeriodEnd.empty()) s.firstPeriodEnd = vat_periods::periodOf(s.category, s.registrationDate).end;
    else if (!calendar::parse(s.firstPeriodEnd) || !vat_periods::isPeriodEnd(s.category, s.firstPeriodEnd))
      errors["first_period_end"] =
          json::array({"The first period must end on the last day of one of category " + s.category + "'s months."});
  }
  if (!errors.empty()) throw ApiError(422, "Check the VAT settings.", errors);

  Columns values;
  values.set("registered", s.registered)
      .set("vat_number", s.vatNumber)
      .set("registration_date", s.registrationDate)
      .set("category", s.category)
      .set("basis", s.basis)
      .set("first_period_end", s.firstPeriodEnd);
  if (!s.configured) {
    values.set("portfolio_id", portfolioId);
    insertRecord(sql, "vat_settings", std::move(values));
  } else {
    auto row = columns().one(sql, " FROM vat_settings WHERE portfolio_id = :p", {portfolioId});
    applyVersionedPatch(sql, {"vat_settings", row->id, portfolioId, "VAT settings not found"}, values, s.version,
                        "VAT setting");
  }
  return read(sql, portfolioId);
}

json toJson(const Settings& s) {
  return {{"configured", s.configured},
          {"registered", s.registered},
          {"vat_number", s.vatNumber},
          {"registration_date", s.registrationDate},
          {"category", s.category},
          {"basis", s.basis},
          {"first_period_end", s.firstPeriodEnd},
          {"version", s.version}};
}

}  // namespace vessra::vat_settings
