// Employees: list, create, get, update, delete; and the key rules of per-employee paths.
#include "app.hpp"
#include "domain/employee_terminations.hpp"
#include "domain/money.hpp"
#include "domain/pay_bounds.hpp"
#include "http/decimal_field.hpp"
#include "routes/employee_paths.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {

employees::Employee employeeAt(soci::session& sql, const RequestContext& ctx) {
  // The raw path text is used rather than idParam, because the key may be an employee number with
  // letters in it. The lookup of "employee" throws if the route has no such placeholder.
  return employees::requireByKey(sql, ctx.portfolioId, ctx.params.at("employee"));
}

void requireEmployee(RequestContext& ctx) {
  // The employee found is discarded; the call is made for the exception employeeAt raises when
  // there is no match.
  ctx.app.store->read([&](soci::session& sql) { employeeAt(sql, ctx); });
}

PortfolioResolver byEmployeeKey() {
  // The lambda captures nothing, so it can be stored with the route and called later. It returns a
  // list because one key may fit employees in several portfolios.
  return [](soci::session& sql, std::int64_t userId, const std::map<std::string, std::string>& params) {
    return employees::portfoliosOfKey(sql, userId, params.at("employee"));
  };
}

PortfolioResolver byEmployeeRecord() {
  return [](soci::session& sql, std::int64_t userId, const std::map<std::string, std::string>& params) {
    const std::string& id = params.at("employee");
    // At most 18 digits and nothing else, so std::stoll can neither fail nor overflow: the largest
    // such id, 999999999999999999, is below the 64-bit limit of about 9.2 times 10^18. Other text
    // gives an empty list, meaning no portfolio, rather than an error.
    if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos)
      return std::vector<std::int64_t>{};
    return employees::portfoliosOfRecord(sql, userId, std::stoll(id));
  };
}

std::optional<std::int64_t> readHundredths(RequestContext& ctx, FieldReader& f, const std::string& key,
                                           std::int64_t min, std::int64_t max, const std::string& rangeMessage) {
  // `min` and `max` are in hundredths too, like the result: a salary of 18500 is read as 1850000
  // and compared in that form.
  return money::readDecimal(ctx.body(), f, key, {.scale = 2, .min = min, .max = max, .rangeMessage = rangeMessage});
}

