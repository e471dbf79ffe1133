// Policies, warnings and terminations over HTTP: bodies cleaned on every write, the business's
// own employees only, the acknowledgement link (once, unknown, expired), PDFs and PDFs by
// mail, and the paths that carry the portfolio in the query.
#include <fstream>
#include <sstream>

#include "support/fixture.hpp"
#include "support/outbox.hpp"

namespace vessra::test {
namespace {

// Adds nothing to ServiceTest. Each test starts its own ServiceProcess as a local, so no state
// passes between tests through the fixture.
class HrDocumentationTest : public ServiceTest {};

// What a test needs to act as one registered owner. The portfolio is kept as the JSON text of its
// id so that it can be joined straight into paths and queries; base is "/portfolios/" followed by
// it.
struct Business {
  std::string token, portfolio, base;
  long long employee = 0;
};

Business business(ServiceProcess& s, const std::string& email) {
  json owner = registerUser(s, email, "Co " + email);
  Business b{accessToken(owner), owner["portfolio"]["id"].dump(), ""};
  b.base = "/portfolios/" + b.portfolio;
  auto e = s.post(b.base + "/employees",
                  {{"first_name", "Thandi"},
                   {"last_name", "Mokoena"},
                   {"email", "t@example.co.za"},
                   {"phone", "0821234567"},
                   {"position", "Clerk"},
                   {"department", "Ops"},
                   {"start_date", "2026-01-05"}},
                  b.token);
  // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and so cannot
  // be used in a function that returns one.
  EXPECT_EQ(e.status, 201) << e.raw;
  b.employee = e.body["data"]["employee"]["id"].get<long long>();
  return b;
}

// Reads the .eml files under the service's data directory afresh on each call. Directory order is
// unspecified, so tests look inside a message only after checking that there is exactly one.
std::vector<std::string> outbox(const ServiceProcess& s) {
  std::vector<std::string> out;
  // With the error code passed in, a missing outbox directory gives an empty range and not an
  // exception, so "no mail yet" comes back as an empty list.
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(s.dataDir() / "outbox", ec))
    if (e.path().extension() == ".eml") {
      std::ifstream in(e.path());
      std::stringstream text;
      text << in.rdbuf();
      // Sign-up confirmations are left out; otherwise the registration done by business() would
      // upset the mail counts in the tests.
      if (!isSignUpConfirmation(text.str())) out.push_back(text.str());
    }
  return out;
}

// Turns PDF bytes into text by saving them and running pdftotext, where the "-" sends the result
// to standard output. If the tool cannot run, the result is empty and the caller's text searches
// fail.
std::string pdfText(const ServiceProcess& s, const std::string& bytes) {
  auto file = s.folder() / "document.pdf";
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before pdftotext opens it. A named stream would still be open at that point. Each call
  // overwrites the file of the one before.
  std::ofstream(file, std::ios::binary) << bytes;
  std::string out;
  FILE* pipe = popen(("pdftotext '" + file.string() + "' -").c_str(), "r");
  char buf[4096];
  while (pipe && fgets(buf, sizeof buf, pipe)) out += buf;
  if (pipe) pclose(pipe);
  return out;
}

// Gives the first header whose name matches exactly as written, capitals included, or an empty
// string when there is none.
std::string header(const Reply& r, const std::string& name) {
  for (const auto& [k, v] : r.headers)
    if (k == name) return v;
  return "";
}

// One valid body per kind, for the business's employee.
json sample(const std::string& plural, long long employee) {
  if (plural == "policies")
    return {{"employee_id", employee},
            {"policy_type", "policy"},
            {"title", "Leave Policy"},
            {"body_html", "<p>Leave rules</p>"}};
  // The warning_type is left out on purpose of the body: a test below checks that the service
  // fills in "written". The tags in the description let tests see where it is kept as typed and
  // where it is escaped.
  if (plural == "warnings")
    return {{"employee_id", employee}, {"title", "Late Arrival Warning"}, {"description", "Late <b>three</b> times."}};
  // Anything that is not "policies" or "warnings" ends up here, so a misspelt plural yields a
  // termination body and no error.
  return {{"employee_id", employee},
          {"title", "Termination Letter"},
          {"reason", "Operational requirements"},
          {"effective_date", "2026-03-31"}};
}

// The plural serves as path segment and list key, the singular as the key of one document and the
// start of its PDF file name: "/warnings", data["warnings"], data["warning"], "warning-<id>.pdf".
const std::vector<std::pair<std::string, std::string>> kKinds = {
    {"policies", "policy"}, {"warnings", "warning"}, {"terminations", "termination"}};

TEST_F(HrDocumentationTest, DocumentsAreKeptCleanAndEditedInPart) {
  ServiceProcess s;
  auto b = business(s, "a@example.com");
  // Three kinds of markup to clean: an event attribute goes while its tag stays, a script goes
  // together with its content, and a link loses its javascript: target but keeps its text.
  const std::string hostile =
      "<h2 onclick=x>Rules</h2><script>alert(1)</script><p>a <a href=\"javascript:x\">l</a></p>";
  // The employee id is sent as text here, yet the reply is compared with the number below: digits
  // in a string are accepted and come back as a number. The word "seven" is refused in the next
  // test.
  auto created = s.post(b.base + "/policies",
                        {{"employee_id", std::to_string(b.employee)},
                         {"title", "Handbook"},
                         {"policy_type", "handbook"},
                         {"body_html", hostile}},
                        b.token);
  ASSERT_EQ(created.status, 201) << created.raw;
  const json policy = created.body["data"]["policy"];
  EXPECT_EQ(policy["body_html"], "<h2>Rules</h2><p>a <a>l</a></p>");
  EXPECT_EQ(policy["status"], "draft");
  EXPECT_EQ(policy["employee_id"], b.employee);
  EXPECT_EQ(policy["first_name"], "Thandi");
  EXPECT_EQ(policy["employee_email"], "t@example.co.za");
  EXPECT_TRUE(policy["template_id"].is_null());
  const std::string item = b.base + "/policies/" + policy["id"].dump();

  // A partial update changes what it names; the body is cleaned again.
  auto patched = s.patch(item, {{"body_html", "<p onmouseover=x>New</p><iframe src=x></iframe>"}}, b.token);
  ASSERT_EQ(patched.status, 200) << patched.raw;
  EXPECT_EQ(patched.body["data"]["policy"]["body_html"], "<p>New</p>");
  EXPECT_EQ(patched.body["data"]["policy"]["title"], "Handbook");

  // Newest first, each kind under its own key with its own fields.
  ASSERT_EQ(s.post(b.base + "/policies", sample("policies", b.employee), b.token).status, 201);
  auto policies = s.get(b.base + "/policies", b.token).body["data"]["policies"];
  // Fatal, because the next line indexes the list. The handbook was made first and "Leave Policy"
  // second, so index 0 must be the latter.
  ASSERT_EQ(policies.size(), 2u);
  EXPECT_EQ(policies[0]["title"], "Leave Policy");
  auto warning = s.post(b.base + "/warnings", sample("warnings", b.employee), b.token);
  ASSERT_EQ(warning.status, 201) << warning.raw;
  // The request named no type, so this is the service's default.
  EXPECT_EQ(warning.body["data"]["warning"]["warning_type"], "written");
  // The description comes back exactly as typed, tags included. It is not cleaned like a policy
  // body; the escaping happens when the acknowledgement link shows it.
  EXPECT_EQ(warning.body["data"]["warning"]["description"], "Late <b>three</b> times.");
  auto termination = s.post(b.base + "/terminations", sample("terminations", b.employee), b.token);
  ASSERT_EQ(termination.status, 201) << termination.raw;
  EXPECT_EQ(s.get(b.base + "/terminations", b.token).body["data"]["terminations"][0]["effective_date"], "2026-03-31");

  ASSERT_EQ(s.del(item, b.token).status, 200);
  EXPECT_EQ(s.get(item, b.token).status, 404);
  // Deleting again answers 404, as reading does, and not a repeated success.
  EXPECT_EQ(s.del(item, b.token).status, 404);
}

TEST_F(HrDocumentationTest, BadInputIsRefusedAndNothingIsStored) {
  ServiceProcess s;
  auto a = business(s, "a@example.com");
  // A second business in the same service supplies ids that exist but belong to someone else,
  // which is a different case from an id that was never created.
  auto other = business(s, "b@example.com");
  auto otherTemplate =
      s.post(other.base + "/policies/templates", {{"title", "T"}, {"body_html", "<p>x</p>"}}, other.token);
  ASSERT_EQ(otherTemplate.status, 201) << otherTemplate.raw;
  // The body is ready-made text and not json, so that malformed input fits in the same table. The
  // field is null where the whole body is refused with 400 and no single field is to blame.
  struct Case {
    std::string plural, body;
    int status;
    const char* field;
  };
  // Builds a valid sample with one key altered, so a refusal can only come from that key. A null
  // value removes the key: with("terminations", "effective_date", nullptr) tests a missing date,
  // and an explicit JSON null cannot be made this way.
  auto with = [&](const std::string& plural, const char* key, json value) {
    json j = sample(plural, a.employee);
    if (value.is_null()) j.erase(key);
    else j[key] = value;
    return j.dump();
  };
  // The date 2026-02-30 has the right shape but is no calendar day. The text "[1, 2]" is valid
  // JSON but not an object, and is answered with 400 just like the text that breaks off.
  for (const Case& c : std::vector<Case>{
           {"policies", with("policies", "employee_id", other.employee), 422, "employee_id"},
           {"warnings", with("warnings", "employee_id", other.employee), 422, "employee_id"},
           {"terminations", with("terminations", "employee_id", 999999), 422, "employee_id"},
           {"policies", with("policies", "employee_id", nullptr), 422, "employee_id"},
           {"policies", with("policies", "employee_id", "seven"), 422, "employee_id"},
           {"policies", with("policies", "template_id", otherTemplate.body["data"]["template"]["id"]), 422,
            "template_id"},
           {"policies", with("policies", "title", 5), 422, "title"},
           {"policies", with("policies", "title", ""), 422, "title"},
           {"policies", with("policies", "body_html", json::array()), 422, "body_html"},
           {"warnings", with("warnings", "warning_type", "severe"), 422, "warning_type"},
           {"terminations", with("terminations", "effective_date", "2026-02-30"), 422, "effective_date"},
           {"terminations", with("terminations", "effective_date", nullptr), 422, "effective_date"},
           {"policies", "{\"title\": ", 400, nullptr},
           {"warnings", "[1, 2]", 400, nullptr},
       }) {
    auto r = s.send("POST", a.base + "/" + c.plural, c.body, a.token);
    EXPECT_EQ(r.status, c.status) << c.plural << " " << c.body << " -> " << r.raw;
    if (c.field) {
      EXPECT_TRUE(r.body["errors"].contains(c.field)) << r.raw;
    }
  }
  // Checked once after the whole table: a single document stored by any refused request would make
  // one of these lists non-empty.
  for (const auto& [plural, name] : kKinds)
    EXPECT_TRUE(s.get(a.base + "/" + plural, a.token).body["data"][plural].empty());

  // An update is held to the same rules and changes nothing when refused.
  auto made = s.post(a.base + "/policies", sample("policies", a.employee), a.token);
  const std::string item = a.base + "/policies/" + made.body["data"]["policy"]["id"].dump();
  EXPECT_EQ(s.patch(item, {{"employee_id", other.employee}}, a.token).status, 422);
  // A bad title goes together with a good body. The body must still be the old one below, which
  // shows that a refused update does not apply its valid half.
  EXPECT_EQ(s.patch(item, {{"title", ""}, {"body_html", "<p>changed</p>"}}, a.token).status, 422);
  EXPECT_EQ(s.send("PATCH", item, "{\"title\":", a.token).status, 400);
  auto kept = s.get(item, a.token).body["data"]["policy"];
  EXPECT_EQ(kept["employee_id"], a.employee);
  EXPECT_EQ(kept["body_html"], "<p>Leave rules</p>");
}

// Follows one policy from sending to acknowledgement. The order of requests matters: the replaced
// link, the reading and the refused posts all come before the one post that succeeds, since that
// one closes the document.
TEST_F(HrDocumentationTest, TheLinkAcknowledgesOnce) {
  ServiceProcess s;
  auto b = business(s, "a@example.com");
  auto created = s.post(b.base + "/policies", sample("policies", b.employee), b.token);
  const std::string id = created.body["data"]["policy"]["id"].dump();

  auto sent = s.post(b.base + "/policies/" + id + "/send", json::object(), b.token);
  ASSERT_EQ(sent.status, 200) << sent.raw;
  EXPECT_EQ(sent.body["data"]["policy"]["status"], "sent");
  EXPECT_TRUE(sent.body["data"]["policy"]["sent_at"].is_string());
  std::string url = sent.body["data"]["acknowledgement_url"];
  auto at = url.find("/acknowledge?token=");
  ASSERT_NE(at, std::string::npos) << url;
  // 19 is the length of "/acknowledge?token=", 12 for the path and 7 for "?token=", so the rest of
  // the URL is the token.
  std::string token = url.substr(at + 19);
  EXPECT_GE(token.size(), 22u);  // at least 128 bits
  auto mails = outbox(s);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].find("To: t@example.co.za"), std::string::npos);
  // The search runs over the raw message, so the link must stand there in one piece, without a
  // line break or encoding inside it.
  EXPECT_NE(mails[0].find(url), std::string::npos);

  // A second send makes a new link; the first stops working.
  auto again = s.post(b.base + "/policies/" + id + "/send", json::object(), b.token);
  std::string fresh = again.body["data"]["acknowledgement_url"];
  fresh = fresh.substr(fresh.find("token=") + 6);
  // Fatal, because with equal tokens the 404 expected for the old link would contradict the 200
  // expected for the new one.
  ASSERT_NE(fresh, token);
  EXPECT_EQ(s.get("/acknowledgements?token=" + token).status, 404);

  // No access token is passed: the link's token alone opens the document. Reading does not
  // acknowledge, as acknowledged_at is still null afterwards.
  auto read = s.get("/acknowledgements?token=" + fresh);
  ASSERT_EQ(read.status, 200) << read.raw;
  const json doc = read.body["data"]["document"];
  EXPECT_EQ(doc["kind"], "policy");
  EXPECT_EQ(doc["title"], "Leave Policy");
  EXPECT_EQ(doc["body_html"], "<p>Leave rules</p>");
  EXPECT_EQ(doc["employee_name"], "Thandi Mokoena");
  EXPECT_EQ(doc["business_name"], "Co a@example.com");
  EXPECT_TRUE(doc["acknowledged_at"].is_null());

  // Both requests are made while the list is built, before the first check runs. Reading and
  // acknowledging must give the same answer for an unknown token.
  for (const auto& r : {s.get("/acknowledgements?token=nope"), s.post("/acknowledgements", {{"token", "nope"}})}) {
    EXPECT_EQ(r.status, 404) << r.raw;
    EXPECT_EQ(r.body["message"], "Acknowledgement link not found");
  }
  // A refused post must not use up the link, since the same token is accepted a few lines further
  // on.
  EXPECT_EQ(s.post("/acknowledgements", {{"token", fresh}, {"name", 7}}).status, 422);
  EXPECT_EQ(s.send("POST", "/acknowledgements", "{\"token\":").status, 400);

  auto done = s.post("/acknowledgements", {{"token", fresh}, {"name", "Thandi M."}});
  ASSERT_EQ(done.status, 200) << done.raw;
  EXPECT_TRUE(done.body["data"]["document"]["acknowledged_at"].is_string());
  // A used link is still recognised: it answers 409 with its own message, unlike the replaced
  // link, which answers 404.
  auto twice = s.post("/acknowledgements", {{"token", fresh}});
  EXPECT_EQ(twice.status, 409);
  EXPECT_EQ(twice.body["message"], "This document has already been acknowledged.");

  auto stored = s.get(b.base + "/policies/" + id, b.token).body["data"]["policy"];
  EXPECT_EQ(stored["status"], "acknowledged");
  EXPECT_EQ(stored["acknowledged_by_name"], "Thandi M.");
  EXPECT_EQ(stored["acknowledged_at"], done.body["data"]["document"]["acknowledged_at"]);
  // What was acknowledged stays as it was.
  EXPECT_EQ(s.patch(b.base + "/policies/" + id, {{"title", "Other"}}, b.token).status, 409);
  auto notes = s.get(b.base + "/notifications", b.token);
  ASSERT_EQ(notes.status, 200) << notes.raw;
  // The raw reply is searched, where quotes inside a JSON string are escaped, so the pattern holds
  // a backslash before each quote.
  EXPECT_NE(notes.raw.find("Thandi M. acknowledged \\\"Leave Policy\\\"."), std::string::npos) << notes.raw;
}

