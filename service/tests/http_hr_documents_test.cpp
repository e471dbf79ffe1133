// HR documents over HTTP: bodies cleaned on every write, contracts for the business's own
// people only, the signing link's rules (unknown, another contract's, spent), and the
// e-mailed copies carrying their PDF.
#include "security/crypto.hpp"
#include "store/store.hpp"
#include "support/fixture.hpp"
#include "support/outbox.hpp"

namespace vessra::test {
namespace {

// Runs a real service process per test and talks to it over HTTP, checking contracts, templates,
// signing links and who may read HR records. Tests begin with business(), which registers an
// owner, adds one employee and hands back the token and ids that later requests are built from.
// Some tests also open the store on the service's own database file, to plant rows that no request
// here creates or to see what was really saved. The signing test is one long sequence in which
// each step relies on the state left by the one before, so its order matters.
class HrDocumentsTest : public ServiceTest {};

// Builds the text a browser would send for a drawn signature or an embedded picture. With no
// argument it wraps the fixture's default PNG; the image limit test passes one with a huge
// declared size instead.
std::string pngDataUrl(const std::string& png = pngBytes()) {
  std::string b64 = crypto::base64UrlEncode(png);
  // The encoder uses the URL-safe alphabet, while a data URL carries standard base64, so '-'
  // becomes '+' and '_' becomes '/'. The loop that follows pads to a multiple of four: 10
  // characters gain two '=' and 12 gain none.
  for (char& c : b64) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (b64.size() % 4) b64 += '=';
  return "data:image/png;base64," + b64;
}

// The portfolio id is kept as text because it is pasted into paths; the employee id stays a number
// because it goes into JSON bodies. Where SQL needs the portfolio id, the tests convert it with
// std::stoll.
struct Business {
  std::string token, portfolio;
  long long employee = 0;
};

Business business(ServiceProcess& s, const std::string& email) {
  json owner = registerUser(s, email, "Co " + email);
  Business b{accessToken(owner), owner["portfolio"]["id"].dump()};
  auto e = s.post("/portfolios/" + b.portfolio + "/employees",
                  {{"first_name", "Thandi"},
                   {"last_name", "Mokoena"},
                   {"email", "t@example.co.za"},
                   {"phone", "0821234567"},
                   {"position", "Clerk"},
                   {"department", "Ops"},
                   {"start_date", "2026-01-05"}},
                  b.token);
  // EXPECT is used because ASSERT macros return without a value and cannot stand in a function
  // that returns one. The raw reply is printed so a failed setup explains itself.
  EXPECT_EQ(e.status, 201) << e.raw;
  b.employee = e.body["data"]["employee"]["id"].get<long long>();
  return b;
}

// Sends one hostile body through two separate write paths, a template and a contract, and compares
// what the service stored with a literal expected result.
TEST_F(HrDocumentsTest, BodiesAreCleanedOnWrite) {
  ServiceProcess s;
  auto b = business(s, "a@example.com");
  // Each piece tries a different route: event handler attributes, a script element, a javascript:
  // link beside a normal https one, an svg with a child element, a broken image with a handler, an
  // inline style and a comment.
  const std::string hostile =
      "<h2 onclick=x>Terms</h2><script>alert(1)</script><p>a <a href=\"javascript:alert(1)\">l</a> "
      "<a href=\"https://ok.example\">ok</a></p><svg onload=alert(1)><circle r=\"1\"/></svg><img src=x "
      "onerror=alert(1)>"
      "<table><tr><td colspan=\"2\" style=\"x\">c</td></tr></table><!-- note -->";
  auto t =
      s.post("/portfolios/" + b.portfolio + "/contracts/templates", {{"title", "T"}, {"body_html", hostile}}, b.token);
  ASSERT_EQ(t.status, 201) << t.raw;
  std::string body = t.body["data"]["template"]["body_html"];
  // Script and svg go together with their contents, while the bad link loses its href and keeps
  // its text "l". The https link gains a rel attribute, colspan survives where style does not, and
  // the table comes back with the tbody an HTML parser inserts. The image stays as a bare tag,
  // without src or onerror.
  EXPECT_EQ(body,
            "<h2>Terms</h2><p>a <a>l</a> <a href=\"https://ok.example\" rel=\"noopener noreferrer\">ok</a></p>"
            "<img><table><tbody><tr><td colspan=\"2\">c</td></tr></tbody></table>");

  auto c = s.post("/portfolios/" + b.portfolio + "/contracts",
                  {{"contract_type", "employee"}, {"employee_id", b.employee}, {"title", "C"}, {"body_html", hostile}},
                  b.token);
  ASSERT_EQ(c.status, 201) << c.raw;
  // Comparing with the template's result rather than a second literal ties the two write paths
  // together: a change to the cleaning of one alone fails here.
  EXPECT_EQ(c.body["data"]["contract"]["body_html"], body);
}

// Covers the three writes that take a body here: creating a template, creating a contract and
// patching a contract. The limit has to be judged on pixel dimensions, since the size of the
// upload gives no hint of the decoded size.
TEST_F(HrDocumentsTest, ImagesInBodiesKeepToTheUploadLimits) {
  ServiceProcess s;
  auto b = business(s, "a@example.com");
  const std::string base = "/portfolios/" + b.portfolio + "/contracts";
  // A 20 000 x 20 000 image is a few kilobytes as a PNG and 1.6 GB once decoded.
  const std::string huge = "<p>Terms</p><p><img src=\"" + pngDataUrl(pngBytes(20'000, 20'000)) + "\"></p>";
  // The same markup with a small picture is accepted first, which shows that the refusals below
  // come from the dimensions and not from embedded images as such.
  const std::string small = "<p>Terms</p><p><img src=\"" + pngDataUrl(pngBytes()) + "\"></p>";
  auto t = s.post(base + "/templates", {{"title", "T"}, {"body_html", small}}, b.token);
  ASSERT_EQ(t.status, 201) << t.raw;
  auto c = s.post(base, {{"employee_id", b.employee}, {"title", "C"}, {"body_html", small}}, b.token);
  ASSERT_EQ(c.status, 201) << c.raw;
  // All three requests are sent while the list is being built, before the first check runs. The
  // PATCH carries the contract's current version, so that a stale version cannot be the reason for
  // its refusal.
  for (const auto& r :
       {s.post(base + "/templates", {{"title", "T"}, {"body_html", huge}}, b.token),
        s.post(base, {{"employee_id", b.employee}, {"title", "C"}, {"body_html", huge}}, b.token),
        s.send("PATCH", base + "/" + c.body["data"]["contract"]["id"].dump(),
               json({{"body_html", huge}, {"version", c.body["data"]["contract"]["version"]}}).dump(), b.token)}) {
    EXPECT_EQ(r.status, 422) << r.raw;
    // The message is checked as well as the status, because a 422 could equally come from another
    // field.
    EXPECT_NE(r.raw.find("An image in the text has too many pixels"), std::string::npos) << r.raw;
  }
  auto kept = s.get(base + "/" + c.body["data"]["contract"]["id"].dump(), b.token);
  // The refused PATCH must leave the small picture's body in place, exactly as the create reply
  // returned it.
  EXPECT_EQ(kept.body["data"]["contract"]["body_html"], c.body["data"]["contract"]["body_html"]);
}

TEST_F(HrDocumentsTest, ContractsNameTheBusinesssOwnPeople) {
  ServiceProcess s;
  auto a = business(s, "a@example.com");
  // A second business in the same service, so its employee id is real but belongs to another
  // portfolio.
  auto other = business(s, "b@example.com");
  const std::string base = "/portfolios/" + a.portfolio + "/contracts";
  // The body is held as raw text so that broken JSON can be sent too. A null field means that no
  // field error is expected in the reply.
  struct Case {
    std::string body;
    int status;
    const char* field;
  };
  // In order: another business's employee, an id that is a word, an empty title, a client contract
  // that names no client, and JSON cut off in the middle. The first four can be parsed and give
  // 422 with the field at fault; the last cannot and gives 400.
  for (const Case& c : std::vector<Case>{
           {json({{"employee_id", other.employee}, {"title", "x"}}).dump(), 422, "employee_id"},
           {json({{"employee_id", "seven"}, {"title", "x"}}).dump(), 422, "employee_id"},
           {json({{"employee_id", a.employee}, {"title", ""}}).dump(), 422, "title"},
           {json({{"contract_type", "client"}, {"title", "x"}}).dump(), 422, "client_id"},
           {"{\"title\": ", 400, nullptr},
       }) {
    auto r = s.send("POST", base, c.body, a.token);
    EXPECT_EQ(r.status, c.status) << c.body << " -> " << r.raw;
    if (c.field) {
      EXPECT_TRUE(r.body["errors"].contains(c.field)) << r.raw;
    }
  }
  auto list = s.get(base, a.token);
  // An empty list shows that none of the refused requests left a contract behind.
  EXPECT_EQ(list.body["data"]["contracts"].size(), 0u);
}

// Adds an existing account to the business with a base role, as an accepted invitation would.
std::string joinAs(ServiceProcess& s, const Business& b, const std::string& email, const std::string& role) {
  json user = registerUser(s, email);
  long long uid = user["user"]["id"], pid = std::stoll(b.portfolio);
  // Opens the database file of the running service and inserts the membership directly, so no
  // invitation has to be sent and accepted.
  Store store(s.database(), 1);
  store.write([&](soci::session& sql) {
    sql << "INSERT INTO portfolio_members (portfolio_id, user_id, role, created_at) VALUES (:p, :u, :r, 'x')",
        soci::use(pid), soci::use(uid), soci::use(role);
  });
  // The token comes from the registration reply, which is older than the membership row. Requests
  // that succeed with it in this portfolio therefore depend on the service looking the membership
  // up, not on anything in the token.
  return accessToken(user);
}

// Salaries, ID and tax numbers, warnings and terminations are not a viewer's to read, even
// where the owner pressed "allow all"; an editor reads them.
TEST_F(HrDocumentsTest, AViewerReadsNoPayOrHrRecords) {
  ServiceProcess s;
  auto b = business(s, "a@example.com");
  const std::string p = "/portfolios/" + b.portfolio, e = std::to_string(b.employee);
  auto contract =
      s.post(p + "/contracts", {{"employee_id", b.employee}, {"title", "T"}, {"body_html", "<p>x</p>"}}, b.token);
  ASSERT_EQ(contract.status, 201) << contract.raw;
  const std::string c = contract.body["data"]["contract"]["id"].dump();
  // Granted before the two members are added, so every refusal below happens with "allow all"
  // already in force.
  ASSERT_EQ(s.post(p + "/permissions/grant-all", json::object(), b.token).status, 200);
  std::string viewer = joinAs(s, b, "viewer@example.com", "viewer");
  std::string editor = joinAs(s, b, "editor@example.com", "editor");

  // Pairs each path with the permission key its refusal must name. The key follows the kind of
  // record and not the path: an employee's payslips need Payslip.read although they sit under
  // /employees.
  const std::vector<std::pair<std::string, std::string>> reads = {
      {p + "/employees", "Employee.read"},
      {p + "/employees/" + e, "Employee.read"},
      {p + "/employees/" + e + "/tax-profile", "Employee.read"},
      {p + "/employees/" + e + "/deductions", "Employee.read"},
      {p + "/payroll/runs", "Payroll.read"},
      {p + "/payslips", "Payslip.read"},
      {p + "/employees/" + e + "/payslips", "Payslip.read"},
      {p + "/employees/" + e + "/overtime", "Overtime.read"},
      {p + "/employees/" + e + "/commissions", "Commission.read"},
      {p + "/contracts", "Contract.read"},
      {p + "/contracts/" + c, "Contract.read"},
      {"/contracts/" + c + "/pdf?unsigned=1&portfolio_id=" + b.portfolio, "Contract.read"},
      {p + "/policies", "Policy.read"},
      {p + "/warnings", "Warning.read"},
      {p + "/terminations", "Termination.read"},
  };
  // Each path is fetched by both members. The editor's 200 proves that the path is right and has
  // something to answer, so the viewer's 403 can be put down to the role.
  for (const auto& [path, key] : reads) {
    auto refused = s.get(path, viewer);
    EXPECT_EQ(refused.status, 403) << path << ": " << refused.raw;
    EXPECT_EQ(refused.body["errors"]["required_permissions"][0], key) << path;
    EXPECT_EQ(s.get(path, editor).status, 200) << path;
  }
  // Still the viewer's: everyday views such as the clients.
  EXPECT_EQ(s.get(p + "/clients", viewer).status, 200);
}

// A business from before: signing links stored in plain, pay and HR reading under the
// everyday viewing keys. After the upgrade the links still sign, viewers no longer read,
// a refusal stays a refusal, and a viewer-based role that runs payroll keeps reading it.
TEST_F(HrDocumentsTest, AnUpgradedBusinessKeepsItsLinksAndStopsViewersReading) {
  ServiceProcess s;
  auto b = business(s, "a@example.com");
  const std::string p = "/portfolios/" + b.portfolio;
  auto contract =
      s.post(p + "/contracts", {{"employee_id", b.employee}, {"title", "T"}, {"body_html", "<p>x</p>"}}, b.token);
  ASSERT_EQ(contract.status, 201) << contract.raw;
  long long contractId = contract.body["data"]["contract"]["id"];
  // Creates a custom role through the API and returns its id. The base role decides what the role
  // starts from before the rows planted below adjust it.
  auto role = [&](const std::string& name, const std::string& base) {
    auto r = s.post(p + "/roles", {{"name", name}, {"base_role", base}}, b.token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["role"]["id"].get<long long>();
  };
  long long clerkRole = role("Payroll clerk", "viewer"), limitedRole = role("Limited", "editor");
  // All three join with a base role only; the clerk and the limited member are linked to their
  // custom roles further down, by the UPDATE on role_id.
  std::string viewer = joinAs(s, b, "viewer@example.com", "viewer");
  std::string clerk = joinAs(s, b, "clerk@example.com", "viewer");
  std::string limited = joinAs(s, b, "limited@example.com", "editor");

  const std::string legacyToken = "legacy-plain-token-0123456789";
  long long pid = std::stoll(b.portfolio);
  {
    // The block closes this store before the second service starts on the same database.
    Store store(s.database(), 1);
    store.write([&](soci::session& sql) {
      // Writes one override for a role within this portfolio: 1 allows the key and 0 refuses it.
      auto grant = [&](long long roleId, const std::string& key, int allowed) {
        sql << "INSERT INTO role_permissions (portfolio_id, role_id, permission_key, allowed, updated_at) "
               "VALUES (:p, :r, :k, :a, 'x')",
            soci::use(pid), soci::use(roleId), soci::use(key), soci::use(allowed);
      };
      // The built-in viewer role belongs to no portfolio, so its id is looked up by a null
      // portfolio_id and its base role.
      long long viewerRole = 0;
      sql << "SELECT id FROM roles WHERE portfolio_id IS NULL AND base_role = 'viewer'", soci::into(viewerRole);
      // Three different cases for the upgrade. The viewer role's right to view payroll must not
      // turn into reading, the clerk's right to create payroll must bring reading with it, and the
      // limited role's refusal on employees must survive.
      grant(viewerRole, "Payroll.view", 1);
      grant(clerkRole, "Payroll.create", 1);
      grant(limitedRole, "Employee.view", 0);
      sql << "INSERT INTO permission_grants (portfolio_id, user_id, permission_key, allowed, updated_at) "
             "VALUES (:p, 0, 'Employee.view', 1, 'x')",
          soci::use(pid);
      // Spelling out the pair type on the first entry lets the second be a bare braced pair. The
      // loop copies both values into named variables, which soci::use needs because it binds by
      // reference.
      for (auto [email, roleId] :
           {std::pair<std::string, long long>{"clerk@example.com", clerkRole}, {"limited@example.com", limitedRole}})
        sql << "UPDATE portfolio_members SET role_id = :r WHERE user_id = (SELECT id FROM users WHERE email = :e)",
            soci::use(roleId), soci::use(email);
      // Back to the schema before the step: the token in plain, no hash column.
      sql << "DROP INDEX contracts_sign_token_hash";
      // The index on this column is dropped one statement earlier, because a database may refuse
      // to drop a column that is still indexed.
      sql << "ALTER TABLE contracts DROP COLUMN sign_token_hash";
      // The far expiry date and the "sent" status keep the planted link usable, so a failure to
      // open it after the upgrade cannot be blamed on its age or state.
      sql << "UPDATE contracts SET sign_token = :t, sign_token_expires_at = '2999-01-01T00:00:00Z', status = 'sent' "
             "WHERE id = :id",
          soci::use(legacyToken), soci::use(contractId);
      // With its record gone, the step counts as not yet applied and runs again when the next
      // process opens this database.
      sql << "DELETE FROM schema_migrations WHERE name = '0018_access'";
    });
  }
  // Starts a second service on the same database and data directory. The first is still running,
  // but every request from here on goes to the new one.
  ServiceProcess upgraded({{}, {"--db", s.database(), "--data", s.dataDir().string()}});

  // The link in the old message has to keep working with the very same token, even though the way
  // it is stored has changed.
  auto read = upgraded.get("/contracts/sign?token=" + legacyToken);
  EXPECT_EQ(read.status, 200) << read.raw;
  EXPECT_EQ(upgraded.get(p + "/contracts", b.token).raw.find(legacyToken), std::string::npos);
  EXPECT_EQ(upgraded.get(p + "/employees", viewer).status, 403);
  EXPECT_EQ(upgraded.get(p + "/payroll/runs", viewer).status, 403);
  // The clerk and the viewer share the base role "viewer"; the payroll override on the clerk's
  // role makes the difference. It covers payroll alone, so the employees stay closed to the clerk.
  EXPECT_EQ(upgraded.get(p + "/payroll/runs", clerk).status, 200);
  EXPECT_EQ(upgraded.get(p + "/employees", clerk).status, 403);
  // The refusal stored as 0 outweighs what the editor base would allow. The payroll request after
  // it shows that the rest of the editor's reading is intact.
  EXPECT_EQ(upgraded.get(p + "/employees", limited).status, 403);
  EXPECT_EQ(upgraded.get(p + "/payroll/runs", limited).status, 200);
  EXPECT_EQ(upgraded.get(p + "/employees", b.token).status, 200);
}

// Follows one contract from sending to a replaced link, refused attempts, signing, PDF and e-mail.
// The refusals come before the signing because a successful signature spends the link.
TEST_F(HrDocumentsTest, ASigningLinkSignsOnceItsOwnContract) {
  ServiceProcess s;
  auto b = business(s, "a@example.com");
  const std::string base = "/portfolios/" + b.portfolio + "/contracts";
  auto make = [&](const char* title) {
    auto c = s.post(base, {{"employee_id", b.employee}, {"title", title}, {"body_html", "<p>x</p>"}}, b.token);
    EXPECT_EQ(c.status, 201) << c.raw;
    return c.body["data"]["contract"]["id"].get<long long>();
  };
  // The second contract is neither sent nor signed. It serves as the wrong contract for the first
  // one's link, and later as the unsigned one for the PDF and e-mail rules.
  long long first = make("First"), second = make("Second");
  auto sent =
      s.post("/contracts/" + std::to_string(first) + "/send?portfolio_id=" + b.portfolio, json::object(), b.token);
  ASSERT_EQ(sent.status, 200) << sent.raw;
  std::string token = sent.body["data"]["sign_token"];
  EXPECT_EQ(sent.body["data"]["status"], "sent");
  // Only its sender sees the link, in that reply: the records show that one exists, and the
  // database holds the token's hash alone.
  for (const auto& listed : {s.get(base, b.token), s.get(base + "/" + std::to_string(first), b.token)}) {
    EXPECT_EQ(listed.raw.find(token), std::string::npos);
    EXPECT_NE(listed.raw.find("\"has_signing_link\":true"), std::string::npos) << listed.raw;
  }
  {
    Store store(s.database(), 1);
    int plain = 0, hashed = 0;
    store.read([&](soci::session& sql) {
      sql << "SELECT COUNT(*) FROM contracts WHERE sign_token = :t", soci::use(token), soci::into(plain);
      // The test hashes the token itself, so it pins the stored form as the SHA-256 hex of the
      // token. The hash has its own variable because soci::use keeps a reference to it.
      std::string hash = crypto::sha256Hex(token);
      sql << "SELECT COUNT(*) FROM contracts WHERE sign_token_hash = :h", soci::use(hash), soci::into(hashed);
    });
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(hashed, 1);
  }
  // "Copy Link" later mints a fresh link; the one sent before stops working.
  auto minted = s.post(base + "/" + std::to_string(first) + "/signing-link", json::object(), b.token);
  ASSERT_EQ(minted.status, 200) << minted.raw;
  std::string fresh = minted.body["data"]["sign_token"];
  EXPECT_NE(minted.body["data"]["sign_url"].get<std::string>().find(fresh), std::string::npos);
  // A replaced link answers 404, just as an unknown one does. From here on the test uses the fresh
  // token.
  EXPECT_EQ(s.get("/contracts/sign?token=" + token).status, 404);
  token = fresh;

  auto read = s.get("/contracts/sign?token=" + token);
  ASSERT_EQ(read.status, 200) << read.raw;
  EXPECT_EQ(read.body["data"]["employee_name"], "Thandi Mokoena");
  EXPECT_FALSE(read.body["data"].contains("sign_token"));

  // A complete, valid request. Each bad case below copies it and changes one value, so the refusal
  // can be traced to that value.
  json signing = {{"contract_id", first}, {"name", "Thandi Mokoena"}, {"signature_data_url", pngDataUrl()}};
  EXPECT_EQ(s.get("/contracts/sign?token=nope").status, 404);
  EXPECT_EQ(s.post("/contracts/sign?token=nope", signing).status, 404);
  json wrong = signing;
  wrong["contract_id"] = second;
  // The token is valid but belongs to the first contract, so naming the second is a 422 and not a
  // 404.
  EXPECT_EQ(s.post("/contracts/sign?token=" + token, wrong).status, 422);
  json notPng = signing;
  notPng["signature_data_url"] = "data:image/svg+xml;base64,PHN2Zz4=";
  EXPECT_EQ(s.post("/contracts/sign?token=" + token, notPng).status, 422);

  // A member's session cannot sign, even holding the link.
  auto asMember = s.send("POST", "/contracts/sign?token=" + token, signing.dump(), b.token);
  EXPECT_EQ(asMember.status, 403) << asMember.raw;

  // Sent without a session, since the link is all the signer has. It also shows that the refused
  // attempts above did not spend the link.
  auto signed_ = s.post("/contracts/sign?token=" + token, signing);
  ASSERT_EQ(signed_.status, 200) << signed_.raw;
  EXPECT_EQ(signed_.body["data"]["signature"]["signer_name"], "Thandi Mokoena");
  EXPECT_EQ(signed_.body["data"]["signature"]["ip"], "127.0.0.1");
  // A spent link gives 409 and not 404: it is still known, but its contract is signed. Sending
  // that contract again is refused for the same reason.
  EXPECT_EQ(s.post("/contracts/sign?token=" + token, signing).status, 409);
  EXPECT_EQ(s.post("/contracts/" + std::to_string(first) + "/send?portfolio_id=" + b.portfolio, json::object(), b.token)
                .status,
            409);

  // The signed PDF exists only once signed.
  auto pdf = s.get("/contracts/" + std::to_string(first) + "/pdf?portfolio_id=" + b.portfolio, b.token);
  EXPECT_EQ(pdf.status, 200);
  // rfind with start position 0 can match nowhere but at the beginning, so this is a prefix check.
  EXPECT_EQ(pdf.raw.rfind("%PDF", 0), 0u);
  // Without unsigned=1 the request means the signed copy, which the second contract does not have.
  // The same path with unsigned=1 then succeeds.
  EXPECT_EQ(s.get("/contracts/" + std::to_string(second) + "/pdf?portfolio_id=" + b.portfolio, b.token).status, 409);
  EXPECT_EQ(
      s.get("/contracts/" + std::to_string(second) + "/pdf?unsigned=1&portfolio_id=" + b.portfolio, b.token).status,
      200);

  // E-mailing carries the copy asked for as a PDF; the signed copy of an unsigned contract is
  // refused and nothing is mailed.
  auto mailPdf = [&](long long id, const std::string& query) {
    // The query is appended after portfolio_id, so a caller's addition has to begin with '&'.
    return s.post("/contracts/" + std::to_string(id) + "/email-pdf?portfolio_id=" + b.portfolio + query, json::object(),
                  b.token);
  };
  // Counted just before the refused request, so that mail sent earlier in the test does not
  // matter.
  std::size_t before = outboxMessages(s).size();
  EXPECT_EQ(mailPdf(second, "").status, 409);
  EXPECT_EQ(outboxMessages(s).size(), before);
  auto unsignedCopy = mailPdf(second, "&unsigned=1");
  EXPECT_EQ(unsignedCopy.status, 200) << unsignedCopy.raw;
  auto signedCopy = mailPdf(first, "");
  EXPECT_EQ(signedCopy.status, 200) << signedCopy.raw;
  // Every message to the employee is tried against both file names, and those without a matching
  // attachment add nothing.
  int attached = 0;
  for (const auto& m : outboxMessagesTo(s, "t@example.co.za"))
    for (long long id : {first, second})
      if (auto bytes = attachment(m, "contract-" + std::to_string(id) + ".pdf"); !bytes.empty()) {
        EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
        ++attached;
      }
  // The signed copy mailed on signing, then the two asked for.
  EXPECT_EQ(attached, 3);
  // The contract's title, chosen by a member, never opens a subject.
  for (const auto& m : outboxMessagesTo(s, "t@example.co.za")) {
    auto at = m.find("\r\nSubject: ");
    ASSERT_NE(at, std::string::npos);
    // 11 is the length of "\r\nSubject: ", two for the line break and nine for the rest. The
    // search for the end starts at + 2 to step over the line break that opened the header.
    std::string subject = m.substr(at + 11, m.find("\r\n", at + 2) - at - 11);
    bool fixedStart = subject.rfind("Please sign a contract from ", 0) == 0 ||
                      subject.rfind("Contract from ", 0) == 0 || subject.rfind("Signed contract from ", 0) == 0;
    EXPECT_TRUE(fixedStart) << subject;
  }
}

}  // namespace
}  // namespace vessra::test
