// The payroll returns: the employer's registration details, employees' addresses and bank
// accounts, tax certificates and their file, the UIF declaration, the UI-19 and the bank
// payment file of a run.
#include <algorithm>
#include <cctype>

#include "app.hpp"
#include "domain/bank_payments.hpp"
#include "domain/certificate_file.hpp"
#include "domain/employee_pay_details.hpp"
#include "domain/payroll_employer.hpp"
#include "domain/payroll_return_documents.hpp"
#include "domain/tax_certificates.hpp"
#include "domain/tax_references.hpp"
#include "domain/uif_declaration.hpp"
#include "pdf/document_pdf.hpp"
#include "routes/employee_paths.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

// Gathers what a business needs for its payroll returns and turns it into forms and files. One
// half saves employer and employee details, checking each request's fields together before a
// versioned write. The other half loads that data through the store and sends certificates,
// declarations and bank files. JSON replies go through ctx.ok, while downloads go through
// sendFile, which writes the response itself. Certificates have to be generated before their file
// can be made, and the file is refused while problems remain.
bool digitsOnly(const std::string& s) {
  // An empty string passes, because all_of is true for an empty range; callers that need a digit
  // must check for emptiness themselves. Taking each char as unsigned keeps isdigit defined for
  // bytes above 127.
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Returns the text in capitals, so "l123" becomes "L123" before the reference is checked or saved.
// An unset field stays unset.
std::optional<std::string> upperText(FieldReader& f, const char* key, std::size_t max) {
  auto v = f.text(key, {.maxLength = max});
  if (v) std::transform(v->begin(), v->end(), v->begin(), [](unsigned char c) { return std::toupper(c); });
  return v;
}

// Writes the response directly instead of wrapping it in the JSON reply. The name goes between the
// quotes as it is, so callers must pass one without quotes or line breaks. The no-store header
// keeps caches from holding on to payroll data.
void sendFile(RequestContext& ctx, const std::string& name, const std::string& bytes, const std::string& type) {
  ctx.res.status = 200;
  ctx.res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
  ctx.res.set_header("Cache-Control", "no-store");
  ctx.res.set_content(bytes, type);
}

// The employer's details as sent: every field checked at once (422 per field).
payroll_employer::EmployerFields readEmployer(RequestContext& ctx, FieldReader& f,
                                              const payroll_employer::Employer& before) {
  // A field that was not sent stays nullopt, which is different from one sent empty. The checks
  // further down skip both, so an empty value can still be passed on to the save.
  payroll_employer::EmployerFields e;
  e.tradingName = f.text("trading_name", {.maxLength = 120});
  e.payeReference = f.text("paye_reference", {.maxLength = 20});
  e.sdlReference = upperText(f, "sdl_reference", 20);
  e.uifReference = upperText(f, "uif_reference", 20);
  e.sicCode = f.text("sic_code", {.maxLength = 8});
  e.contactName = f.text("contact_name", {.maxLength = 120});
  e.contactPhone = f.text("contact_phone", {.maxLength = 20});
  e.contactEmail = f.email("contact_email", false);
  const json& body = ctx.body();
  if (body.contains("address") && body["address"].is_object()) {
    const json& a = body["address"];
    // Copies one address part if it is present. A value that is not text or is too long is
    // reported under "address." plus its key and left unset. The length is measured before the
    // blanks are trimmed.
    auto part = [&](const char* key, std::size_t max, std::optional<std::string>& into) {
      if (!a.contains(key)) return;
      if (!a[key].is_string() || a[key].get<std::string>().size() > max) {
        f.fail(std::string("address.") + key, "Enter at most " + std::to_string(max) + " characters.");
        return;
      }
      std::string v = a[key].get<std::string>();
      // Trims both ends, so "  Main Road " becomes "Main Road". For a text of only blanks the
      // first erase gets npos and empties it; in the second, npos + 1 wraps to 0, which is valid
      // on an empty string.
      v.erase(0, v.find_first_not_of(" \t"));
      v.erase(v.find_last_not_of(" \t") + 1);
      into = v;
    };
    part("unit", 60, e.unit);
    part("street_number", 10, e.streetNumber);
    part("street", 120, e.street);
    part("suburb", 120, e.suburb);
    part("city", 120, e.city);
    part("postal_code", 10, e.postalCode);
    // An empty code is allowed so the field can be cleared. Being text, a code such as 0181 keeps
    // its leading zero.
    if (e.postalCode && !e.postalCode->empty() && (e.postalCode->size() != 4 || !digitsOnly(*e.postalCode)))
      f.fail("address.postal_code", "A postal code is 4 digits.");
  }
  // The SDL check needs the PAYE reference that will hold after the save: the one being sent or,
  // failing that, the stored one. This is why the employer is loaded before the fields are read.
  const std::string paye = e.payeReference.value_or(before.payeReference);
  // The problem functions return an empty string when the reference is fine, and otherwise the
  // message to show at the field.
  if (e.payeReference && !e.payeReference->empty())
    if (auto p = tax_references::payeProblem(*e.payeReference); !p.empty()) f.fail("paye_reference", p);
  if (e.sdlReference && !e.sdlReference->empty())
    if (auto p = tax_references::sdlProblem(*e.sdlReference, paye); !p.empty()) f.fail("sdl_reference", p);
  if (e.uifReference && !e.uifReference->empty())
    if (auto p = tax_references::uifProblem(*e.uifReference); !p.empty()) f.fail("uif_reference", p);
  if (e.sicCode && !e.sicCode->empty() && (e.sicCode->size() > 5 || !digitsOnly(*e.sicCode)))
    f.fail("sic_code", "A SIC code is up to 5 digits.");
  if (e.contactPhone && !e.contactPhone->empty()) {
    // Collects the number without its separators: "+27 82 000-0000" becomes "27820000000", which
    // is 11 digits and passes. The cleaned form replaces the text as sent, so the plus sign is not
    // kept.
    std::string digits;
    // Any other character resets the text to "x". Later digits are added behind that x, so
    // digitsOnly below is sure to fail, however many digits follow.
    for (char c : *e.contactPhone)
      if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
      else if (c != ' ' && c != '+' && c != '-') digits = "x";
    if (digits.size() < 9 || digits.size() > 15 || !digitsOnly(digits))
      f.fail("contact_phone", "Enter a phone number of 9 to 15 digits.");
    else e.contactPhone = digits;
  }
  return e;
}

void saveEmployer(RequestContext& ctx) {
  // A separate read, used only to check the new fields against the stored PAYE reference. The
  // write below gets the caller's version rather than anything from this copy.
  auto before = ctx.app.store->read([&](soci::session& sql) { return payroll_employer::get(sql, ctx.portfolioId); });
  FieldReader f(ctx);
  auto fields = readEmployer(ctx, f, before);
  f.check();
  auto version = bodyVersion(ctx);
  auto saved = ctx.app.store->write(
      [&](soci::session& sql) { return payroll_employer::save(sql, ctx.portfolioId, version, fields); });
  ctx.ok({{"employer", payroll_employer::toJson(saved)}}, "Payroll settings saved");
}

void saveEmployeeDetails(RequestContext& ctx) {
  // Called before the body is read, so a problem with the employee comes ahead of field errors.
  requireEmployee(ctx);
  FieldReader f(ctx);
  employee_pay_details::DetailsFields d;
  const json& body = ctx.body();
  if (body.contains("address") && body["address"].is_object()) {
    const json& a = body["address"];
    // Works like the employer's address reader but keeps the text as sent, without trimming
    // blanks.
    auto part = [&](const char* key, std::size_t max, std::optional<std::string>& into) {
      if (!a.contains(key)) return;
      if (!a[key].is_string() || a[key].get<std::string>().size() > max)
        f.fail(std::string("address.") + key, "Enter at most " + std::to_string(max) + " characters.");
      else into = a[key].get<std::string>();
    };
    part("unit", 60, d.unit);
    part("street_number", 10, d.streetNumber);
    part("street", 120, d.street);
    part("suburb", 120, d.suburb);
    part("city", 120, d.city);
    part("postal_code", 10, d.postalCode);
    if (d.postalCode && !d.postalCode->empty() && (d.postalCode->size() != 4 || !digitsOnly(*d.postalCode)))
      f.fail("address.postal_code", "A postal code is 4 digits.");
  }
  d.paymentMethod = f.oneOf("payment_method", {"eft", "cash"});
  d.accountHolder = f.text("account_holder", {.maxLength = 120});
  d.bankName = f.text("bank_name", {.maxLength = 60});
  // Branch code and account number are kept as text so leading zeros survive. Only their length is
  // limited here.
  d.branchCode = f.text("branch_code", {.maxLength = 6});
  d.accountNumber = f.text("account_number", {.maxLength = 16});
  d.accountType = f.oneOf("account_type", employee_pay_details::kAccountTypes);
  // The has() guard separates "not sent", which leaves the status alone, from a value that was
  // sent and must match a known code.
  if (f.has("employment_status")) {
    auto status = f.text("employment_status", {.maxLength = 2});
    bool known = false;
    // The accepted codes come from this table, but the message below lists them by hand. A change
    // to the table needs the same change in the message.
    for (const auto& [code, label] : employee_pay_details::employmentStatuses()) known = known || status == code;
    if (!known)
      f.fail("employment_status", "Choose 01 active, 09 maternity, 10 illness, 17 reduced time or 19 parental leave.");
    else d.employmentStatus = status;
  }
  f.check();
  auto version = bodyVersion(ctx);
  auto saved = ctx.app.store->write([&](soci::session& sql) {
    // Looked up again inside the write, so the id being saved to belongs to an employee found in
    // the same session.
    auto e = employeeAt(sql, ctx);
    return employee_pay_details::save(sql, ctx.portfolioId, e.id, version, d);
  });
  ctx.ok({{"details", employee_pay_details::toJson(saved)}}, "Payroll details saved");
}

tax_certificates::Period queryPeriod(RequestContext& ctx) {
  const std::string year = ctx.query("year");
  // Four digits at most, and digits only, so the stoll below can neither throw on bad text nor
  // overflow. The emptiness test is needed because digitsOnly accepts an empty string.
  if (year.empty() || year.size() > 4 || !digitsOnly(year))
    throw invalidField("year", "Enter the year of assessment, such as 2027.");
  return tax_certificates::period(std::stoll(year), ctx.query("period"));
}

// An employee id of 0 marks a problem that belongs to no single employee, such as one with the
// employer's details. It goes out as null so a client does not take 0 for a real id.
json problemsJson(const std::vector<certificate_file::Problem>& problems) {
  json out = json::array();
  for (const auto& p : problems)
    out.push_back({{"employee_id", p.employeeId == 0 ? json(nullptr) : json(p.employeeId)},
                   {"who", p.who},
                   {"field", p.field},
                   {"message", p.message}});
  return out;
}

// Builds the reply for both listing and generating. It takes an open session rather than opening
// one, so generateCertificates can call it inside its own write. The problems are worked out
// afresh each time from the current certificates and employer.
json certificatesReply(soci::session& sql, std::int64_t portfolioId, const tax_certificates::Period& p) {
  auto list = tax_certificates::current(sql, portfolioId, p);
  auto employer = payroll_employer::get(sql, portfolioId);
  json items = json::array();
  for (const auto& c : list) items.push_back(tax_certificates::toJson(c));
  return {{"year", p.year},
          {"period", p.kind},
          {"period_start", p.start()},
          {"period_end", p.end()},
          {"certificates", items},
          {"problems", problemsJson(certificate_file::problems(sql, portfolioId, employer, p, list))}};
}

void generateCertificates(RequestContext& ctx) {
  FieldReader f(ctx);
  // Both fields are marked as required, so f.check() throws when either is missing. The
  // dereferences after it rely on that.
  auto year = f.integer("year", true);
  auto kind = f.oneOf("period", {"interim", "annual"}, true);
  f.check();
  auto p = tax_certificates::period(*year, *kind);
  auto reply = ctx.app.store->write([&](soci::session& sql) {
    tax_certificates::generate(sql, ctx.portfolioId, ctx.userId, p);
    // Built in the same write as the generation, so the reply lists the certificates just made.
    return certificatesReply(sql, ctx.portfolioId, p);
  });
  ctx.ok(reply, "Certificates generated", 201);
}

void certificateFile(RequestContext& ctx) {
  auto p = queryPeriod(ctx);
  payroll_employer::Employer employer;
  std::vector<tax_certificates::Certificate> list;
  std::vector<certificate_file::Problem> problems;
  // One read fills the three variables above, so the problems are worked out from the very
  // employer and list that go into the file. The returned 0 is not used.
  ctx.app.store->read([&](soci::session& sql) {
    employer = payroll_employer::get(sql, ctx.portfolioId);
    list = tax_certificates::current(sql, ctx.portfolioId, p);
    problems = certificate_file::problems(sql, ctx.portfolioId, employer, p, list);
    return 0;
  });
  // One problem is enough to stop the whole file. The error carries the same problem list as the
  // certificates reply, so a client can show both in the same way.
  if (!problems.empty())
    throw ApiError(422, "The certificate file cannot be made until these are put right.",
                   {{"problems", problemsJson(problems)}});
  certificate_file::Options options;
  // Only test=1 marks the file as a test; with any other value it is a live one.
  options.test = ctx.query("test") == "1";
  sendFile(ctx, certificate_file::fileName(employer, p),
           certificate_file::write(certificate_file::records(employer, p, list, options)), "text/plain; charset=utf-8");
}

void certificatePdf(RequestContext& ctx) {
  auto id = ctx.idParam("certificate");
  // Employer and certificate are loaded together, and the PDF is drawn after the read has ended,
  // so the session is not held during the drawing.
  auto [employer, c] = ctx.app.store->read([&](soci::session& sql) {
    return std::make_pair(payroll_employer::get(sql, ctx.portfolioId),
                          tax_certificates::require(sql, ctx.portfolioId, id));
  });
  sendFile(ctx, tax_certificates::pdfFileName(c),
           pdf::documentPdf(payroll_return_documents::certificate(employer, c), ctx.app.config.dataDir),
           "application/pdf");
}

void uifDeclaration(RequestContext& ctx) {
  FieldReader f(ctx);
  // Required, and limited to the length of a month such as 2025-03. Its format is not checked in
  // this handler.
  auto month = f.text("month", {.required = true, .maxLength = 7});
  auto test = f.boolean("test");
  f.check();
  std::string name, bytes;
  // A write although it produces a download, because the file name is drawn inside it for this
  // business and user. The contents are built in the same callback, so an error there leaves
  // before the write has finished.
  ctx.app.store->write([&](soci::session& sql) {
    auto employer = payroll_employer::get(sql, ctx.portfolioId);
    auto staff = uif_declaration::employeesOf(sql, ctx.portfolioId, *month);
    // Stops a declaration without employees before a file name is asked for.
    if (staff.empty()) throw ApiError(422, "No processed payslips were paid in " + *month + ".");
    name = uif_declaration::nextFileName(sql, ctx.portfolioId, ctx.userId, employer, *month);
    bytes = uif_declaration::write(uif_declaration::records(employer, *month, staff, test.value_or(false)));
    return 0;
  });
  // Labelled ISO-8859-1, while the certificate file is labelled UTF-8. The label has to match the
  // bytes that uif_declaration::write produces, so change the two together.
  sendFile(ctx, name, bytes, "text/plain; charset=ISO-8859-1");
}

void ui19Pdf(RequestContext& ctx) {
  auto form = ctx.app.store->read([&](soci::session& sql) {
    auto e = employeeAt(sql, ctx);
    return payroll_return_documents::ui19(sql, ctx.portfolioId, e.id);
  });
  std::string name = "UI-19-" + form.employeeName + ".pdf";
  // The employee's name becomes part of a quoted header, so whatever is not a letter, digit, dot
  // or dash turns into a dash: "UI-19-Jane O'Doe.pdf" becomes "UI-19-Jane-O-Doe.pdf". It works
  // byte by byte, so in the default C locale an accented letter of two bytes gives two dashes.
  std::replace_if(
      name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c) && c != '.' && c != '-'; }, '-');
  sendFile(ctx, name, pdf::documentPdf(payroll_return_documents::ui19Document(form), ctx.app.config.dataDir),
           "application/pdf");
}

}  // namespace