TEST_F(HrDocumentationTest, ExpiredLinksAndMissingAddressesAreRefused) {
  ServiceProcess s;
  auto b = business(s, "a@example.com");
  auto warning = s.post(b.base + "/warnings", sample("warnings", b.employee), b.token);
  const std::string id = warning.body["data"]["warning"]["id"].dump();
  auto sent = s.post(b.base + "/warnings/" + id + "/send", json::object(), b.token);
  ASSERT_EQ(sent.status, 200) << sent.raw;
  std::string url = sent.body["data"]["acknowledgement_url"];
  std::string token = url.substr(url.find("token=") + 6);

  // A warning's description is shown as escaped paragraphs.
  auto read = s.get("/acknowledgements?token=" + token);
  EXPECT_EQ(read.body["data"]["document"]["body_html"], "<p>Late &lt;b&gt;three&lt;/b&gt; times.</p>");

  // Opens the running service's own database to move the expiry into the past instead of waiting
  // for it. The update has no WHERE clause; the only link at this point is the warning's.
  Store store(s.database(), 1);
  store.write(
      [&](soci::session& sql) { sql << "UPDATE acknowledgement_links SET expires_at = '2020-01-01T00:00:00Z'"; });
  // An expired link is told apart from an unknown one: 410 with its own message, for reading and
  // acknowledging alike.
  for (const auto& r : {s.get("/acknowledgements?token=" + token), s.post("/acknowledgements", {{"token", token}})}) {
    EXPECT_EQ(r.status, 410) << r.raw;
    EXPECT_EQ(r.body["message"], "This acknowledgement link has expired.");
  }
  EXPECT_EQ(s.get(b.base + "/warnings/" + id, b.token).body["data"]["warning"]["status"], "sent");

  // No address on record: nothing is sent and the document stays a draft.
  auto mailsBefore = outbox(s).size();
  auto t = s.post(b.base + "/terminations", sample("terminations", b.employee), b.token);
  const std::string tid = t.body["data"]["termination"]["id"].dump();
  // The address is blanked after the termination was created, so the refusals below come from the
  // mailing step. Both ways of mailing are tried: the link and the PDF.
  store.write([&](soci::session& sql) { sql << "UPDATE employees SET email = ''"; });
  for (const auto& r :
       {s.post(b.base + "/terminations/" + tid + "/send", json::object(), b.token),
        s.post("/terminations/" + tid + "/email-pdf?portfolio_id=" + b.portfolio, json::object(), b.token)}) {
    EXPECT_EQ(r.status, 422) << r.raw;
    EXPECT_EQ(r.body["message"], "This employee has no e-mail address");
  }
  EXPECT_EQ(s.get(b.base + "/terminations/" + tid, b.token).body["data"]["termination"]["status"], "draft");
  EXPECT_EQ(outbox(s).size(), mailsBefore);
}

