/*
 * Keeps one row per employee with address, payment method, bank account and employment status, and
 * reads it back as a single Details value. Saving is a partial update: fields that are not given
 * keep their stored values, and the checks run on the combination of both. The version guards
 * against overwriting someone else's change, with 0 standing for an employee who has no row yet. A
 * save ends by reading the row again, so its result is what was stored.
 */
#include "domain/employee_pay_details.hpp"

#include <algorithm>
#include <cctype>

#include "core/api_error.hpp"
#include "domain/employees.hpp"
#include "domain/repository.hpp"
#include "store/record.hpp"

namespace vessra::employee_pay_details {
using nlohmann::json;
namespace {

// Mirrors the table row, including the id that the update in save needs and that Details is not
// given.
struct Row {
  std::int64_t id = 0, employeeId = 0, version = 0;
  std::string unit, streetNumber, street, suburb, city, postalCode;
  std::string paymentMethod, accountHolder, bankName, branchCode, accountNumber, accountType, employmentStatus;
};

const RecordColumns<Row>& columns() {
  static const RecordColumns<Row> c = {{"id", &Row::id},
                                       {"employee_id", &Row::employeeId},
                                       {"version", &Row::version},
                                       {"address_unit", &Row::unit},
                                       {"address_street_number", &Row::streetNumber},
                                       {"address_street", &Row::street},
                                       {"address_suburb", &Row::suburb},
                                       {"address_city", &Row::city},
                                       {"address_postal_code", &Row::postalCode},
                                       {"payment_method", &Row::paymentMethod},
                                       {"account_holder", &Row::accountHolder},
                                       {"bank_name", &Row::bankName},
                                       {"branch_code", &Row::branchCode},
                                       {"account_number", &Row::accountNumber},
                                       {"account_type", &Row::accountType},
                                       {"employment_status", &Row::employmentStatus}};
  return c;
}

// Looks up by portfolio as well as employee, so an employee id from another portfolio finds
// nothing.
std::optional<Row> stored(soci::session& sql, std::int64_t portfolioId, std::int64_t employeeId) {
  return columns().one(sql, " FROM employee_payroll_details WHERE portfolio_id = :p AND employee_id = :e",
                       {portfolioId, employeeId});
}

// False for empty text, which all_of alone would accept. The character is taken as unsigned
// because std::isdigit is undefined for negative values.
bool allDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

// The codes are text because the leading zero belongs to them: "01" as a number would become 1.
const std::vector<std::pair<std::string, std::string>>& employmentStatuses() {
  static const std::vector<std::pair<std::string, std::string>> list = {
      {"01", "Active"},         {"09", "Maternity or adoption leave"},
      {"10", "Illness leave"},  {"17", "Reduced working time"},
      {"19", "Parental leave"},
  };
  return list;
}

// An employee without a row is not an error: the defaults of Details come back with only the
// employee id filled in.
Details get(soci::session& sql, std::int64_t portfolioId, std::int64_t employeeId) {
  Details d;
  d.employeeId = employeeId;
  if (auto r = stored(sql, portfolioId, employeeId)) {
    d.address = {r->unit, r->streetNumber, r->street, r->suburb, r->city, r->postalCode};
    d.paymentMethod = r->paymentMethod;
    d.accountHolder = r->accountHolder;
    d.bankName = r->bankName;
    d.branchCode = r->branchCode;
    d.accountNumber = r->accountNumber;
    d.accountType = r->accountType;
    d.employmentStatus = r->employmentStatus;
    d.version = r->version;
  }
  return d;
}

Details save(soci::session& sql, std::int64_t portfolioId, std::int64_t employeeId, std::optional<std::int64_t> version,
             const DetailsFields& f) {
  // Runs before anything is read or written, since get would return defaults for an unknown
  // employee without complaint.
  employees::require(sql, portfolioId, employeeId);
  Details before = get(sql, portfolioId, employeeId);
  // The method that will apply after the save decides on the checks. Switching to "eft" with a
  // request that holds only the method therefore checks the bank details already stored, and for
  // any other method they are not checked.
  const std::string method = f.paymentMethod.value_or(before.paymentMethod);
  if (method == "eft") {
    // Problems are gathered per field and thrown together, so that a form can mark them all at
    // once.
    json errors = json::object();
    auto need = [&](const std::optional<std::string>& given, const std::string& had, const char* field,
                    const char* message) {
      // A given value wins even when it is empty, so clearing the bank name of an employee paid by
      // EFT is refused, while leaving the field out keeps the stored name.
      if (given.value_or(had).empty()) errors[field] = json::array({message});
    };
    need(f.accountHolder, before.accountHolder, "account_holder", "Enter the account holder's name.");
    need(f.bankName, before.bankName, "bank_name", "Enter the bank.");
    need(f.accountType, before.accountType, "account_type", "Choose the account type.");
    const std::string branch = f.branchCode.value_or(before.branchCode);
    // The length is tested apart from the digits because allDigits accepts any length above 0.
    if (branch.size() != 6 || !allDigits(branch)) errors["branch_code"] = json::array({"A branch code is 6 digits."});
    const std::string account = f.accountNumber.value_or(before.accountNumber);
    // Both limits are included: 5 digits are refused, 6 and 16 accepted, 17 refused. Spaces and
    // dashes fail the digit test.
    if (account.size() < 6 || account.size() > 16 || !allDigits(account))
      errors["account_number"] = json::array({"An account number is 6 to 16 digits."});
    if (!errors.empty()) throw ApiError(422, "An employee paid by EFT needs the bank account's details.", errors);
  }
  // Gathers the columns once for both paths below; the insert and the update differ only in the
  // keys and the version check.
  Columns c;
  c.setIf("address_unit", f.unit).setIf("address_street_number", f.streetNumber).setIf("address_street", f.street);
  c.setIf("address_suburb", f.suburb).setIf("address_city", f.city).setIf("address_postal_code", f.postalCode);
  c.setIf("payment_method", f.paymentMethod).setIf("account_holder", f.accountHolder).setIf("bank_name", f.bankName);
  c.setIf("branch_code", f.branchCode).setIf("account_number", f.accountNumber).setIf("account_type", f.accountType);
  c.setIf("employment_status", f.employmentStatus);
  if (before.version == 0) {
    // On a first save the version may be missing or 0. A higher one means that the caller saw a
    // row which is not there now, so the save is refused as stale.
    if (version && *version != 0) throw staleVersion("employee's payroll details");
    // The keys are set only for a new row; an update finds its row by id and leaves them alone.
    c.set("portfolio_id", portfolioId).set("employee_id", employeeId);
    insertRecord(sql, "employee_payroll_details", std::move(c));
  } else {
    checkVersion(before.version, version, "employee's payroll details");
    // Read again just for the row's id. A non-zero version in before is taken to mean that the row
    // exists, so the result is used without a test.
    auto row = stored(sql, portfolioId, employeeId);
    applyVersionedPatch(sql, RowRef{"employee_payroll_details", row->id, portfolioId, "Employee not found"}, c,
                        *version, "employee's payroll details");
  }
  return get(sql, portfolioId, employeeId);
}

// The version is sent along because the client has to hand it back on its next save; 0 tells it
// that nothing is stored yet.
nlohmann::json toJson(const Details& d) {
  return {{"employee_id", d.employeeId},
          {"address",
           {{"unit", d.address.unit},
            {"street_number", d.address.streetNumber},
            {"street", d.address.street},
            {"suburb", d.address.suburb},
            {"city", d.address.city},
            {"postal_code", d.address.postalCode}}},
          {"payment_method", d.paymentMethod},
          {"account_holder", d.accountHolder},
          {"bank_name", d.bankName},
          {"branch_code", d.branchCode},
          {"account_number", d.accountNumber},
          {"account_type", d.accountType},
          {"employment_status", d.employmentStatus},
          {"version", d.version}};
}

}  // namespace vessra::employee_pay_details