namespace {

constexpr std::int64_t kMaxCents = pay_bounds::kMaxAmountCents;  // R 100 000 000.00

// Employee numbers travel in paths: letters, digits, dot, hyphen and underscore, starting
// with a letter or digit.
bool validNumber(const std::string& s) {
  // The empty test comes first so that s[0] exists. Requiring a letter or digit in front keeps "."
  // and ".." from being employee numbers, which would change the meaning of a path. "EMP-001"
  // passes.
  if (s.empty() || s.size() > 32 || !std::isalnum(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.'; });
}

employees::EmployeeFields readFields(RequestContext& ctx, FieldReader& f) {
  employees::EmployeeFields e;
  // The field has two accepted names; when both are sent, employee_id is used and employee_number
  // is ignored. The start date and the salary below follow the same pattern.
  e.employeeNumber = f.text(f.has("employee_id") ? "employee_id" : "employee_number", {.maxLength = 32});
  if (e.employeeNumber && !e.employeeNumber->empty() && !validNumber(*e.employeeNumber))
    f.fail("employee_id", "The employee ID may hold only letters, digits, dots, hyphens and underscores.");
  e.firstName = f.text("first_name", {.maxLength = 100});
  e.lastName = f.text("last_name", {.maxLength = 100});
  e.email = f.email("email", false);
  e.phone = f.text("phone", {.maxLength = 32});
  e.address = f.text("address", {.maxLength = 255});
  e.position = f.text("position", {.maxLength = 150});
  e.department = f.text("department", {.maxLength = 100});
  e.employmentType = f.oneOf("employment_type", {"permanent", "contract", "temporary", "intern", "freelance"});
  e.startDate = f.date(f.has("start_date") ? "start_date" : "hire_date");
  e.endDate = f.date("end_date");
  // An explicit null becomes an empty date, while a missing key stays unset. The domain can thus
  // tell a request to clear the date from one that does not mention it. The date of birth is
  // treated the same way.
  if (f.isNull("end_date")) e.endDate = "";
  e.salaryType = f.oneOf("salary_type", {"monthly", "hourly"});
  const std::string salaryKey = f.has("salary") ? "salary" : "base_salary";
  e.salaryCents = readHundredths(ctx, f, salaryKey, 0, kMaxCents, "The salary must be between 0 and R 100 000 000.00.");
  if (f.has("hourly_rate")) {
    auto rate =
        readHundredths(ctx, f, "hourly_rate", 0, kMaxCents, "The hourly rate must be between 0 and R 100 000 000.00.");
    e.hourlyRateCents = rate;
  }
  e.payFrequency = f.oneOf("pay_frequency", {"monthly", "fortnightly", "weekly"});
  if (auto days = f.text("working_days", {.maxLength = 7})) {
    // Weekday digits, 0 Sunday … 6 Saturday, each once, at least one.
    std::string sorted;
    // Walking the digits in order both sorts and filters: "53124" becomes "12345". A repeated or
    // foreign character makes the result shorter than the input, as "1123" gives "123" and "12a"
    // gives "12", and the size comparison below refuses both.
    for (char d = '0'; d <= '6'; ++d)
      if (days->find(d) != std::string::npos) sorted += d;
    if (sorted.empty() || sorted.size() != days->size()) f.fail("working_days", "Choose the working days of the week.");
    else e.workingDays = sorted;
  }
  // The bounds are hundredths of an hour, so 1 is 0.01 hours and 2400 is 24. A day of 7.5 hours is
  // stored as 750.
  if (f.has("normal_hours"))
    e.normalHoursHundredths = readHundredths(ctx, f, "normal_hours", 1, 2400,
                                             "Enter the normal hours of a working day: more than 0 and at most 24.");
  e.status = f.oneOf("status", {"active", "on_leave", "inactive", "terminated"});
  e.taxNumber = f.text("tax_number", {.maxLength = 32});
  e.payeNumber = f.text("paye_number", {.maxLength = 32});
  e.idNumber = f.text("id_number", {.maxLength = 32});
  e.notes = f.text("notes", {.maxLength = 5000, .multiline = true});
  e.emergencyContactName = f.text("emergency_contact_name", {.maxLength = 150});
  e.emergencyContactPhone = f.text("emergency_contact_phone", {.maxLength = 32});
  e.idType = f.oneOf("id_type", {"sa_id", "passport"});
  e.passportNumber = f.text("passport_number", {.maxLength = 32});
  e.dateOfBirth = f.date("date_of_birth");
  if (f.isNull("date_of_birth")) e.dateOfBirth = "";
  e.workDaysPerWeek = f.integer("work_days_per_week");
  if (e.workingDays) e.workDaysPerWeek.reset();  // the pattern says how many days, and wins
  // Keeps three states: unset when the key is missing, otherwise 1 or 0. The return type is
  // spelled out because the nullopt and integer returns would not agree on one.
  auto flag = [&](const char* key) -> std::optional<std::int64_t> {
    auto b = f.boolean(key);
    if (!b) return std::nullopt;
    return *b ? 1 : 0;
  };
  e.etiSpecialZone = flag("eti_special_zone");
  e.connectedPerson = flag("connected_person");
  e.domesticWorker = flag("domestic_worker");
  return e;
}

void listEmployees(RequestContext& ctx) {
  const std::string which = ctx.query("filter");
  // An unknown word is first mapped to All, then refused below before the filter is used. The
  // comparison is case-sensitive, so "Archived" is refused.
  auto filter = which == "archived"  ? employees::ListFilter::Archived
                : which == "current" ? employees::ListFilter::Current
                                     : employees::ListFilter::All;
  if (!which.empty() && which != "archived" && which != "current" && which != "all")
    throw invalidField("filter", "The filter is one of all, current and archived.");
  ctx.ok(ctx.app.store->read([&](soci::session& sql) { return employees::list(sql, ctx.portfolioId, filter); }),
         "Employees retrieved");
}

json terminationOf(soci::session& sql, std::int64_t portfolioId, std::int64_t employeeId) {
  auto t = employees::findTermination(sql, portfolioId, employeeId);
  // An employee without a termination gets an explicit null, so the key is present in the reply
  // either way.
  return t ? employees::toJson(*t) : json(nullptr);
}

void createEmployee(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readFields(ctx, f);
  // Stops here if readFields recorded a problem; otherwise a refused salary or number would reach
  // the write as if it had not been sent.
  f.check();
  auto e = ctx.app.store->write([&](soci::session& sql) { return employees::create(sql, ctx.portfolioId, fields); });
  ctx.ok({{"employee", toJson(e)}}, "Employee created successfully", 201);
}

// By employee number or record id, as the details view is linked.
void getEmployee(RequestContext& ctx) {
  auto reply = ctx.app.store->read([&](soci::session& sql) {
    auto e = employeeAt(sql, ctx);
    // The termination is looked up by e.id, not by the path text, because the path may have
    // carried the employee number instead of the record id.
    return json{{"employee", toJson(e)}, {"termination", terminationOf(sql, ctx.portfolioId, e.id)}};
  });
  ctx.ok(reply, "Employee retrieved");
}

void terminateEmployee(RequestContext& ctx) {
  auto id = ctx.idParam("employee");
  // Checked before the body is read, so an employee outside this portfolio is not found rather
  // than answered with field errors. The lookup goes by record id, unlike requireEmployee, which
  // accepts an employee number as well.
  ctx.app.store->read([&](soci::session& sql) { employees::require(sql, ctx.portfolioId, id); });
  FieldReader f(ctx);
  employees::TerminationInput input;
  input.lastDayWorked = f.date("last_day_worked", true).value_or("");
  input.reason = f.text("reason", {.maxLength = 2000, .multiline = true}).value_or("");
  input.uifStatusCode = f.text("uif_status_code", {.maxLength = 2}).value_or("");
  input.notes = f.text("notes", {.maxLength = 5000, .multiline = true}).value_or("");
  f.check();
  auto reply = ctx.app.store->write([&](soci::session& sql) {
    auto t = employees::terminate(sql, ctx.portfolioId, ctx.userId, id, input);
    // The employee is read again after terminate, in the same write, so the reply shows the record
    // as the termination left it.
    return json{{"employee", toJson(employees::require(sql, ctx.portfolioId, id))}, {"termination", toJson(t)}};
  });
  ctx.ok(reply, "Employee terminated and archived");
}

void updateEmployee(RequestContext& ctx) {
  // Updates take the record id only. Since the body can carry a new employee number, the path does
  // not depend on a value this request may change.
  auto id = ctx.idParam("employee");
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  auto fields = readFields(ctx, f);
  f.check();
  auto e = ctx.app.store->write(
      [&](soci::session& sql) { return employees::update(sql, ctx.portfolioId, id, version, fields); });
  ctx.ok({{"employee", toJson(e)}}, "Employee updated successfully");
}

void deleteEmployee(RequestContext& ctx) {
  auto id = ctx.idParam("employee");
  ctx.app.store->write([&](soci::session& sql) { employees::remove(sql, ctx.portfolioId, id); });
  // There is no record left to return, so the reply carries null as its data.
  ctx.ok(nullptr, "Employee removed successfully");
}

}  // namespace

void registerEmployeeRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/employees";
  routes.portfolio("GET", base, "Employee.read", listEmployees);
  routes.portfolio("POST", base, "Employee.create", createEmployee,
                   {{"first_name", "Lerato"},
                    {"last_name", "Khumalo"},
                    {"email", "lerato@example.co.za"},
                    {"phone", "+27 82 000 1111"},
                    {"position", "Bookkeeper"},
                    {"department", "Finance"},
                    {"start_date", "2024-02-01"},
                    {"salary", 18500},
                    {"status", "active"}});
  // The same {employee} placeholder is read in two ways: this route accepts an employee number or
  // a record id, while the update, delete and terminate routes below take the record id.
  routes.portfolio("GET", base + "/{employee}", "Employee.read", getEmployee);
  routes.portfolio("PATCH", base + "/{employee}", "Employee.update", updateEmployee);
  routes.portfolio("PUT", base + "/{employee}", "Employee.update", updateEmployee);
  routes.portfolio("DELETE", base + "/{employee}", "Employee.delete", deleteEmployee);
  // No example body: the sweeps that post every example would terminate their sample employee.
  routes.portfolio("POST", base + "/{employee}/terminate", "Employee.update", terminateEmployee);
}

}  // namespace vessra
