/*
 * Keeps the employee records of a portfolio: it checks and stores what a request sends, reads
 * records back and serves them as JSON. Create and update share one path: the fields sent are
 * checked, gathered into column values by changedColumns, applyPayBasis and applyIdentity,
 * written, and read again through require. Helpers that take the earlier record, or null for a new
 * one, judge a rule on the values that will result and not only on those sent. Most reads are
 * bound to one portfolio, while portfoliosOfKey and portfoliosOfRecord search the portfolios a
 * user belongs to.
 */
#include "domain/employees.hpp"

#include <algorithm>

#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "core/text.hpp"
#include "domain/identity_numbers.hpp"
#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "domain/tax_references.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"

namespace vessra::employees {
namespace {

// Pairs each selected column with the member it fills. The column employee_id is the number people
// see, held in employeeNumber; id is the key of the row. The payslip count is a subquery run with
// each read, and it refers to the outer table as "employees", so queries using this list must
// select from that table without an alias.
const RecordColumns<Employee>& columns() {
  static const RecordColumns<Employee> c = {{"id", &Employee::id},
                                            {"portfolio_id", &Employee::portfolioId},
                                            {"employee_id", &Employee::employeeNumber},
                                            {"first_name", &Employee::firstName},
                                            {"last_name", &Employee::lastName},
                                            {"email", &Employee::email},
                                            {"phone", &Employee::phone},
                                            {"address", &Employee::address},
                                            {"position", &Employee::position},
                                            {"department", &Employee::department},
                                            {"employment_type", &Employee::employmentType},
                                            {"start_date", &Employee::startDate},
                                            {"end_date", &Employee::endDate},
                                            {"salary_type", &Employee::salaryType},
                                            {"salary_cents", &Employee::salaryCents},
                                            {"hourly_rate_cents", &Employee::hourlyRateCents},
                                            {"status", &Employee::status},
                                            {"tax_number", &Employee::taxNumber},
                                            {"paye_number", &Employee::payeNumber},
                                            {"id_number", &Employee::idNumber},
                                            {"notes", &Employee::notes},
                                            {"emergency_contact_name", &Employee::emergencyContactName},
                                            {"emergency_contact_phone", &Employee::emergencyContactPhone},
                                            {"created_at", &Employee::createdAt},
                                            {"updated_at", &Employee::updatedAt},
                                            {"version", &Employee::version},
                                            {"id_type", &Employee::idType},
                                            {"passport_number", &Employee::passportNumber},
                                            {"date_of_birth", &Employee::dateOfBirth},
                                            {"work_days_per_week", &Employee::workDaysPerWeek},
                                            {"archived_at", &Employee::archivedAt},
                                            {"(SELECT COUNT(*) FROM payslips p WHERE p.portfolio_id = "
                                             "employees.portfolio_id AND p.employee_id = employees.id)",
                                             &Employee::payslipCount},
                                            {"pay_frequency", &Employee::payFrequency},
                                            {"working_days", &Employee::workingDays},
                                            {"normal_hours_hundredths", &Employee::normalHoursHundredths},
                                            {"eti_special_zone", &Employee::etiSpecialZone},
                                            {"connected_person", &Employee::connectedPerson},
                                            {"domestic_worker", &Employee::domesticWorker}};
  return c;
}

// Only fields the request carries become columns, so an absent field keeps its stored value. The
// pay columns are missing here on purpose: they depend on each other and are set by applyPayBasis.
Columns changedColumns(const EmployeeFields& f) {
  Columns c;
  c.setIf("employee_id", f.employeeNumber).setIf("first_name", f.firstName).setIf("last_name", f.lastName);
  c.setIf("email", f.email).setIf("phone", f.phone).setIf("address", f.address).setIf("position", f.position);
  c.setIf("department", f.department).setIf("employment_type", f.employmentType).setIf("start_date", f.startDate);
  c.setIf("end_date", f.endDate).setIf("status", f.status).setIf("tax_number", f.taxNumber);
  c.setIf("paye_number", f.payeNumber).setIf("notes", f.notes);  // the identity: applyIdentity
  c.setIf("emergency_contact_name", f.emergencyContactName).setIf("emergency_contact_phone", f.emergencyContactPhone);
  c.setIf("work_days_per_week", f.workDaysPerWeek);
  c.setIf("eti_special_zone", f.etiSpecialZone).setIf("connected_person", f.connectedPerson);
  c.setIf("domestic_worker", f.domesticWorker);
  return c;
}

// Holds the portfolio beside the id, so that update and remove address a row by both.
RowRef row(std::int64_t portfolioId, std::int64_t employeeId) {
  return {"employees", employeeId, portfolioId, "Employee not found"};
}

// The employee's own row, self, is left out of the count, so an update may send back the number it
// already has or change only its case. Create passes 0, as it has no row yet.
void requireNumberFree(soci::session& sql, std::int64_t portfolioId, const std::string& number, std::int64_t self) {
  // "emp-1" and "EMP-1" would look alike on every list and payslip.
  if (selectNumber(sql,
                   "SELECT COUNT(*) FROM employees WHERE portfolio_id = :p AND LOWER(employee_id) = LOWER(:n) "
                   "AND id <> :id",
                   {portfolioId, number, self}) > 0)
    throw ApiError(409, "Another employee already has this employee ID.",
                   {{"employee_id", json::array({"Another employee already has this employee ID."})}});
}

// "EMP-0001", the first free one from the number of employees on.
std::string nextNumber(soci::session& sql, std::int64_t portfolioId) {
  // The count is only a starting point: with 12 employees the first try is EMP-0013.
  std::int64_t n = selectNumber(sql, "SELECT COUNT(*) FROM employees WHERE portfolio_id = :p", {portfolioId});
  // Deleted rows and numbers typed by hand can put the count behind the numbers in use. If
  // EMP-0001 of three is deleted, the count is 2, EMP-0003 is found taken and EMP-0004 is
  // returned.
  for (;;) {
    std::string candidate = std::to_string(++n);
    // Pads to four digits and lets longer numbers grow: 13 becomes 0013, 10000 stays as it is.
    // Without the size test the unsigned subtraction would wrap round for five digits.
    if (candidate.size() < 4) candidate.insert(0, 4 - candidate.size(), '0');
    candidate = "EMP-" + candidate;
    if (selectNumber(sql, "SELECT COUNT(*) FROM employees WHERE portfolio_id = :p AND employee_id = :n",
                     {portfolioId, candidate}) == 0)
      return candidate;
  }
}

// The pay basis decides which amount counts: a monthly salary, or an hourly rate (and no
// monthly figure). The rate of an hourly employee must be above zero.
void applyPayBasis(Columns& c, const EmployeeFields& f, const Employee* before) {
  // The request wins, then the stored type, then monthly for a new employee. The type is settled
  // first because an edit may send a rate or a salary without naming the type.
  std::string type = f.salaryType.value_or(before ? before->salaryType : "monthly");
  std::optional<std::int64_t> rate = before ? before->hourlyRateCents : std::nullopt;
  // A stored rate is enough for an hourly employee edited in other respects. A move from monthly
  // must bring its own rate, since the monthly branch below clears the stored one.
  if (f.hourlyRateCents) rate = *f.hourlyRateCents;
  if (type == "hourly") {
    if (!rate || *rate <= 0) throw invalidField("hourly_rate", "Enter an hourly rate above zero.");
    // The salary is set to zero so that no figure from an earlier monthly basis is left beside the
    // rate.
    c.set("salary_type", type).set("hourly_rate_cents", *rate).set("salary_cents", std::int64_t{0});
  } else {
    // Whatever is not "hourly" is stored as monthly, and the rate goes to null so it cannot be
    // taken for a valid one later.
    c.set("salary_type", std::string("monthly")).set("hourly_rate_cents", nullptr);
    // A salary that was not sent is left alone, so editing another field does not wipe it.
    if (f.salaryCents) c.set("salary_cents", *f.salaryCents);
  }
  c.setIf("pay_frequency", f.payFrequency).setIf("working_days", f.workingDays);
  // The days a week follow the working pattern, so leave accrual and pay read one fact.
  if (f.workingDays) c.set("work_days_per_week", static_cast<std::int64_t>(f.workingDays->size()));
  c.setIf("normal_hours_hundredths", f.normalHoursHundredths);
}

// Works on the merged values. Sending only the status "terminated" passes if an end date is
// stored, and moving only the start date past a stored end date is refused.
void requireEndDateWhenTerminated(const EmployeeFields& f, const Employee* before) {
  std::string status = f.status.value_or(before ? before->status : "active");
  std::string end = f.endDate.value_or(before ? before->endDate : "");
  // The rule runs one way: an end date may be set while the employee is not terminated.
  if (status == "terminated" && end.empty()) throw invalidField("end_date", "A terminated employee needs an end date.");
  std::string start = f.startDate.value_or(before ? before->startDate : "");
  // Compares the dates as text, which follows the calendar for year-first dates. Starting and
  // ending on the same day passes, and a missing date skips the check.
  if (!end.empty() && !start.empty() && end < start)
    throw invalidField("end_date", "The end date cannot be before the start date.");
}

// Treats a missing field like an empty one. That suits create, which has no stored value to fall
// back on; update has its own check, which lets missing fields through.
void requireText(const std::optional<std::string>& value, const char* field, const char* message) {
  if (!value || value->empty()) throw invalidField(field, message);
}

// The column name is joined into the SQL because a name cannot be bound like a value, so it must
// stay a fixed word from this code and never come from a request. The search covers one portfolio,
// so the same document may appear in another.
void requireDocumentFree(soci::session& sql, std::int64_t portfolioId, const char* column, const std::string& value,
                         std::int64_t self, const char* field, const std::string& message) {
  if (selectNumber(
          sql,
          std::string("SELECT COUNT(*) FROM employees WHERE portfolio_id = :p AND ") + column + " = :v AND id <> :id",
          {portfolioId, value, self}) > 0)
    throw ApiError(409, message, {{field, json::array({message})}});
}

// The identity document, judged only when the request names one of its fields, so an old
// record with a number saved before these checks can still be edited in other respects.
void applyIdentity(soci::session& sql, std::int64_t portfolioId, Columns& c, const EmployeeFields& f,
                   const Employee* before) {
  // On a new employee this leaves the identity columns out of the insert altogether.
  if (!f.idType && !f.idNumber && !f.passportNumber && !f.dateOfBirth) return;
  const std::int64_t self = before ? before->id : 0;
  // Any type other than "passport" takes the identity number path below.
  const std::string type = f.idType.value_or(before ? before->idType : "sa_id");
  const std::string today = calendar::today();
  c.set("id_type", type);
  if (type == "passport") {
    std::string passport = f.passportNumber.value_or(before ? before->passportNumber : "");
    // A stored date of birth is reused only if the record already held a passport. Under an
    // identity number the date was read from that number, so a change to a passport asks for the
    // date shown in it.
    std::string birth = f.dateOfBirth.value_or(before && before->idType == "passport" ? before->dateOfBirth : "");
    if (passport.empty()) throw invalidField("passport_number", "Enter the passport number.");
    if (birth.empty()) throw invalidField("date_of_birth", "Enter the date of birth shown in the passport.");
    // A text comparison of year-first dates; today's date itself is accepted.
    if (birth > today) throw invalidField("date_of_birth", "The date of birth cannot be in the future.");
    requireDocumentFree(sql, portfolioId, "passport_number", passport, self, "passport_number",
                        "Another employee already has this passport number.");
    // Clears the other document's number, so a record holds one kind of document at a time.
    c.set("passport_number", passport).set("date_of_birth", birth).set("id_number", std::string());
    return;
  }
  // On this path a date of birth in the request is not used: the date comes from the number, and
  // the two cannot disagree.
  std::string number = f.idNumber.value_or(before ? before->idNumber : "");
  // Spaces go before the reading and the duplicate check, so "12 34" and "1234" count as the same
  // number.
  number.erase(std::remove(number.begin(), number.end(), ' '), number.end());
  std::string birth;
  // An empty number is accepted and leaves the date of birth empty too. It must skip the duplicate
  // check, or the second employee without a number would clash with the first.
  if (!number.empty()) {
    auto reading = identity_numbers::read(number, today);
    // A reading without a date of birth means the number was refused, and its problem text becomes
    // the message for the field.
    if (!reading.dateOfBirth) throw invalidField("id_number", reading.problem);
    birth = *reading.dateOfBirth;
    requireDocumentFree(sql, portfolioId, "id_number", number, self, "id_number",
                        "Another employee already has this identity number.");
  }
  c.set("id_number", number).set("passport_number", std::string()).set("date_of_birth", birth);
}

// Spaces are how the number is often written; the returns need its ten digits.
void checkTaxNumber(EmployeeFields& f) {
  // Changes its argument, so it has to run before changedColumns copies the number; otherwise the
  // spaces would be stored.
  if (!f.taxNumber) return;
  f.taxNumber->erase(std::remove(f.taxNumber->begin(), f.taxNumber->end(), ' '), f.taxNumber->end());
  // An empty number is let through, which is how a stored one is cleared.
  if (f.taxNumber->empty()) return;
  if (auto problem = tax_references::incomeTaxProblem(*f.taxNumber); !problem.empty())
    throw invalidField("tax_number", problem);
}

void checkWorkWeek(const EmployeeFields& f) {
  // Both ends are allowed, and a value that was not sent passes.
  if (f.workDaysPerWeek && (*f.workDaysPerWeek < 1 || *f.workDaysPerWeek > 7))
    throw invalidField("work_days_per_week", "Enter the days worked a week, from 1 to 7.");
}

}  // namespace

json toJson(const Employee& e) {
  // Here "employee_id" is the visible number and "id" the row key, as in the table. The full name
  // gets its space only when both parts are present, so a single name has no stray blank. Normal
  // hours pass through a money helper because they too are counted in hundredths.
  json j = {{"id", e.id},
            {"portfolio_id", e.portfolioId},
            {"employee_id", e.employeeNumber},
            {"first_name", e.firstName},
            {"last_name", e.lastName},
            {"full_name", e.firstName + (e.firstName.empty() || e.lastName.empty() ? "" : " ") + e.lastName},
            {"email", e.email},
            {"phone", e.phone},
            {"address", e.address},
            {"position", e.position},
            {"department", e.department},
            {"employment_type", e.employmentType},
            {"start_date", e.startDate},
            {"end_date", e.endDate.empty() ? json(nullptr) : json(e.endDate)},
            {"salary_type", e.salaryType},
            // Numbers, as every earlier version served them (stored clients read them so).
            {"salary", money::scaledNumber(e.salaryCents, 2)},
            {"hourly_rate", e.hourlyRateCents ? json(money::scaledNumber(*e.hourlyRateCents, 2)) : json(nullptr)},
            {"status", e.status},
            {"tax_number", e.taxNumber},
            {"paye_number", e.payeNumber},
            {"id_number", e.idNumber},
            {"notes", e.notes},
            {"emergency_contact_name", e.emergencyContactName},
            {"emergency_contact_phone", e.emergencyContactPhone},
            {"created_at", e.createdAt},
            {"updated_at", e.updatedAt},
            {"version", e.version},
            {"pay_frequency", e.payFrequency},
            {"working_days", e.workingDays},
            {"normal_hours", money::centsText(e.normalHoursHundredths)}};
  j["id_type"] = e.idType;
  j["passport_number"] = e.passportNumber;
  // Empty dates go out as null, so a client need not treat an empty text as a date.
  j["date_of_birth"] = e.dateOfBirth.empty() ? json(nullptr) : json(e.dateOfBirth);
  j["work_days_per_week"] = e.workDaysPerWeek;
  // Derived from the timestamp, so the flag and archived_at cannot contradict each other.
  j["archived"] = !e.archivedAt.empty();
  j["archived_at"] = e.archivedAt.empty() ? json(nullptr) : json(e.archivedAt);
  j["payslip_count"] = e.payslipCount;
  // These three are stored as numbers and served as true or false; any value but zero is true.
  j["eti_special_zone"] = e.etiSpecialZone != 0;
  j["connected_person"] = e.connectedPerson != 0;
  j["domestic_worker"] = e.domesticWorker != 0;
  // Comes last, when the fields it refers to are in place: each pair gives the second name first
  // and then the field it stands for.
  return wire::withAliases(
      std::move(j), {{"employee_number", "employee_id"}, {"hire_date", "start_date"}, {"base_salary", "salary"}});
}

// Asking for the portfolio as well as the id makes an employee of another portfolio look the same
// as one that does not exist. Create and update also use it to return the row as stored.
Employee require(soci::session& sql, std::int64_t portfolioId, std::int64_t employeeId) {
  return requireRow(
      columns().one(sql, " FROM employees WHERE id = :id AND portfolio_id = :p", {employeeId, portfolioId}),
      "Employee not found");
}

static std::optional<std::int64_t> wholeNumber(const std::string& key) {
  // Eighteen digits always fit in 64 bits, so the conversion cannot overflow and throw. Signs,
  // spaces and letters are refused, while leading zeros pass: "007" gives 7.
  if (key.empty() || key.size() > 18 || key.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoll(key);
}

Employee requireByKey(soci::session& sql, std::int64_t portfolioId, const std::string& key) {
  // The visible number is tried before the row id. If one employee has the number "12" and another
  // the row id 12, the key "12" finds the first.
  if (auto byNumber =
          columns().one(sql, " FROM employees WHERE portfolio_id = :p AND employee_id = :n", {portfolioId, key}))
    return *byNumber;
  // A key such as "EMP-0001" is no whole number, so it goes straight to not found.
  if (auto id = wholeNumber(key)) return require(sql, portfolioId, *id);
  throw notFound("Employee not found");
}

std::vector<std::int64_t> portfoliosOfKey(soci::session& sql, std::int64_t userId, const std::string& key) {
  // The same rule as requireByKey, in each of the caller's portfolios: its employee with this
  // number, else its record with this id.
  std::vector<std::int64_t> out;
  // One slot for the one selected column. It is overwritten for each row, so the callback must
  // copy the value out.
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Number;
  auto id = wholeNumber(key);
  // Employee numbers are unique only within a portfolio, so the result may hold several
  // portfolios, or none. The key is given twice, for :n and :n2, as the values follow the order of
  // the placeholders. A key that is not a whole number binds 0 as the id.
  selectInto(sql,
             "SELECT m.portfolio_id FROM portfolio_members m WHERE m.user_id = :u AND ("
             "EXISTS (SELECT 1 FROM employees e WHERE e.portfolio_id = m.portfolio_id AND e.employee_id = :n) OR "
             "(NOT EXISTS (SELECT 1 FROM employees e WHERE e.portfolio_id = m.portfolio_id AND e.employee_id = :n2) "
             "AND EXISTS (SELECT 1 FROM employees e WHERE e.portfolio_id = m.portfolio_id AND e.id = :id)))",
             {userId, key, key, id ? SqlValue(*id) : SqlValue(std::int64_t{0})}, into,
             [&] { out.push_back(into[0].number); });
  return out;
}

// Takes the row id only, with no look at employee numbers. An empty result can mean that no such
// employee exists or that the user is not a member of its portfolio.
std::vector<std::int64_t> portfoliosOfRecord(soci::session& sql, std::int64_t userId, std::int64_t employeeId) {
  std::vector<std::int64_t> out;
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT e.portfolio_id FROM employees e JOIN portfolio_members m ON m.portfolio_id = e.portfolio_id "
             "WHERE e.id = :id AND m.user_id = :u",
             {employeeId, userId}, into, [&] { out.push_back(into[0].number); });
  return out;
}

Employee create(soci::session& sql, std::int64_t portfolioId, const EmployeeFields& fields) {
  requireText(fields.firstName, "first_name", "First and Last name are required");
  requireText(fields.lastName, "last_name", "First and Last name are required");
  requireText(fields.email, "email", "Email is required");
  requireText(fields.phone, "phone", "Phone is required");
  requireText(fields.position, "position", "Position is required");
  requireText(fields.department, "department", "Department is required");
  requireText(fields.startDate, "start_date", "Start date is required");
  // Null stands for no earlier record, here and in the two apply calls below, so their defaults
  // come into play: active, monthly and "sa_id".
  requireEndDateWhenTerminated(fields, nullptr);
  EmployeeFields f = fields;
  // An empty number counts as not given. A number is assigned before the columns are gathered,
  // since changedColumns reads it from f.
  if (!f.employeeNumber || f.employeeNumber->empty()) f.employeeNumber = nextNumber(sql, portfolioId);
  requireNumberFree(sql, portfolioId, *f.employeeNumber, 0);
  checkWorkWeek(f);
  checkTaxNumber(f);
  Columns values = changedColumns(f);
  applyPayBasis(values, f, nullptr);
  applyIdentity(sql, portfolioId, values, f, nullptr);
  // The portfolio comes from the argument, as EmployeeFields values never set this column here.
  values.set("portfolio_id", portfolioId);
  // Reading the new row back brings in what the insert did not name, such as its id and the
  // payslip count.
  return require(sql, portfolioId, insertRecord(sql, "employees", std::move(values)));
}

Employee update(soci::session& sql, std::int64_t portfolioId, std::int64_t employeeId,
                std::optional<std::int64_t> version, const EmployeeFields& fields) {
  // Kept for the whole update: its version is compared first, and its values fill in for fields
  // that were not sent.
  Employee before = require(sql, portfolioId, employeeId);
  // Runs before the field checks, so a caller with an old copy hears of the conflict first and not
  // of errors judged against data it has not seen.
  checkVersion(before.version, version, "employee");
  // A field that is absent keeps its value; one sent empty is refused, because create requires it.
  // The first test asks whether it was sent, the second whether it is empty.
  for (auto [value, field] : {std::pair{&fields.firstName, "first_name"},
                              {&fields.lastName, "last_name"},
                              {&fields.email, "email"},
                              {&fields.phone, "phone"},
                              {&fields.position, "position"},
                              {&fields.department, "department"},
                              {&fields.startDate, "start_date"}})
    if (*value && (*value)->empty()) throw invalidField(field, "The " + label(field) + " field is required.");
  if (fields.employeeNumber) {
    if (fields.employeeNumber->empty()) throw invalidField("employee_id", "The employee ID cannot be empty.");
    // Passes the employee's own id, so sending the unchanged number back is no conflict.
    requireNumberFree(sql, portfolioId, *fields.employeeNumber, employeeId);
  }
  requireEndDateWhenTerminated(fields, &before);
  checkWorkWeek(fields);
  // A copy, because checkTaxNumber strips spaces in place and the caller's fields are const. From
  // here on the copy must be used.
  EmployeeFields checked = fields;
  checkTaxNumber(checked);
  Columns changes = changedColumns(checked);
  applyPayBasis(changes, checked, &before);
  applyIdentity(sql, portfolioId, changes, checked, &before);
  // The version is handed to the write as well, because another save may land between the read
  // above and this step.
  applyVersionedPatch(sql, row(portfolioId, employeeId), changes, *version, "employee");
  // Read again so that the caller gets the new version, which its next update has to name.
  return require(sql, portfolioId, employeeId);
}

void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t employeeId) {
  Employee e = require(sql, portfolioId, employeeId);
  // The count comes with the row from the subquery in columns, so no second query is needed. One
  // payslip is enough to block the deletion.
  if (e.payslipCount > 0)
    throw ApiError(409, e.firstName + " " + e.lastName +
                            " has payslips, which are kept with the payroll records for five years: terminate "
                            "the employee instead, and the record is archived with its payslips.");
  deleteRecord(sql, row(portfolioId, employeeId));
}