TEST_F(HrDocumentationTest, PdfsShowTheDocumentAndGoOutAsAttachments) {
  ServiceProcess s;
  auto b = business(s, "a@example.com");
  for (const auto& [plural, name] : kKinds) {
    auto made = s.post(b.base + "/" + plural, sample(plural, b.employee), b.token);
    ASSERT_EQ(made.status, 201) << made.raw;
    const std::string id = made.body["data"][name]["id"].dump();
    // The path has no "/portfolios/" prefix; the portfolio travels in the query.
    const std::string path = "/" + plural + "/" + id + "/pdf?portfolio_id=" + b.portfolio;
    auto pdf = s.get(path, b.token);
    ASSERT_EQ(pdf.status, 200) << pdf.raw.substr(0, 200);
    EXPECT_EQ(pdf.contentType, "application/pdf");
    EXPECT_EQ(header(pdf, "Content-Disposition"), "attachment; filename=\"" + name + "-" + id + ".pdf\"");
    std::string text = pdfText(s, pdf.raw);
    EXPECT_NE(text.find(sample(plural, b.employee)["title"].get<std::string>()), std::string::npos) << text;
    EXPECT_NE(text.find("Thandi Mokoena"), std::string::npos) << text;
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // "begins with inline;". A missing header gives an empty string and fails the check.
    EXPECT_EQ(header(s.get(path + "&inline=1", b.token), "Content-Disposition").rfind("inline;", 0), 0u);
  }
  auto terminations = s.get(b.base + "/terminations", b.token).body["data"]["terminations"];
  const std::string id = terminations[0]["id"].dump();
  auto mailed = s.post("/terminations/" + id + "/email-pdf?portfolio_id=" + b.portfolio, json::object(), b.token);
  ASSERT_EQ(mailed.status, 200) << mailed.raw;
  EXPECT_EQ(mailed.body["data"]["sent_to"], "t@example.co.za");
  auto mails = outbox(s);
  // One mail in all: fetching the PDFs above, as download or inline, sent nothing.
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].find("Content-Type: multipart/mixed"), std::string::npos);
  EXPECT_NE(mails[0].find("filename=\"termination-" + id + ".pdf\""), std::string::npos);
  // Seven base64 characters hold 42 bits: the 40 of these five bytes and the top two of the sixth,
  // which are zero for a digit. The match needs the encoding to start at the first byte of the
  // PDF.
  EXPECT_NE(mails[0].find("JVBERi0"), std::string::npos);  // "%PDF-" in base64
}

