// The reply contract. service/contract/openapi.json describes, per operation, the reply the
// front end reads; the front end's types are generated from it. Here real replies of every
// described operation must match it field for field (no field missing, none unannounced), every
// described path must be a route, and the committed samples in service/contract/samples/ (which
// the front end's contract test feeds through its readers) must match it too.
// VESSRA_CONTRACT_WRITE=1 rewrites the samples from this run's replies.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "http/route_table.hpp"
#include "routes/routes.hpp"
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

namespace fs = std::filesystem;

// The macro has to be defined by the build. Both the contract and the samples are found through
// this folder.
fs::path contractDir() { return VESSRA_CONTRACT_DIR; }

// Tells two failures apart. A file that cannot be opened gives null, while one that does not parse
// gives a discarded value, since exceptions are switched off. Neither is an object, so the
// is_object checks on the contract catch both. Only the first is null, which is what the check for
// a missing sample looks for.
json readJson(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return nullptr;
  return json::parse(in, nullptr, false);
}

// The part of JSON Schema the contract uses: $ref to a component, type (one or a list),
// enum, properties with required and additionalProperties, items.
class Validator {
 public:
  // Keeps a reference and no copy, so the document must outlive the validator. In the test below
  // both are locals and the document is declared first.
  explicit Validator(const json& doc) : doc_(doc) {}

  // Clears the list before the walk, so one validator can serve many values in turn. An empty
  // result means a match. Every problem starts with a path rooted at "reply", such as
  // reply.data.client.id, also when the value is a committed sample.
  std::vector<std::string> check(const json& value, const json& schema) {
    problems_.clear();
    visit(value, schema, "reply");
    return problems_;
  }

 private:
  // Returns a reference into the document, or to the static empty object, so nothing is copied and
  // nothing dangles. For #/components/schemas/Client it looks up Client. A schema without $ref
  // comes back as it is.
  const json& resolve(const json& schema) const {
    if (!schema.contains("$ref")) return schema;
    const std::string ref = schema["$ref"];
    const std::string prefix = "#/components/schemas/";
    static const json missing = json::object();
    // The prefix is tested first, so substr is never asked to start beyond the end of a shorter
    // string. The contains check matters because reading an absent key of a const json is not
    // allowed.
    if (ref.rfind(prefix, 0) != 0 || !doc_["components"]["schemas"].contains(ref.substr(prefix.size()))) {
      return missing;
    }
    return doc_["components"]["schemas"][ref.substr(prefix.size())];
  }

  // "integer" is strict: 15 passes and 15.0 does not, because it is held as a floating-point
  // value. "number" takes both. A type name outside this list matches nothing, so a misspelt type
  // in the contract shows up as a problem and does not pass unnoticed.
  static bool hasType(const json& v, const std::string& type) {
    if (type == "null") return v.is_null();
    if (type == "boolean") return v.is_boolean();
    if (type == "integer") return v.is_number_integer();
    if (type == "number") return v.is_number();
    if (type == "string") return v.is_string();
    if (type == "object") return v.is_object();
    if (type == "array") return v.is_array();
    return false;
  }

  // Walks the value and the schema together, calling itself for fields and array elements. The
  // where argument grows on the way down, for example to reply.data.lines[1].id, so a problem
  // names the exact spot. Problems are collected and not thrown, so one run lists as many as it
  // can.
  void visit(const json& value, const json& schemaIn, const std::string& where) {
    const json& schema = resolve(schemaIn);
    if (schema.contains("type")) {
      // A single type is wrapped in an array so that one loop handles both forms. With ["string",
      // "null"] the value passes if it is either of the two.
      json types = schema["type"].is_array() ? schema["type"] : json::array({schema["type"]});
      bool any = false;
      for (const auto& t : types) any = any || hasType(value, t.get<std::string>());
      if (!any) {
        problems_.push_back(where + ": is " + std::string(value.type_name()) + " (" + value.dump() +
                            "), the contract says " + schema["type"].dump());
        // Stops at a wrong type, so that the same value is not reported a second time against the
        // enum.
        return;
      }
    }
    // Null is exempt because the type check above has already decided whether it may appear. A
    // nullable field therefore need not list null among its enum values.
    if (schema.contains("enum") && !value.is_null()) {
      bool listed = false;
      for (const auto& e : schema["enum"]) listed = listed || e == value;
      if (!listed) problems_.push_back(where + ": " + value.dump() + " is not one of " + schema["enum"].dump());
    }
    // Compares in both directions: required keys that the reply lacks, then keys the reply sends.
    // A described key that is not required may be absent without a problem.
    if (value.is_object() && schema.contains("properties")) {
      const json& properties = schema["properties"];
      for (const auto& key : schema.value("required", json::array()))
        if (!value.contains(key.get<std::string>()))
          problems_.push_back(where + "." + key.get<std::string>() + ": missing from the reply");
      // A described key is followed into its own schema. An undescribed one is reported only where
      // additionalProperties is false; when that keyword is absent it counts as true and the key
      // is let through. The contract must therefore say false wherever unannounced fields are to
      // be caught.
      for (const auto& [key, field] : value.items()) {
        if (properties.contains(key)) visit(field, properties[key], where + "." + key);
        else if (schema.value("additionalProperties", true) == false)
          problems_.push_back(where + "." + key + ": sent but not in the contract");
      }
    } else if (value.is_object() && schema.contains("additionalProperties") &&
               schema["additionalProperties"].is_object()) {
      // This is the case of an object used as a map: the keys are free and each value must fit the
      // one schema given under additionalProperties.
      for (const auto& [key, field] : value.items()) visit(field, schema["additionalProperties"], where + "." + key);
    }
    // The items schema applies to each element, so an empty array passes without showing anything
    // about its elements. That is why the long test creates records before it reads the lists.
    if (value.is_array() && schema.contains("items")) {
      for (std::size_t i = 0; i < value.size(); ++i)
        visit(value[i], schema["items"], where + "[" + std::to_string(i) + "]");
    }
  }

  const json& doc_;
  std::vector<std::string> problems_;
};

// The method keeps the spelling of its key in the document, so it has to be raised to upper case
// before it is compared with a route.
struct Operation {
  std::string method, path;
  json schema;  // of the success reply
};

// Flattens paths, methods and responses into a map by operationId, keeping the responses whose
// status starts with 2. An assignment replaces an earlier one, so two success replies under one id
// would leave the last. The document is read as const, so each success response needs an
// application/json schema, and a path item may hold nothing but methods.
std::map<std::string, Operation> operations(const json& doc) {
  std::map<std::string, Operation> found;
  for (const auto& [path, item] : doc["paths"].items())
    for (const auto& [method, op] : item.items())
      for (const auto& [status, response] : op["responses"].items())
        if (status.front() == '2')
          found[op["operationId"]] = {method, path, response["content"]["application/json"]["schema"]};
  return found;
}