std::optional<std::string> dateOfBirth(const Employee& e) {
  // Turns the stored empty text into no value, so callers need not know that convention.
  if (e.dateOfBirth.empty()) return std::nullopt;
  return e.dateOfBirth;
}

std::vector<Employee> currentStaff(soci::session& sql, std::int64_t portfolioId) {
  // Goes by status and not by archived_at, so it can differ from the current list below: an
  // employee edited to "terminated" without being archived is missing here but still listed there.
  return columns().all(sql, " FROM employees WHERE portfolio_id = :p AND status <> 'terminated' ORDER BY id",
                       {portfolioId});
}

json list(soci::session& sql, std::int64_t portfolioId, ListFilter filter) {
  // The filter picks one of three fixed pieces of SQL; a value other than Current or Archived adds
  // no condition and returns both kinds.
  const char* which = filter == ListFilter::Current    ? " AND archived_at IS NULL"
                      : filter == ListFilter::Archived ? " AND archived_at IS NOT NULL"
                                                       : "";
  // The id comes last in the sort so that employees with the same name keep a steady order between
  // calls.
  return wire::listReply("employees", columns().all(sql,
                                                    std::string(" FROM employees WHERE portfolio_id = :p") + which +
                                                        " ORDER BY last_name, first_name, id",
                                                    {portfolioId}));
}

}  // namespace vessra::employees