TEST_F(HrDocumentationTest, LettersNameTheBusinessAndATerminationEndsTheEmployment) {
  ServiceProcess s;
  auto b = business(s, "a@example.com");
  // The day-first date must be refused without touching the employee. This has to run before the
  // valid termination below, which changes the status for good.
  json badDate = sample("terminations", b.employee);
  badDate["effective_date"] = "31/03/2026";
  EXPECT_EQ(s.post(b.base + "/terminations", badDate, b.token).status, 422);
  EXPECT_EQ(s.get(b.base + "/employees/" + std::to_string(b.employee), b.token).body["data"]["employee"]["status"],
            "active");

  // Pairs a kind with phrases its PDF must contain. Each phrase is searched for whole, so it has
  // to come out of pdftotext on one line.
  struct Case {
    std::string plural, name;
    std::vector<std::string> shown;
  };
  // Some phrases are derived from the sample: the default type "written" prints as "Written
  // warning", and 2026-03-31 prints as "31 March 2026". The warning comes first, while the
  // employee is still active.
  const Case cases[] = {
      {"warnings", "warning", {"Co a@example.com", "Date issued", "Written warning", "Signature:"}},
      {"terminations",
       "termination",
       {"Co a@example.com", "Date issued", "Last day of employment: 31 March 2026",
        "Reason for termination: Operational requirements", "Signature:"}},
  };
  for (const auto& c : cases) {
    auto made = s.post(b.base + "/" + c.plural, sample(c.plural, b.employee), b.token);
    ASSERT_EQ(made.status, 201) << made.raw;
    auto pdf = s.get("/" + c.plural + "/" + made.body["data"][c.name]["id"].dump() + "/pdf?portfolio_id=" + b.portfolio,
                     b.token);
    std::string text = pdfText(s, pdf.raw);
    for (const auto& expected : c.shown) EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  // The termination ended the employment, as payroll reads it.
  auto employee = s.get(b.base + "/employees/" + std::to_string(b.employee), b.token).body["data"]["employee"];
  EXPECT_EQ(employee["status"], "terminated");
  // The end date is the letter's effective_date, carried over to the employee.
  EXPECT_EQ(employee["end_date"], "2026-03-31");
}

// With uif_status_code set, posting the letter also fills the employee's termination record and
// archives the employee, with no separate request.
TEST_F(HrDocumentationTest, ATerminationLetterWithItsUifCodeWritesTheTerminationRecord) {
  ServiceProcess s;
  auto b = business(s, "a@example.com");
  json letter = sample("terminations", b.employee);
  letter["uif_status_code"] = "99";
  EXPECT_EQ(s.post(b.base + "/terminations", letter, b.token).status, 422);  // not a UIF code: nothing written
  letter["uif_status_code"] = "11";
  ASSERT_EQ(s.post(b.base + "/terminations", letter, b.token).status, 201);
  auto reply = s.get(b.base + "/employees/" + std::to_string(b.employee), b.token).body["data"];
  EXPECT_EQ(reply["termination"]["uif_status_code"], "11");
  // Taken from the letter's effective_date, as the request has no field of this name.
  EXPECT_EQ(reply["termination"]["last_day_worked"], "2026-03-31");
  EXPECT_EQ(reply["employee"]["archived"], true);
}

TEST_F(HrDocumentationTest, ADraftedWarningLetterWarns) {
  ServiceProcess s;
  auto b = business(s, "a@example.com");
  auto drafted = s.post("/ai/generate-document",
                        {{"document_type", "warning_letter"},
                         {"employee", {{"first_name", "Thandi"}, {"last_name", "Mokoena"}, {"position", "Clerk"}}},
                         {"additional_details", {{"company_name", "Karoo Traders"}, {"incident", "Late three times"}}}},
                        b.token);
  ASSERT_EQ(drafted.status, 200) << drafted.raw;
  std::string text = drafted.body["data"]["content"];
  for (const char* expected : {"Written Warning", "Dear Thandi", "formal written warning from Karoo Traders",
                               "employed as Clerk", "Late three times", "final written warning"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // Wording meant for the whole staff has no place in a letter to one person.
  EXPECT_EQ(text.find("applies to every employee"), std::string::npos) << text;
}

TEST_F(HrDocumentationTest, APolicyIssuedToEveryoneReportsWhoAcknowledged) {
  ServiceProcess s;
  auto b = business(s, "a@example.com");
  auto second = s.post(b.base + "/employees",
                       {{"first_name", "Sipho"},
                        {"last_name", "Dlamini"},
                        {"email", "s@example.co.za"},
                        {"phone", "0821234568"},
                        {"position", "Driver"},
                        {"department", "Ops"},
                        {"start_date", "2026-02-01"}},
                       b.token);
  ASSERT_EQ(second.status, 201) << second.raw;
  {
    // The inner block ends this Store's life before the service is called again. Sipho was created
    // with an address, which is then blanked directly in the database.
    Store store(s.database(), 1);
    store.write([&](soci::session& sql) { sql << "UPDATE employees SET email = '' WHERE first_name = 'Sipho'"; });
  }
  // There is no employee_id here, because a batch chooses its employees separately. The bracketed
  // placeholders are filled in for each employee's own copy.
  json policy = {{"title", "Leave Policy"},
                 {"policy_type", "policy"},
                 {"body_html", "<p>[Company Name] grants [Employee First Name] leave as [Job Title/Position].</p>"}};
  EXPECT_EQ(s.post(b.base + "/policies/batches", policy, b.token).status, 422);  // nobody chosen
  json foreign = policy;
  // One valid id beside an unknown one: the whole batch is refused. That nothing was kept shows at
  // the end, where only one batch is listed.
  foreign["employee_ids"] = {b.employee, 999999};
  EXPECT_EQ(s.post(b.base + "/policies/batches", foreign, b.token).status, 422);

  policy["all"] = true;
  policy["send"] = true;
  auto issued = s.post(b.base + "/policies/batches", policy, b.token);
  ASSERT_EQ(issued.status, 201) << issued.raw;
  auto data = issued.body["data"];
  ASSERT_EQ(data["documents"].size(), 2u);
  // Outstanding counts each document not yet acknowledged, including Sipho's, which was not
  // mailed.
  EXPECT_EQ(data["batch"]["outstanding"], 2);
  // Sipho has no address: listed as not sent, Thandi's link went out.
  ASSERT_EQ(data["not_sent"].size(), 1u) << data.dump();
  std::string thandi;
  for (const auto& d : data["documents"])
    if (d["first_name"] == "Thandi") {
      EXPECT_EQ(d["body_html"], "<p>Co a@example.com grants Thandi leave as Clerk.</p>");
      EXPECT_EQ(d["status"], "sent");
      thandi = d["id"].dump();
    }
  // Without this, a reply lacking Thandi's document would skip the checks inside the loop and pass
  // unnoticed.
  ASSERT_FALSE(thandi.empty());
  auto mails = outbox(s);
  ASSERT_EQ(mails.size(), 1u);
  auto at = mails[0].find("/acknowledge?token=");
  ASSERT_NE(at, std::string::npos);
  // More mail text may follow the token, so its end cannot be taken from the string. The cut
  // assumes 43 characters and must change if the token length does.
  std::string token = mails[0].substr(at + 19, 43);
  auto acknowledged = s.post("/acknowledgements", {{"token", token}, {"name", "Thandi Mokoena"}});
  ASSERT_EQ(acknowledged.status, 200) << acknowledged.raw << " " << token;

  auto report = s.get(b.base + "/policies/batches/" + data["batch"]["id"].dump(), b.token);
  ASSERT_EQ(report.status, 200) << report.raw;
  EXPECT_EQ(report.body["data"]["batch"]["acknowledged"], 1);
  // Two documents less one acknowledged leaves one.
  EXPECT_EQ(report.body["data"]["batch"]["outstanding"], 1);
  auto listed = s.get(b.base + "/policies/batches", b.token).body["data"]["batches"];
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["acknowledged"], 1);
}

TEST_F(HrDocumentationTest, QueryPortfolioPathsServeOnlyTheirOwnBusiness) {
  ServiceProcess s;
  auto a = business(s, "a@example.com");
  auto b = business(s, "b@example.com");
  for (const auto& [plural, name] : kKinds) {
    auto made = s.post(b.base + "/" + plural, sample(plural, b.employee), b.token);
    const std::string id = made.body["data"][name]["id"].dump();
    // Owner a asks for b's document with a's own portfolio, with b's, and with none. The answer is
    // 404 each time, the same as for a document that does not exist.
    for (const std::string& query : {"?portfolio_id=" + a.portfolio, "?portfolio_id=" + b.portfolio, std::string()}) {
      for (const auto& r : {s.get("/" + plural + "/" + id + "/pdf" + query, a.token),
                            s.post("/" + plural + "/" + id + "/email-pdf" + query, json::object(), a.token)}) {
        EXPECT_EQ(r.status, 404) << plural << query << " " << r.raw.substr(0, 200);
        EXPECT_NE(r.contentType, "application/pdf");
      }
    }
    // Its own business finds it without naming the portfolio.
    EXPECT_EQ(s.get("/" + plural + "/" + id + "/pdf", b.token).status, 200);
  }
  // Creating the documents sends no mail, and neither did any of the refused email-pdf requests.
  EXPECT_TRUE(outbox(s).empty());
}

}  // namespace
}  // namespace vessra::test