// Reading, changing and exporting have separate permissions: the certificate list and single PDFs
// need Certificate.read, but the file of them all needs Certificate.export.
void registerPayrollReturnRoutes(RouteTable& routes) {
  const std::string payroll = "/portfolios/{portfolio}/payroll";
  routes.portfolio("GET", payroll + "/settings", "PayrollSettings.view", [](RequestContext& ctx) {
    auto e = ctx.app.store->read([&](soci::session& sql) { return payroll_employer::get(sql, ctx.portfolioId); });
    ctx.ok({{"employer", payroll_employer::toJson(e)}}, "Payroll settings retrieved");
  });
  routes.portfolio("PUT", payroll + "/settings", "PayrollSettings.update", saveEmployer);

  const std::string employee = "/portfolios/{portfolio}/employees/{employee}";
  routes.portfolio("GET", employee + "/payroll-details", "Employee.read", [](RequestContext& ctx) {
    auto d = ctx.app.store->read([&](soci::session& sql) {
      auto e = employeeAt(sql, ctx);
      return employee_pay_details::get(sql, ctx.portfolioId, e.id);
    });
    ctx.ok({{"details", employee_pay_details::toJson(d)}}, "Payroll details retrieved");
  });
  routes.portfolio("PUT", employee + "/payroll-details", "Employee.update", saveEmployeeDetails);
  routes.portfolio("GET", employee + "/ui19", "Uif.export", ui19Pdf);

  const std::string certificates = payroll + "/certificates";
  routes.portfolio("GET", certificates, "Certificate.read", [](RequestContext& ctx) {
    auto p = queryPeriod(ctx);
    // Listing only reads what has been generated earlier; it never creates certificates. That is
    // left to the POST on the same path.
    auto reply = ctx.app.store->read([&](soci::session& sql) { return certificatesReply(sql, ctx.portfolioId, p); });
    ctx.ok(reply, "Certificates retrieved");
  });
  routes.portfolio("POST", certificates, "Certificate.create", generateCertificates);
  routes.portfolio("GET", certificates + "/file", "Certificate.export", certificateFile);
  routes.portfolio("GET", certificates + "/{certificate}/pdf", "Certificate.read", certificatePdf);

  routes.portfolio("POST", payroll + "/uif-declarations", "Uif.export", uifDeclaration);

  const std::string run = payroll + "/runs/{run}";
  routes.portfolio("GET", run + "/bank-payments", "Payroll.read", [](RequestContext& ctx) {
    auto id = ctx.idParam("run");
    // The list on screen and the bank file below come from the same bank_payments::of call, so
    // they follow the same rules about what is paid. Viewing needs Payroll.read, while the file
    // needs Payroll.export.
    auto p = ctx.app.store->read([&](soci::session& sql) { return bank_payments::of(sql, ctx.portfolioId, id); });
    ctx.ok({{"payments", bank_payments::toJson(p)}}, "Payments retrieved");
  });
  routes.portfolio("GET", run + "/bank-file", "Payroll.export", [](RequestContext& ctx) {
    auto id = ctx.idParam("run");
    auto p = ctx.app.store->read([&](soci::session& sql) { return bank_payments::of(sql, ctx.portfolioId, id); });
    sendFile(ctx, bank_payments::fileName(p.run), bank_payments::csv(p), "text/csv; charset=utf-8");
  });
}

}  // namespace vessra
