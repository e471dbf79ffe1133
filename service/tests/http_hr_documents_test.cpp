// HR documents over HTTP: bodies cleaned on every write, contracts for the business's own
// people only, the signing link's rules (unknown, another contract's, spent), and the
// e-mailed copies carrying their PDF.
#include "security/crypto.hpp"
#include "support/fixture.hpp"
#include "support/outbox.hpp"

namespace vessra::test {
namespace {

class HrDocumentsTest : public ServiceTest {};

std::string pngDataUrl(const std::string& png = pngBytes()) {
  std::string b64 = crypto::base64UrlEncode(png);
  for (char& c : b64) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (b64.size() % 4) b64 += '=';
  return "data:image/png;base64," + b64;
}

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
  EXPECT_EQ(e.status, 201) << e.raw;
  b.employee = e.body["data"]["employee"]["id"].get<long long>();
  return b;
}

TEST_F(HrDocumentsTest, BodiesAreCleanedOnWrite) {
  ServiceProcess s;
  auto b = business(s, "a@example.com");
  const std::string hostile =
      "<h2 onclick=x>Terms</h2><script>alert(1)</script><p>a <a href=\"javascript:alert(1)\">l</a> "
      "<a href=\"https://ok.example\">ok</a></p><svg onload=alert(1)><circle r=\"1\"/></svg><img src=x "
      "onerror=alert(1)>"
      "<table><tr><td colspan=\"2\" style=\"x\">c</td></tr></table><!-- note -->";
  auto t =
      s.post("/portfolios/" + b.portfolio + "/contracts/templates", {{"title", "T"}, {"body_html", hostile}}, b.token);
  ASSERT_EQ(t.status, 201) << t.raw;
  std::string body = t.body["data"]["template"]["body_html"];
  EXPECT_EQ(body,
            "<h2>Terms</h2><p>a <a>l</a> <a href=\"https://ok.example\" rel=\"noopener noreferrer\">ok</a></p>"
            "<img><table><tbody><tr><td colspan=\"2\">c</td></tr></tbody></table>");

  auto c = s.post("/portfolios/" + b.portfolio + "/contracts",
                  {{"contract_type", "employee"}, {"employee_id", b.employee}, {"title", "C"}, {"body_html", hostile}},
                  b.token);
  ASSERT_EQ(c.status, 201) << c.raw;
  EXPECT_EQ(c.body["data"]["contract"]["body_html"], body);
}

TEST_F(HrDocumentsTest, ImagesInBodiesKeepToTheUploadLimits) {
  ServiceProcess s;
  auto b = business(s, "a@example.com");
  const std::string base = "/portfolios/" + b.portfolio + "/contracts";
  // A 20 000 x 20 000 image is a few kilobytes as a PNG and 1.6 GB once decoded.
  const std::string huge = "<p>Terms</p><p><img src=\"" + pngDataUrl(pngBytes(20'000, 20'000)) + "\"></p>";
  const std::string small = "<p>Terms</p><p><img src=\"" + pngDataUrl(pngBytes()) + "\"></p>";
  auto t = s.post(base + "/templates", {{"title", "T"}, {"body_html", small}}, b.token);
  ASSERT_EQ(t.status, 201) << t.raw;
  auto c = s.post(base, {{"employee_id", b.employee}, {"title", "C"}, {"body_html", small}}, b.token);
  ASSERT_EQ(c.status, 201) << c.raw;
  for (const auto& r : {s.post(base + "/templates", {{"title", "T"}, {"body_html", huge}}, b.token),
                        s.post(base, {{"employee_id", b.employee}, {"title", "C"}, {"body_html", huge}}, b.token),
                        s.send("PATCH", base + "/" + c.body["data"]["contract"]["id"].dump(),
                               json({{"body_html", huge}}).dump(), b.token)}) {
    EXPECT_EQ(r.status, 422) << r.raw;
    EXPECT_NE(r.raw.find("An image in the text has too many pixels"), std::string::npos) << r.raw;
  }
  auto kept = s.get(base + "/" + c.body["data"]["contract"]["id"].dump(), b.token);
  EXPECT_EQ(kept.body["data"]["contract"]["body_html"], c.body["data"]["contract"]["body_html"]);
}

TEST_F(HrDocumentsTest, ContractsNameTheBusinesssOwnPeople) {
  ServiceProcess s;
  auto a = business(s, "a@example.com");
  auto other = business(s, "b@example.com");
  const std::string base = "/portfolios/" + a.portfolio + "/contracts";
  struct Case {
    std::string body;
    int status;
    const char* field;
  };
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
  EXPECT_EQ(list.body["data"]["contracts"].size(), 0u);
}

TEST_F(HrDocumentsTest, ASigningLinkSignsOnceItsOwnContract) {
  ServiceProcess s;
  auto b = business(s, "a@example.com");
  const std::string base = "/portfolios/" + b.portfolio + "/contracts";
  auto make = [&](const char* title) {
    auto c = s.post(base, {{"employee_id", b.employee}, {"title", title}, {"body_html", "<p>x</p>"}}, b.token);
    EXPECT_EQ(c.status, 201) << c.raw;
    return c.body["data"]["contract"]["id"].get<long long>();
  };
  long long first = make("First"), second = make("Second");
  auto sent =
      s.post("/contracts/" + std::to_string(first) + "/send?portfolio_id=" + b.portfolio, json::object(), b.token);
  ASSERT_EQ(sent.status, 200) << sent.raw;
  std::string token = sent.body["data"]["sign_token"];
  EXPECT_EQ(sent.body["data"]["status"], "sent");

  auto read = s.get("/contracts/sign?token=" + token);
  ASSERT_EQ(read.status, 200) << read.raw;
  EXPECT_EQ(read.body["data"]["employee_name"], "Thandi Mokoena");
  EXPECT_FALSE(read.body["data"].contains("sign_token"));

  json signing = {{"contract_id", first}, {"name", "Thandi Mokoena"}, {"signature_data_url", pngDataUrl()}};
  EXPECT_EQ(s.get("/contracts/sign?token=nope").status, 404);
  EXPECT_EQ(s.post("/contracts/sign?token=nope", signing).status, 404);
  json wrong = signing;
  wrong["contract_id"] = second;
  EXPECT_EQ(s.post("/contracts/sign?token=" + token, wrong).status, 422);
  json notPng = signing;
  notPng["signature_data_url"] = "data:image/svg+xml;base64,PHN2Zz4=";
  EXPECT_EQ(s.post("/contracts/sign?token=" + token, notPng).status, 422);

  auto signed_ = s.post("/contracts/sign?token=" + token, signing);
  ASSERT_EQ(signed_.status, 200) << signed_.raw;
  EXPECT_EQ(signed_.body["data"]["signature"]["signer_name"], "Thandi Mokoena");
  EXPECT_EQ(signed_.body["data"]["signature"]["ip"], "127.0.0.1");
  EXPECT_EQ(s.post("/contracts/sign?token=" + token, signing).status, 409);
  EXPECT_EQ(s.post("/contracts/" + std::to_string(first) + "/send?portfolio_id=" + b.portfolio, json::object(), b.token)
                .status,
            409);

  // The signed PDF exists only once signed.
  auto pdf = s.get("/contracts/" + std::to_string(first) + "/pdf?portfolio_id=" + b.portfolio, b.token);
  EXPECT_EQ(pdf.status, 200);
  EXPECT_EQ(pdf.raw.rfind("%PDF", 0), 0u);
  EXPECT_EQ(s.get("/contracts/" + std::to_string(second) + "/pdf?portfolio_id=" + b.portfolio, b.token).status, 409);
  EXPECT_EQ(
      s.get("/contracts/" + std::to_string(second) + "/pdf?unsigned=1&portfolio_id=" + b.portfolio, b.token).status,
      200);

  // E-mailing carries the copy asked for as a PDF; the signed copy of an unsigned contract is
  // refused and nothing is mailed.
  auto mailPdf = [&](long long id, const std::string& query) {
    return s.post("/contracts/" + std::to_string(id) + "/email-pdf?portfolio_id=" + b.portfolio + query, json::object(),
                  b.token);
  };
  std::size_t before = outboxMessages(s).size();
  EXPECT_EQ(mailPdf(second, "").status, 409);
  EXPECT_EQ(outboxMessages(s).size(), before);
  auto unsignedCopy = mailPdf(second, "&unsigned=1");
  EXPECT_EQ(unsignedCopy.status, 200) << unsignedCopy.raw;
  auto signedCopy = mailPdf(first, "");
  EXPECT_EQ(signedCopy.status, 200) << signedCopy.raw;
  int attached = 0;
  for (const auto& m : outboxMessagesTo(s, "t@example.co.za"))
    for (long long id : {first, second})
      if (auto bytes = attachment(m, "contract-" + std::to_string(id) + ".pdf"); !bytes.empty()) {
        EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
        ++attached;
      }
  EXPECT_EQ(attached, 2);
}

}  // namespace
}  // namespace vessra::test