// Adds nothing to ServiceTest; the first test needs no running service and the second starts a
// single one.
class ContractTest : public ServiceTest {};

// Builds the route table inside the test process through registerAllRoutes, without starting the
// service, and looks up each described operation in it.
TEST_F(ContractTest, EveryDescribedPathIsARoute) {
  json doc = readJson(contractDir() / "openapi.json");
  ASSERT_TRUE(doc.is_object()) << "cannot read " << contractDir() / "openapi.json";
  RouteTable table;
  registerAllRoutes(table);
  std::set<std::string> routes;
  // The key joins method and pattern with a space. The patterns are compared as plain text, so a
  // path parameter must be written the same way in the contract and in the route.
  for (const auto& r : table.routes()) routes.insert(r.method + " " + r.pattern);
  for (const auto& [id, op] : operations(doc)) {
    std::string method = op.method;
    // toupper is undefined for negative char values, hence the step through unsigned char. It
    // turns patch into PATCH.
    for (auto& c : method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(routes.count(method + " " + op.path)) << id << ": " << method << " " << op.path << " is no route";
  }
}

// Works in two phases. First it plays one long story against a single service and keeps a reply
// per operationId; then it checks those replies and the samples against the contract. The order of
// the calls matters, because later ones use ids, versions and states that earlier ones produced.
TEST_F(ContractTest, RealRepliesAndTheCommittedSamplesMatchTheContract) {
  json doc = readJson(contractDir() / "openapi.json");
  ASSERT_TRUE(doc.is_object());
  // Only the presence of the variable counts, so setting it to 0 or to nothing also turns writing
  // on.
  const bool write = std::getenv("VESSRA_CONTRACT_WRITE") != nullptr;
  // The keys must be the operationIds of the contract, spelt exactly: the end of the test compares
  // the two sets both ways. Set-up calls whose operation is already held, or is not described, are
  // made without being stored here.
  std::map<std::string, Reply> replies;

  ServiceProcess s;
  json owner = registerUser(s, "contract@example.com", "Contract Co");
  std::string token = accessToken(owner), base = "/portfolios/" + owner["portfolio"]["id"].dump();

  replies["createClient"] = s.post(base + "/clients",
                                   {{"first_name", "Thandi"},
                                    {"last_name", "Mokoena"},
                                    {"company", "Mokoena Holdings"},
                                    {"email", "thandi@example.co.za"},
                                    {"payment_terms", 14}},
                                   token);
  // dump writes a numeric id as bare digits, ready for a URL. Where a body needs the number again,
  // std::stoll turns it back.
  std::string client = replies["createClient"].body["data"]["client"]["id"].dump();
  replies["listClients"] = s.get(base + "/clients", token);
  replies["clientsOverview"] = s.get(base + "/clients/overview", token);
  replies["getClient"] = s.get(base + "/clients/" + client, token);
  // Sends the version from the create reply. Only reads came between, so it is still the latest
  // one seen; the other updates in this test follow the same pattern.
  replies["updateClient"] =
      s.patch(base + "/clients/" + client,
              {{"city", "Durban"}, {"version", replies["createClient"].body["data"]["client"]["version"]}}, token);

  // Gives one price as a number and one as text, so both spellings are sent. The lines come to 1 x
  // 600 + 2 x 200 = 1000 before discount and tax, and serve two invoices and the quote.
  json lines = {{{"description", "Design"}, {"quantity", 1}, {"unit_price", 600}},
                {{"description", "Hosting"}, {"quantity", 2}, {"unit_price", "200.00"}}};
  // The due date in 2099 keeps the invoice from falling overdue, whatever day the test runs on.
  replies["createInvoice"] = s.post(base + "/invoices",
                                    {{"client_id", std::stoll(client)},
                                     {"invoice_number", "INV-1"},
                                     {"issue_date", "2026-01-05"},
                                     {"due_date", "2099-01-12"},
                                     {"tax_rate", 15},
                                     {"discount_amount", 50},
                                     {"items", lines}},
                                    token);
  std::string invoice = replies["createInvoice"].body["data"]["invoice"]["id"].dump();
  replies["listInvoices"] = s.get(base + "/invoices", token);
  replies["updateInvoice"] = s.patch(
      base + "/invoices/" + invoice,
      {{"notes", "Thank you"}, {"version", replies["createInvoice"].body["data"]["invoice"]["version"]}}, token);
  replies["recordPayment"] =
      s.post(base + "/invoices/" + invoice + "/record-payment",
             {{"amount", "100.00"}, {"payment_date", "2026-01-06"}, {"payment_method", "eft"}}, token);
  // Takes the payment id from a fresh read of the invoice, where the payment just recorded is the
  // first and only one.
  json paymentId = s.get(base + "/invoices/" + invoice, token).body["data"]["invoice"]["payments"][0]["id"];
  // Needs the payment recorded above. The invoice, its transactions and the client's account are
  // read after this, when both the payment and its reversal have happened.
  replies["reversePayment"] = s.post(base + "/invoices/" + invoice + "/payments/" + paymentId.dump() + "/reverse",
                                     {{"reason", "Cheque bounced"}, {"reversal_date", "2026-01-07"}}, token);
  replies["getInvoice"] = s.get(base + "/invoices/" + invoice, token);
  replies["invoiceTransactions"] =
      s.get(base + "/invoices/" + invoice + "/payment-transactions?status=COMPLETE", token);
  replies["clientCredits"] = s.get(base + "/clients/" + client + "/credits", token);
  replies["clientAccount"] = s.get(base + "/clients/" + client + "/account", token);
  replies["invoiceSummary"] = s.get(base + "/invoices/summary", token);

  // A second invoice, created as sent, for the credit notes. createInvoice already holds the first
  // one's reply, so just the invoice object is kept here.
  json issued = s.post(base + "/invoices",
                       {{"client_id", std::stoll(client)},
                        {"status", "sent"},
                        {"issue_date", "2026-01-05"},
                        {"due_date", "2099-01-12"},
                        {"tax_rate", 15},
                        {"items", lines}},
                       token)
                    .body["data"]["invoice"];
  const std::string credited = base + "/invoices/" + issued["id"].dump() + "/credit-notes";
  // items[1] is meant to be the second line sent, Hosting with quantity 2, so one unit is credited
  // and one remains.
  replies["issueCreditNote"] = s.post(credited,
                                      {{"reason", "Returned"},
                                       {"credit_date", "2026-01-08"},
                                       {"lines", {{{"invoice_item_id", issued["items"][1]["id"]}, {"quantity", 1}}}}},
                                      token);
  replies["invoiceCreditNotes"] = s.get(credited, token);
  replies["listCreditNotes"] = s.get(base + "/credit-notes", token);
  const std::string note =
      base + "/credit-notes/" + replies["issueCreditNote"].body["data"]["credit_note"]["id"].dump();
  // Read before the void below, so this reply shows the credit note while it still stands.
  replies["getCreditNote"] = s.get(note, token);
  // Comes last among the credit note calls, and sends the version from the issue reply because
  // only reads have happened since.
  replies["voidCreditNote"] = s.post(
      note + "/void",
      {{"reason", "In error"}, {"version", replies["issueCreditNote"].body["data"]["credit_note"]["version"]}}, token);

  replies["createQuote"] = s.post(base + "/quotes",
                                  {{"client_id", std::stoll(client)},
                                   {"issue_date", "2026-03-01"},
                                   {"expiry_date", "2099-03-08"},
                                   {"tax_rate", 15},
                                   {"items", lines}},
                                  token);
  std::string quote = replies["createQuote"].body["data"]["quote"]["id"].dump();
  replies["listQuotes"] = s.get(base + "/quotes", token);
  replies["updateQuote"] = s.patch(
      base + "/quotes/" + quote,
      {{"notes", "Valid for a month"}, {"version", replies["createQuote"].body["data"]["quote"]["version"]}}, token);
  replies["getQuote"] = s.get(base + "/quotes/" + quote, token);
  // An explicit empty object is sent because a default json value is null, not {}. The quote keeps
  // its id, which the share link further down uses again.
  replies["convertQuote"] = s.post(base + "/quotes/" + quote + "/convert-to-invoice", json::object(), token);
  replies["getInvoiceNumbering"] = s.get(base + "/invoice-numbering", token);
  // The version comes from the read on the line before, since nothing in this test creates the
  // numbering series itself.
  replies["updateInvoiceNumbering"] =
      s.patch(base + "/invoice-numbering",
              {{"prefix", "INV-"},
               {"default_terms", "Payment within 30 days"},
               {"version", replies["getInvoiceNumbering"].body["data"]["series"]["version"]}},
              token);
  // The test goes on using this client id for the project, the statements, the reminders and a
  // later invoice, and expects those calls to succeed. A delete that made the id unusable would
  // break them.
  replies["deleteClient"] = s.del(base + "/clients/" + client, token);

  replies["createEmployee"] = s.post(base + "/employees",
                                     {{"employee_id", "E1"},
                                      {"first_name", "Sipho"},
                                      {"last_name", "Dlamini"},
                                      {"email", "sipho@example.co.za"},
                                      {"phone", "+27 82 555 0101"},
                                      {"position", "Clerk"},
                                      {"department", "Finance"},
                                      {"start_date", "2024-01-15"},
                                      {"salary", 20000},
                                      {"id_number", "8501015800088"},
                                      {"status", "active"}},
                                     token);
  // The employee has two handles. This numeric id goes into some paths and bodies, while the
  // payslip, payroll detail and leave paths use the code E1.
  std::string employee = replies["createEmployee"].body["data"]["employee"]["id"].dump();
  replies["listEmployees"] = s.get(base + "/employees", token);
  replies["updateEmployee"] = s.patch(
      base + "/employees/" + employee,
      {{"department", "Sales"}, {"version", replies["createEmployee"].body["data"]["employee"]["version"]}}, token);
  // A second employee to terminate, so that E1 stays employed for the payroll, leave and document
  // calls below. The last day worked, 31 May 2025, is the day before the first pay period starts.
  json leaver = {{"employee_id", "E2"},
                 {"first_name", "Naledi"},
                 {"last_name", "Mahlangu"},
                 {"email", "naledi@example.co.za"},
                 {"phone", "+27 82 555 0102"},
                 {"position", "Clerk"},
                 {"department", "Finance"},
                 {"start_date", "2024-01-15"},
                 {"salary", 18000}};
  std::string leaverId = s.post(base + "/employees", leaver, token).body["data"]["employee"]["id"].dump();
  replies["terminateEmployee"] =
      s.post(base + "/employees/" + leaverId + "/terminate",
             {{"last_day_worked", "2025-05-31"}, {"reason", "Resigned"}, {"uif_status_code", "06"}}, token);
  replies["getEmployee"] = s.get(base + "/employees/" + employee, token);

  // The June run goes through its whole life here: created, processed, listed and reversed.
  // Reversing needs a processed run, so these calls cannot change places.
  replies["createPayrollRun"] = s.post(
      base + "/payroll/runs",
      {{"pay_period_start", "2025-06-01"}, {"pay_period_end", "2025-06-30"}, {"payment_date", "2025-06-25"}}, token);
  std::string run = replies["createPayrollRun"].body["data"]["run"]["id"].dump();
  replies["processPayrollRun"] = s.post(base + "/payroll/runs/" + run + "/process", json::object(), token);
  replies["listPayrollRuns"] = s.get(base + "/payroll/runs", token);
  replies["reversePayrollRun"] =
      s.post(base + "/payroll/runs/" + run + "/reverse", {{"reason", "Captured against the wrong period"}}, token);
  // Added after the June run. An hourly employee is needed because the hours calls below record
  // time worked, which the salaried E1 would not illustrate.
  auto hourly = s.post(base + "/employees",
                       {{"employee_id", "E3"},
                        {"first_name", "Ayanda"},
                        {"last_name", "Zulu"},
                        {"email", "ayanda@example.co.za"},
                        {"phone", "+27 82 555 0102"},
                        {"position", "Packer"},
                        {"department", "Warehouse"},
                        {"start_date", "2024-01-15"},
                        {"salary_type", "hourly"},
                        {"hourly_rate", 85}},
                       token);
  // Asserted on the spot, because the reply is not stored under an operation and its id is needed
  // for the hours.
  ASSERT_EQ(hourly.status, 201) << hourly.raw;
  // Stays unprocessed while the hours are set and read, and is processed only further down, before
  // the July return is finalised.
  auto july = s.post(
      base + "/payroll/runs",
      {{"pay_period_start", "2025-07-01"}, {"pay_period_end", "2025-07-31"}, {"payment_date", "2025-07-25"}}, token);
  std::string hoursPath = base + "/payroll/runs/" + july.body["data"]["run"]["id"].dump() + "/hours";
  // PUT goes through the general send, which takes the body as text, hence the dump. The half hour
  // in 150.5 makes the value a fraction.
  replies["setPayrollRunHours"] = s.send(
      "PUT", hoursPath, json({{"employee_id", hourly.body["data"]["employee"]["id"]}, {"hours", 150.5}}).dump(), token);
  replies["getPayrollRunHours"] = s.get(hoursPath, token);
  replies["listEmployeePayslips"] = s.get(base + "/employees/E1/payslips", token);
  replies["getPayrollSettings"] = s.get(base + "/payroll/settings", token);
  replies["savePayrollSettings"] = s.send("PUT", base + "/payroll/settings",
                                          json({{"trading_name", "Contract Co"},
                                                {"paye_reference", "7123456789"},
                                                {"uif_reference", "U123456789"},
                                                {"contact_name", "Pat Payroll"},
                                                {"address", {{"street", "1 Long Street"}, {"city", "Cape Town"}}}})
                                              .dump(),
                                          token);
  // Saved before the August run is created. The June run was processed before any bank details
  // existed.
  replies["saveEmployeePayrollDetails"] = s.send("PUT", base + "/employees/E1/payroll-details",
                                                 json({{"account_holder", "T Nkosi"},
                                                       {"bank_name", "First Bank"},
                                                       {"branch_code", "250655"},
                                                       {"account_number", "62001234567"},
                                                       {"account_type", "current"}})
                                                     .dump(),
                                                 token);
  replies["getEmployeePayrollDetails"] = s.get(base + "/employees/E1/payroll-details", token);
  // Made once E1's bank details are in place, so there is a processed run to ask for bank
  // payments.
  auto august = s.post(
      base + "/payroll/runs",
      {{"pay_period_start", "2025-08-01"}, {"pay_period_end", "2025-08-31"}, {"payment_date", "2025-08-25"}}, token);
  std::string augustRun = august.body["data"]["run"]["id"].dump();
  // Asserted here because processPayrollRun already holds the June reply, so the loop at the end
  // would not notice a failure of this call.
  ASSERT_EQ(s.post(base + "/payroll/runs/" + augustRun + "/process", json::object(), token).status, 200);
  replies["getPayrollRunBankPayments"] = s.get(base + "/payroll/runs/" + augustRun + "/bank-payments", token);
  // The South African tax year 2026 runs from March 2025 to February 2026 and its interim half
  // ends in August 2025. The August run falls within it and is the one that stands processed at
  // this point, June being reversed and July still open.
  replies["generateTaxCertificates"] =
      s.post(base + "/payroll/certificates", {{"year", 2026}, {"period", "interim"}}, token);
  replies["listTaxCertificates"] = s.get(base + "/payroll/certificates?year=2026&period=interim", token);
  // July is processed only now, after August, with the hours already set. The return for 2025-07
  // is finalised next.
  s.post(base + "/payroll/runs/" + july.body["data"]["run"]["id"].dump() + "/process", json::object(), token);
  replies["finaliseEmp201Return"] = s.post(base + "/payroll/emp201/2025-07/finalise", json::object(), token);
  // Follows the finalising, and the July return is read after it, so that read comes from a return
  // that is both finalised and paid on.
  replies["recordEmp201Payment"] =
      s.post(base + "/payroll/emp201/2025-07/payments",
             {{"payment_date", "2025-08-05"}, {"amount", "100.00"}, {"reference", "R1"}}, token);
  replies["getEmp201Return"] = s.get(base + "/payroll/emp201/2025-07", token);
  replies["listEmp201Returns"] = s.get(base + "/payroll/emp201", token);
  replies["getEmp501Reconciliation"] = s.get(base + "/payroll/emp501?period=interim&tax_year=2025", token);

  // The leave paths do not start with the portfolio, so it goes along as a query parameter. The
  // text already opens the query with a question mark, so further parameters must be joined with
  // &, as the summary call does. The approval is the exception and uses the portfolio path.
  const std::string inPortfolio = "?portfolio_id=" + owner["portfolio"]["id"].dump();
  replies["createLeaveType"] = s.post("/leave/types" + inPortfolio, {{"name", "Annual Leave"}, {"code", "AL"}}, token);
  std::string leaveType = replies["createLeaveType"].body["data"]["leave_type"]["id"].dump();
  replies["updateLeaveType"] = s.patch("/leave/types/" + leaveType + inPortfolio, {{"carry_over_limit", 5}}, token);
  replies["listLeaveTypes"] = s.get("/leave/types" + inPortfolio, token);
  // 3 to 5 March 2025 is a Monday to a Wednesday, so the request covers three weekdays.
  replies["createLeaveRequest"] = s.post(
      "/employees/E1/leave/requests" + inPortfolio,
      {{"start_date", "2025-03-03"}, {"end_date", "2025-03-05"}, {"leave_type_id", std::stoll(leaveType)}}, token);
  std::string leaveRequest = replies["createLeaveRequest"].body["data"]["request"]["id"].dump();
  replies["approveLeaveRequest"] =
      s.post(base + "/leave/requests/" + leaveRequest + "/approve", {{"beyond_balance_confirmed", true}}, token);
  replies["listLeaveRequests"] = s.get("/employees/E1/leave/requests" + inPortfolio, token);
  replies["getLeaveSummary"] = s.get("/employees/E1/leave/summary" + inPortfolio + "&year=2025", token);
  // HR documents: templates, an employer signature, a contract from drafting to signing, and one
  // record of each document kind issued to the employee.
  replies["createContractTemplate"] =
      s.post(base + "/contracts/templates", {{"title", "Fixed-term contract"}, {"body_html", "<p>Term</p>"}}, token);
  replies["updateContractTemplate"] =
      s.patch(base + "/contracts/templates/" + replies["createContractTemplate"].body["data"]["template"]["id"].dump(),
              {{"title", "Fixed-term contract (12 months)"},
               {"version", replies["createContractTemplate"].body["data"]["template"]["version"]}},
              token);
  replies["listContractTemplates"] = s.get(base + "/contracts/templates", token);
  // Not stored, because its purpose here is to give the list below an entry to show.
  s.post(base + "/policies/templates", {{"title", "Leave rules"}, {"body_html", "<p>Leave</p>"}, {"policy_type", "HR"}},
         token);
  replies["listPolicyTemplates"] = s.get(base + "/policies/templates", token);
  replies["createEmployerSignature"] =
      s.post(base + "/contracts/employer-signatures", {{"name", "Thandi Mokoena"}, {"position", "Director"}}, token);
  replies["listEmployerSignatures"] = s.get(base + "/contracts/employer-signatures", token);
  replies["createContract"] = s.post(
      base + "/contracts",
      {{"employee_id", std::stoll(employee)}, {"title", "Employment contract"}, {"body_html", "<p>Terms</p>"}}, token);
  // The id carries the contract through its update, sending, signing link and trail, in that
  // order.
  std::string contractId = replies["createContract"].body["data"]["contract"]["id"].dump();
  replies["updateContract"] = s.patch(base + "/contracts/" + contractId,
                                      {{"title", "Employment contract (permanent)"},
                                       {"version", replies["createContract"].body["data"]["contract"]["version"]}},
                                      token);
  replies["listContracts"] = s.get(base + "/contracts", token);
  replies["sendContract"] = s.post(base + "/contracts/" + contractId + "/send", json::object(), token);
  // Passes no access token: the sign_token from the send reply is what opens the contract. The
  // contract must therefore have been sent first.
  replies["publicContract"] =
      s.get("/contracts/sign?token=" + replies["sendContract"].body["data"]["sign_token"].get<std::string>());
  // Read after the contract has been sent and opened through its link, so the trail has events to
  // show.
  replies["contractSigningTrail"] = s.get(base + "/contracts/" + contractId + "/trail", token);
  // Addresses the policy to all employees with one flag instead of a list of ids. The batch id in
  // the reply feeds the read below.
  replies["issuePolicyBatch"] = s.post(
      base + "/policies/batches", {{"title", "Leave Policy"}, {"body_html", "<p>Leave</p>"}, {"all", true}}, token);
  replies["getPolicyBatch"] =
      s.get(base + "/policies/batches/" + replies["issuePolicyBatch"].body["data"]["batch"]["id"].dump(), token);
  replies["listPolicyBatches"] = s.get(base + "/policies/batches", token);
  replies["getPublicAddress"] = s.get("/service/public-address", token);
  replies["generateDocument"] = s.post(
      "/ai/generate-document",
      {{"document_type", "employment_contract"}, {"person_type", "employee"}, {"additional_details", json::object()}},
      token);
  replies["listPolicies"] = s.get(base + "/policies", token);
  replies["createWarning"] = s.post(base + "/warnings",
                                    {{"employee_id", std::stoll(employee)},
                                     {"title", "Late arrival"},
                                     {"warning_type", "written"},
                                     {"description", "Arrived late three times"}},
                                    token);
  replies["listWarnings"] = s.get(base + "/warnings", token);
  // Issues a termination document to E1 by numeric id. It is a different operation from
  // terminateEmployee, which was used on E2 above.
  replies["createTermination"] = s.post(base + "/terminations",
                                        {{"employee_id", std::stoll(employee)},
                                         {"title", "Termination of employment"},
                                         {"reason", "Operational requirements"},
                                         {"effective_date", "2025-06-30"}},
                                        token);
  replies["listTerminations"] = s.get(base + "/terminations", token);
  // The books: a reversed entry, opening balances, an account's transactions, a closed year.
  auto ledgerAccount = [&](const std::string& code, const std::string& type) {
    // Returns the new account's id as text. The journal entries below send it as it is, as a
    // string, while the banking calls turn it into a number with std::stoll.
    return s
        .post(base + "/bookkeeping/accounts",
              {{"account_code", code}, {"account_name", "Account " + code}, {"account_type", type}}, token)
        .body["data"]["account"]["id"]
        .dump();
  };
  const std::string bank = ledgerAccount("1100", "asset"), capital = ledgerAccount("3100", "equity");
  // A balanced entry: 500.00 debited to the bank account and 500.00 credited to capital. Its id
  // feeds the reversal, which is dated one day later.
  auto entry = s.post(base + "/bookkeeping/transactions",
                      {{"transaction_date", "2025-03-02"},
                       {"description", "Capital"},
                       {"entries", json::array({{{"account_id", bank}, {"debit_amount", "500.00"}},
                                                {{"account_id", capital}, {"credit_amount", "500.00"}}})}},
                      token);
  replies["reverseTransaction"] =
      s.post(base + "/bookkeeping/transactions/" + entry.body["data"]["transaction"]["id"].dump() + "/reverse",
             {{"transaction_date", "2025-03-03"}}, token);
  // Gives one side only, 100 debited to the bank account, and is expected to succeed without an
  // offsetting line. The date is the first day of the 2024 financial period created below.
  replies["postOpeningBalances"] = s.post(
      base + "/bookkeeping/opening-balances",
      {{"transaction_date", "2024-03-01"}, {"entries", json::array({{{"account_id", bank}, {"debit_amount", "100"}}})}},
      token);
  replies["accountTransactions"] = s.get(base + "/bookkeeping/accounts/" + bank + "/transactions", token);
  // The close names its year in the path, so the period has to exist first. If this call failed,
  // the close stored below would show it.
  s.post(base + "/bookkeeping/financial-periods",
         {{"year", 2024}, {"start_date", "2024-03-01"}, {"end_date", "2025-02-28"}}, token);
  replies["closeFinancialYear"] = s.post(base + "/bookkeeping/financial-periods/2024/close", json::object(), token);
  replies["getBooksClosing"] = s.get(base + "/bookkeeping/closing", token);
  // Sets the closing date to 31 March 2025 after the March 2025 entries above have been posted,
  // since those dates lie within the closed span.
  replies["setBooksClosing"] = s.send(
      "PUT", base + "/bookkeeping/closing",
      json{{"closed_through", "2025-03-31"}, {"version", replies["getBooksClosing"].body["data"]["closing"]["version"]}}
          .dump(),
      token);
  auto project =
      s.post(base + "/projects", {{"name", "Audit"}, {"client_id", std::stoll(client)}, {"hourly_rate", 450}}, token);
  auto task =
      s.post(base + "/tasks", {{"title", "Fieldwork"}, {"project_id", project.body["data"]["project"]["id"]}}, token);
  json taskId = task.body["data"]["task"]["id"];
  std::string projectId = project.body["data"]["project"]["id"].dump();
  // The set-up replies double as the replies of these two operations, so nothing needs to be
  // created twice.
  replies["createProject"] = project;
  replies["createTask"] = task;
  replies["updateProject"] =
      s.patch(base + "/projects/" + projectId,
              {{"description", "Year-end audit"}, {"version", project.body["data"]["project"]["version"]}}, token);
  const std::string taskPath = base + "/tasks/" + taskId.dump();
  replies["updateTask"] =
      s.patch(taskPath, {{"description", "On site"}, {"version", task.body["data"]["task"]["version"]}}, token);
  // Each task update sends the version returned by the one before: create, details, status,
  // priority, due date. These calls have to keep their order, and a new one in between must pass
  // its version on.
  auto taskVersion = [&](const std::string& op) { return replies[op].body["data"]["task"]["version"]; };
  replies["updateTaskStatus"] =
      s.patch(taskPath + "/status", {{"status", "in_progress"}, {"version", taskVersion("updateTask")}}, token);
  replies["updateTaskPriority"] =
      s.patch(taskPath + "/priority", {{"priority", "high"}, {"version", taskVersion("updateTaskStatus")}}, token);
  replies["updateTaskDueDate"] = s.patch(
      taskPath + "/due-date", {{"due_date", "2027-02-01"}, {"version", taskVersion("updateTaskPriority")}}, token);
  replies["setTaskCollaborators"] = s.patch(taskPath + "/collaborators", {{"user_ids", json::array()}}, token);
  replies["listProjects"] = s.get(base + "/projects", token);
  replies["getProject"] = s.get(base + "/projects/" + projectId, token);
  replies["listTasks"] = s.get(base + "/tasks", token);
  // The timer is started, read while it runs, then reset. The save further down therefore has to
  // start it again.
  replies["setTimer"] = s.send("PUT", base + "/timer", json{{"task_id", taskId}, {"running", true}}.dump(), token);
  replies["getTimer"] = s.get(base + "/timer", token);
  replies["resetTimer"] = s.del(base + "/timer", token);
  // 4 January 2027 is a Monday and the timesheet below asks for Wednesday the 6th, so the entry
  // lies in the week requested.
  replies["createTimeEntry"] =
      s.post(base + "/time-entries", {{"task_id", taskId}, {"hours", 1.5}, {"work_date", "2027-01-04"}}, token);
  json timeEntry = replies["createTimeEntry"].body["data"]["entry"];
  replies["updateTimeEntry"] = s.patch(base + "/time-entries/" + timeEntry["id"].dump(),
                                       {{"note", "Site visit"}, {"version", timeEntry["version"]}}, token);
  // A lambda called on the spot lets three steps produce one reply. The wait of 1.1 seconds gives
  // the restarted timer more than one whole second to save.
  replies["saveTimer"] = [&] {
    s.send("PUT", base + "/timer", json{{"task_id", taskId}, {"running", true}}.dump(), token);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    return s.post(base + "/timer/save", json::object(), token);
  }();
  replies["listTimeEntries"] = s.get(base + "/time-entries", token);
  replies["getTimesheetWeek"] = s.get(base + "/timesheets/week?date=2027-01-06", token);
  // Bills the manual entry, which has already been updated and listed. The project above has the
  // client and the hourly rate of 450, so 1.5 hours come to 675.
  replies["invoiceTime"] = s.post(base + "/time-entries/invoice", {{"entry_ids", {timeEntry["id"]}}}, token);
  replies["timeReport"] = s.get(base + "/time-reports?group=project", token);
  replies["createTaskRecurrence"] =
      s.post(base + "/task-recurrences", {{"title", "Submit EMP201"}, {"day_of_month", 7}, {"first_period", "2027-01"}},
             token);
  replies["listTaskRecurrences"] = s.get(base + "/task-recurrences", token);
  replies["agedDebtors"] = s.get(base + "/report/aged-debtors?as_of=2026-03-31", token);
  replies["agedDebtorInvoices"] = s.get(base + "/report/aged-debtors/" + client + "?as_of=2026-03-31", token);
  // January to March 2026 takes in the invoices of 5 January, the payment of the 6th, its reversal
  // on the 7th and the credit note of the 8th.
  replies["getClientStatement"] =
      s.get(base + "/clients/" + client + "/statement?type=activity&from=2026-01-01&to=2026-03-31", token);
  replies["emailClientStatement"] =
      s.post(base + "/clients/" + client + "/statement/email", {{"to", "2026-03-31"}}, token);
  replies["sendStatements"] = s.post(base + "/statements/send", {{"to", "2026-03-31"}}, token);

  // Uses the first invoice as the model. The start lies in the past and the end in 2099, so the
  // run below finds the schedule begun and not yet ended.
  replies["createRecurringInvoice"] = s.post(base + "/recurring-invoices",
                                             {{"invoice_id", std::stoll(invoice)},
                                              {"frequency", "monthly"},
                                              {"start_date", "2026-01-05"},
                                              {"end_date", "2099-12-31"}},
                                             token);
  std::string schedule = replies["createRecurringInvoice"].body["data"]["recurring_invoice"]["id"].dump();
  replies["listRecurringInvoices"] = s.get(base + "/recurring-invoices", token);
  replies["runRecurringInvoices"] = s.post(base + "/recurring-invoices/run", json::object(), token);
  replies["getRecurringInvoice"] = s.get(base + "/recurring-invoices/" + schedule, token);
  // Pausing comes after the run and after the read, so both of those see the schedule active. The
  // version is the one from the create reply.
  replies["updateRecurringInvoice"] =
      s.patch(base + "/recurring-invoices/" + schedule,
              {{"status", "paused"},
               {"version", replies["createRecurringInvoice"].body["data"]["recurring_invoice"]["version"]}},
              token);

  replies["getReminderSettings"] = s.get(base + "/reminder-settings", token);
  // The settings are saved as enabled before the reminders are run. The steps include a negative
  // number and zero as well as positive ones.
  replies["saveReminderSettings"] =
      s.send("PUT", base + "/reminder-settings", R"({"enabled": true, "steps": [-3, 0, 7, 14]})", token);
  replies["runReminders"] = s.post(base + "/reminders/run", json::object(), token);
  replies["getClientReminders"] = s.get(base + "/clients/" + client + "/reminders", token);
  // The opt-out comes after the run and after the read of the client's settings, so neither of
  // them is affected by it.
  replies["setClientReminders"] =
      s.send("PUT", base + "/clients/" + client + "/reminders", R"({"opted_out": true})", token);
  replies["listInvoiceReminders"] = s.get(base + "/invoices/" + invoice + "/reminders", token);
  // Bank accounts and a statement staged, read again, committed and a line allocated.
  replies["createBankAccount"] = s.post(
      base + "/bank-accounts", {{"name", "Cheque"}, {"kind", "current"}, {"account_number", "100012345"}}, token);
  const json bankAccount = replies["createBankAccount"].body["data"]["bank_account"];
  const std::string bankAccountPath = base + "/bank-accounts/" + bankAccount["id"].dump();
  replies["updateBankAccount"] =
      s.patch(bankAccountPath, {{"bank_name", "Absa"}, {"version", bankAccount["version"]}}, token);
  // 03/11/2026 can be read as 3 November or 11 March, which is why the next calls include a
  // re-read with date_order dmy. The first row has an empty reference. The balances agree with the
  // amounts: 95.00 after the fee, and 195.00 after the deposit of 100.00.
  const std::string statement =
      "Date,Description,Reference,Amount,Balance\n03/11/2026,Fee,,-5.00,95.00\n04/11/2026,Deposit,D1,100.00,195.00\n";
  // A lambda because the same file is staged twice: the first batch is committed, and the second
  // exists to be discarded.
  auto stage = [&] {
    return s.multipart(
        "POST", base + "/bank-imports",
        {{"file", statement, "statement.csv", "text/csv"}, {"bank_account_id", bankAccount["id"].dump(), "", ""}},
        token);
  };
  replies["stageBankImport"] = stage();
  json staged = replies["stageBankImport"].body["data"]["batch"];
  const std::string importPath = base + "/bank-imports/" + staged["id"].dump();
  // Sends the version from staging. The row change below returns the batch again, and the commit
  // takes its version from there, so the steps stage, re-read, change and commit depend on each
  // other.
  replies["rereadBankImport"] = s.patch(importPath, {{"version", staged["version"]}, {"date_order", "dmy"}}, token);
  replies["getBankImport"] = s.get(importPath, token);
  replies["listBankImportRows"] = s.get(importPath + "/rows", token);
  replies["changeBankImportRows"] = s.post(importPath + "/rows",
                                           {{"rows",
                                             {{{"id", replies["listBankImportRows"].body["data"]["rows"][0]["id"]},
                                               {"allocate_account_id", std::stoll(capital)}}}}},
                                           token);
  replies["commitBankImport"] = s.post(
      importPath + "/commit", {{"version", replies["changeBankImportRows"].body["data"]["batch"]["version"]}}, token);
  replies["listBankLines"] = s.get(bankAccountPath + "/lines", token);
  // The lines exist only once the import is committed. The same line is then allocated,
  // unallocated and allocated again.
  replies["allocateBankLine"] =
      s.post(base + "/bank-lines/" + replies["listBankLines"].body["data"]["lines"][1]["id"].dump() + "/allocate",
             {{"account_id", std::stoll(capital)}}, token);
  replies["unallocateBankLine"] =
      s.post(base + "/bank-lines/" + replies["listBankLines"].body["data"]["lines"][1]["id"].dump() + "/unallocate",
             json::object(), token);
  // Allocates the line once more, unstored, so the account reads that follow see it allocated and
  // not as the undo left it.
  s.post(base + "/bank-lines/" + replies["listBankLines"].body["data"]["lines"][1]["id"].dump() + "/allocate",
         {{"account_id", std::stoll(capital)}}, token);
  replies["getBankAccount"] = s.get(bankAccountPath, token);
  replies["listBankAccounts"] = s.get(base + "/bank-accounts", token);
  // The first batch is committed by now, so a fresh one is staged from the same file to have
  // something that can be discarded.
  json again = stage().body["data"]["batch"];
  replies["discardBankImport"] =
      s.post(base + "/bank-imports/" + again["id"].dump() + "/discard", {{"version", again["version"]}}, token);

  replies["shareQuoteLink"] = s.post(base + "/quotes/" + quote + "/share-link", json::object(), token);
  replies["shareInvoiceLink"] = s.post(base + "/invoices/" + invoice + "/share-link", json::object(), token);

  // Banking: a rule, its proposal and confirmation, a match to an open invoice, a reconciliation.
  auto reconciledBank = s.post(base + "/bank-accounts", {{"name", "Contract bank"}, {"kind", "current"}}, token);
  // A separate account from the one that took the import, so the reconciliation below deals with
  // just the three lines added here.
  const std::string bankPath = base + "/bank-accounts/" + reconciledBank.body["data"]["bank_account"]["id"].dump();
  const std::string feesAccount = ledgerAccount("6900", "expense");
  auto bankLines = s.post(bankPath + "/lines",
                          {{"lines",
                            {{{"line_date", "2026-05-02"}, {"amount", "-25.00"}, {"description", "Service fee"}},
                             {{"line_date", "2026-05-03"}, {"amount", "-30.00"}, {"description", "Cash fee"}},
                             {{"line_date", "2026-05-04"}, {"amount", "115.00"}, {"description", "Deposit"}}}}},
                          token);
  // Relies on the reply listing the lines in the order sent: 0 is the service fee, 1 the cash fee
  // and 2 the deposit.
  const json lineIds = {bankLines.body["data"]["lines"][0]["id"], bankLines.body["data"]["lines"][1]["id"],
                        bankLines.body["data"]["lines"][2]["id"]};
  // "fee" occurs in "Service fee" and "Cash fee" but not in "Deposit", so the rule is meant for
  // the two outgoing lines.
  replies["createBankRule"] = s.post(base + "/bank-rules",
                                     {{"name", "Fees"},
                                      {"description_match", "contains"},
                                      {"description_text", "fee"},
                                      {"action", "allocate"},
                                      {"account_id", std::stoll(feesAccount)},
                                      {"vat_code", "NV"}},
                                     token);
  const std::string rulePath = base + "/bank-rules/" + replies["createBankRule"].body["data"]["rule"]["id"].dump();
  // A second rule, for incoming money, which suits the deposit. It also gives the move below
  // another rule to change places with.
  s.post(base + "/bank-rules",
         {{"name", "Client"}, {"direction", "in"}, {"action", "client"}, {"client_id", std::stoll(client)}}, token);
  // Turns the rule from a plain allocation into a split. The percentages add up to 100, so the fee
  // of 25.00 divides into 15.00 and 10.00. The body replaces the rule as a whole, so the match
  // fields are sent again.
  replies["updateBankRule"] =
      s.send("PUT", rulePath,
             json{{"name", "Bank fees"},
                  {"description_match", "contains"},
                  {"description_text", "fee"},
                  {"action", "split"},
                  {"split_mode", "percent"},
                  {"splits",
                   {{{"account_id", std::stoll(feesAccount)}, {"percent", "60"}},
                    {{"account_id", std::stoll(feesAccount)}, {"percent", "40"}, {"vat_code", "NV"}}}},
                  {"version", replies["createBankRule"].body["data"]["rule"]["version"]}}
                 .dump(),
             token);
  replies["moveBankRule"] = s.post(rulePath + "/move", {{"direction", "down"}}, token);
  replies["listBankRules"] = s.get(base + "/bank-rules", token);
  // Read before any rule is applied, while the three lines are still open for proposals.
  replies["bankRuleProposals"] = s.get(bankPath + "/rule-proposals", token);
  // Applies one named rule to the first line. The call after it hands over the other two lines
  // without naming a rule.
  replies["applyBankRule"] = s.post(base + "/bank-lines/" + lineIds[0].dump() + "/apply-rule",
                                    {{"rule_id", replies["createBankRule"].body["data"]["rule"]["id"]}}, token);
  replies["applyBankRules"] = s.post(bankPath + "/apply-rules", {{"line_ids", {lineIds[1], lineIds[2]}}}, token);
  // 100.00 plus 15% tax is 115.00, exactly the deposit, so the match below settles the invoice in
  // full. It is created after the rules have been applied.
  auto openInvoice = s.post(base + "/invoices",
                            {{"client_id", std::stoll(client)},
                             {"status", "sent"},
                             {"issue_date", "2026-05-01"},
                             {"tax_rate", 15},
                             {"items", {{{"description", "Matched"}, {"quantity", 1}, {"unit_price", "100.00"}}}}},
                            token);
  const std::string depositPath = base + "/bank-lines/" + lineIds[2].dump();
  replies["bankLineCandidates"] = s.get(depositPath + "/candidates", token);
  replies["matchBankLine"] = s.post(depositPath + "/match",
                                    {{"settlements",
                                      {{{"document_type", "invoice"},
                                        {"document_id", openInvoice.body["data"]["invoice"]["id"]},
                                        {"amount", "115.00"}}}}},
                                    token);
  // Undoes the match so that both operations are covered, and leaves the deposit unmatched when
  // the reconciliation starts.
  replies["unmatchBankLine"] = s.post(depositPath + "/unmatch", {{"reason", "Contract"}}, token);
  // The closing balance of -55.00 is the sum of the two fees, -25.00 and -30.00. The deposit is
  // not counted, having just been unmatched. Changing a line amount above means changing this
  // figure too.
  replies["startBankReconciliation"] =
      s.post(bankPath + "/reconciliations", {{"statement_date", "2026-05-31"}, {"closing_balance", "-55.00"}}, token);
  const std::string recPath =
      base + "/bank-reconciliations/" + replies["startBankReconciliation"].body["data"]["reconciliation"]["id"].dump();
  json recLines = json::array();
  // Ticks the lines that the start reply offers and not the ids known from above, so the ticks
  // follow what the service considers part of the reconciliation.
  for (const auto& l : replies["startBankReconciliation"].body["data"]["lines"]) recLines.push_back(l["id"]);
  replies["tickBankReconciliation"] =
      s.post(recPath + "/ticks",
             {{"line_ids", recLines},
              {"ticked", true},
              {"version", replies["startBankReconciliation"].body["data"]["reconciliation"]["version"]}},
             token);
  replies["getBankReconciliation"] = s.get(recPath, token);
  // Takes its version from the read made after the ticks, not from the start reply, because
  // ticking came between.
  replies["finishBankReconciliation"] =
      s.post(recPath + "/finish",
             {{"version", replies["getBankReconciliation"].body["data"]["reconciliation"]["version"]}}, token);
  replies["listBankReconciliations"] = s.get(bankPath + "/reconciliations", token);
  replies["unreconciledItems"] = s.get(bankPath + "/unreconciled?as_at=2026-06-30", token);
  // Undo comes last: it needs a finished reconciliation, and the two reads before it should still
  // see one.
  replies["undoBankReconciliation"] = s.post(recPath + "/undo", json::object(), token);

  const std::string sharedQuote = replies["shareQuoteLink"].body["data"]["url"];
  // Skips the six characters of "token=" and takes the rest, so ...?token=abc gives abc. The token
  // has to be the last parameter of the URL. No access token is passed, as the link alone opens
  // the quote.
  replies["publicQuote"] = s.get("/public/quotes/details?token=" + sharedQuote.substr(sharedQuote.find("token=") + 6));

  // VAT: a monthly vendor since January 2025.
  replies["getVatSettings"] = s.get(base + "/vat/settings", token);
  // Registration starts on 1 January 2025, so the return for the period ending 2025-01-31 used
  // below is the first one.
  replies["saveVatSettings"] = s.send(
      "PUT", base + "/vat/settings",
      json{{"registered", true}, {"vat_number", "4123456789"}, {"registration_date", "2025-01-01"}, {"category", "C"}}
          .dump(),
      token);
  replies["listVatCodes"] = s.get(base + "/vat/codes", token);
  // The rate starts in 2031, well after the January 2025 return read below, so it does not bear on
  // its figures.
  replies["addVatRate"] =
      s.post(base + "/vat/codes/" + replies["listVatCodes"].body["data"]["codes"][0]["id"].dump() + "/rates",
             {{"effective_from", "2031-01-01"}, {"rate", "15"}}, token);
  replies["listVatReturns"] = s.get(base + "/vat/returns", token);
  replies["getVatBox"] = s.get(base + "/vat/returns/2025-01-31/boxes/1", token);
  replies["getVatAudit"] = s.get(base + "/vat/returns/2025-01-31/audit", token);
  // The box and the audit are read before filing and the return itself after it, so the last read
  // shows the filed state.
  replies["fileVatReturn"] = s.post(base + "/vat/returns/2025-01-31/file", {{"filed_on", "2025-02-20"}}, token);
  replies["getVatReturn"] = s.get(base + "/vat/returns/2025-01-31", token);

  Validator validator(doc);
  auto ops = operations(doc);
  // Starts from the contract and looks for replies, so an operation added to openapi.json without
  // a call above fails here. The committed samples are checked in the same pass.
  for (const auto& [id, op] : ops) {
    // Adds the operationId to any failure inside this round of the loop.
    SCOPED_TRACE(id);
    auto reply = replies.find(id);
    ASSERT_NE(reply, replies.end()) << "the contract describes " << id << " but this test never calls it";
    // Checked before the body, because an error reply would otherwise produce a list of missing
    // fields that hides the real cause. The raw reply in the message shows it instead.
    ASSERT_LT(reply->second.status, 300) << id << " " << reply->second.raw;
    for (const auto& problem : validator.check(reply->second.body, op.schema)) ADD_FAILURE() << id << " " << problem;
    fs::path sample = contractDir() / "samples" / (id + ".json");
    // Reading the sample back is skipped after writing, since it would only be the reply just
    // checked. The samples folder must already exist, as ofstream creates the file but no folders.
    if (write) {
      std::ofstream(sample) << reply->second.body.dump(2) << "\n";
      continue;
    }
    json committed = readJson(sample);
    // Null means that the file could not be opened. A file that opens but does not parse passes
    // this line and fails in the validator, at the first type the schema states.
    ASSERT_FALSE(committed.is_null()) << "no sample " << sample << " (run with VESSRA_CONTRACT_WRITE=1)";
    // Checks the sample against the schema and not against this run's reply, so ids and times may
    // differ without a failure.
    for (const auto& problem : validator.check(committed, op.schema))
      ADD_FAILURE() << "sample " << sample.filename() << " " << problem << " (run with VESSRA_CONTRACT_WRITE=1)";
  }
  // The other direction: a reply stored under an id the contract lacks, a misspelt one for
  // instance, is reported. EXPECT lets the loop name every such id in one run.
  for (const auto& [id, reply] : replies) EXPECT_TRUE(ops.count(id)) << id << " is called but not described";
}

}  // namespace
}  // namespace vessra::test
