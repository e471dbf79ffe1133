// The signing trail of contracts over HTTP: the final signed PDF is rendered once, kept with
// its SHA-256 and never changes afterwards; each step of the link is recorded; reminders
// replace the link; the employer counter-signs in the app; signed contracts are voided, not
// deleted, and stay listed once their employee is gone.
#include <cstdio>
#include <fstream>

#include "security/crypto.hpp"
#include "store/store.hpp"
#include "support/fixture.hpp"
#include "support/outbox.hpp"

namespace vessra::test {
namespace {

class SigningTrailTest : public ServiceTest {};

// The signature image goes out as a data URL, whose base64 uses the standard alphabet with
// padding, while base64UrlEncode gives the URL alphabet. The conversion swaps '-' for '+' and '_'
// for '/', then adds '=' up to a multiple of four: 10 characters become 12.
std::string pngDataUrl() {
  std::string b64 = crypto::base64UrlEncode(pngBytes());
  for (char& c : b64) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (b64.size() % 4) b64 += '=';
  return "data:image/png;base64," + b64;
}

// Text comes from the pdftotext tool, which prints to standard output because of the final "-". If
// the tool can't be run the result is empty, so callers that look for words in it fail instead of
// passing. Each call overwrites trail.pdf in the service's folder.
std::string pdfText(const ServiceProcess& s, const std::string& bytes) {
  auto file = s.folder() / "trail.pdf";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before pdftotext opens it.
  std::ofstream(file, std::ios::binary) << bytes;
  std::string out;
  FILE* pipe = popen(("pdftotext -layout '" + file.string() + "' -").c_str(), "r");
  char buf[4096];
  while (pipe && fgets(buf, sizeof buf, pipe)) out += buf;
  if (pipe) pclose(pipe);
  return out;
}

// What the tests need once business() has run: the owner's access token, the portfolio id as path
// text, the contracts path built from it, and the ids of the employee and the stored employer
// signature.
struct Setup {
  std::string token, portfolio, base;
  long long employee = 0, signature = 0;
};

// Goes through the API in the order the ids are needed: owner, then employee, then employer
// signature. Checks use EXPECT because ASSERT returns without a value and can't be used in a
// function that returns one.
Setup business(ServiceProcess& s) {
  json owner = registerUser(s, "owner@example.com", "Karoo Traders");
  Setup b{accessToken(owner), owner["portfolio"]["id"].dump(), ""};
  b.base = "/portfolios/" + b.portfolio + "/contracts";
  // The name and e-mail address given here are repeated in the tests, which look up the outbox by
  // that address and expect the name in the contract list.
  auto e = s.post("/portfolios/" + b.portfolio + "/employees",
                  {{"first_name", "Thandi"},
                   {"last_name", "Mokoena"},
                   {"email", "thandi@example.co.za"},
                   {"phone", "0821234567"},
                   {"department", "Ops"},
                   {"position", "Clerk"},
                   {"start_date", "2026-01-05"}},
                  b.token);
  EXPECT_EQ(e.status, 201) << e.raw;
  b.employee = e.body["data"]["employee"]["id"].get<long long>();
  auto sig =
      s.post(b.base + "/employer-signatures",
             {{"name", "Pieter Botha"}, {"position", "Director"}, {"signature_data_url", pngDataUrl()}}, b.token);
  EXPECT_EQ(sig.status, 201) << sig.raw;
  b.signature = sig.body["data"]["signature"]["id"].get<long long>();
  return b;
}

// Creates the contract without sending it, so a test chooses for itself how it is sent. The body
// mixes a heading, a numbered list and a table so that the rendered PDF has all three to lay out.
long long contract(ServiceProcess& s, const Setup& b) {
  auto c = s.post(
      b.base,
      {{"employee_id", b.employee},
       {"title", "Employment contract"},
       {"body_html", "<h2>Terms</h2><ol><li>Hours</li></ol><table><tr><td>Notice</td><td>30 days</td></tr></table>"}},
      b.token);
  EXPECT_EQ(c.status, 201) << c.raw;
  return c.body["data"]["contract"]["id"].get<long long>();
}

json signing(long long id) {
  return {{"contract_id", id}, {"name", "Thandi Mokoena"}, {"signature_data_url", pngDataUrl()}};
}

// Keeps the order in which the service returns the events. Tests compare the whole vector, so a
// missing, extra or misplaced event fails, not just a wrong name.
std::vector<std::string> eventNames(ServiceProcess& s, const Setup& b, long long id) {
  auto trail = s.get(b.base + "/" + std::to_string(id) + "/trail", b.token);
  EXPECT_EQ(trail.status, 200) << trail.raw;
  std::vector<std::string> names;
  for (const auto& e : trail.body["data"]["events"]) names.push_back(e["event"]);
  return names;
}

TEST_F(SigningTrailTest, TheSignedCopyIsRenderedOnceAndNeverChanges) {
  ServiceProcess s;
  auto b = business(s);
  long long id = contract(s, b);
  const std::string item = b.base + "/" + std::to_string(id);
  // Naming the employer signature at sending settles the employer's side in advance, so the
  // person's signature completes the contract and the final hash is there straight afterwards.
  auto sent = s.post(item + "/send", {{"employer_signature_id", b.signature}}, b.token);
  ASSERT_EQ(sent.status, 200) << sent.raw;
  std::string token = sent.body["data"]["sign_token"];
  // Opening the link is what records "viewed", and the User-Agent sent here must turn up on the
  // audit page below. It has to come before signing for the events to read sent, viewed, signed.
  ASSERT_EQ(s.get("/contracts/sign?token=" + token, "", {{"User-Agent", "PhoneBrowser/1.0"}}).status, 200);
  ASSERT_EQ(s.post("/contracts/sign?token=" + token, signing(id)).status, 200);

  auto after = s.get(item, b.token).body["data"]["contract"];
  ASSERT_TRUE(after["final_sha256"].is_string()) << after.dump();
  auto pdfPath = "/contracts/" + std::to_string(id) + "/pdf?portfolio_id=" + b.portfolio;
  auto first = s.get(pdfPath, b.token);
  ASSERT_EQ(first.status, 200);
  // The hash is taken over the bytes as downloaded, so it matches only if the service hands out
  // exactly the file it hashed.
  EXPECT_EQ(crypto::sha256Hex(first.raw), after["final_sha256"]);

  // The audit page: the steps with their times in SAST, the signer, their device and the
  // fingerprint of the text as sent; the employer's block as it was at signing.
  std::string text = pdfText(s, first.raw);
  // The audit page is searched for the first 16 hex digits of the hash, not the full text. The
  // prefix is kept in a named string because the list below holds a pointer into it for the whole
  // loop.
  std::string sentPrint = sent.body["data"]["sent_sha256"].get<std::string>().substr(0, 16);
  for (const char* expected : {"Signing record", "Sent for signing", "Viewed", "Signed", "SAST", "thandi@example.co.za",
                               "PhoneBrowser/1.0", "Pieter Botha", "Director", sentPrint.c_str()})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // The owner has already downloaded the PDF by now, and the exact comparison shows that this adds
  // no event.
  EXPECT_EQ(eventNames(s, b, id), (std::vector<std::string>{"sent", "viewed", "signed"}));

  // The signed copy went to the person and to the member who sent it: the same bytes.
  for (const char* to : {"thandi@example.co.za", "owner@example.com"}) {
    std::string attached;
    // Messages without the named attachment give empty bytes and are passed over. If none has it,
    // attached stays empty and the comparison below fails.
    for (const auto& m : outboxMessagesTo(s, to))
      if (auto bytes = attachment(m, "contract-" + std::to_string(id) + ".pdf"); !bytes.empty()) attached = bytes;
    EXPECT_EQ(attached, first.raw) << to;
  }

  // Deleting the employer signature, the template text or the employee changes nothing.
  ASSERT_EQ(s.del(b.base + "/employer-signatures/" + std::to_string(b.signature), b.token).status, 200);
  ASSERT_EQ(s.del("/portfolios/" + b.portfolio + "/employees/" + std::to_string(b.employee), b.token).status, 200);
  // Every later download is held against the first one byte for byte, so a PDF rendered again with
  // even one changed timestamp would fail.
  auto samePdf = [&](const Reply& r) { return r.status == 200 && r.raw == first.raw; };
  EXPECT_TRUE(samePdf(s.get(pdfPath, b.token)));
  // The token that was used to sign still opens the signed copy, even after the employee record is
  // deleted.
  auto publicCopy = s.get("/contracts/sign/pdf?token=" + token);
  EXPECT_TRUE(samePdf(publicCopy)) << publicCopy.status << " " << publicCopy.raw.substr(0, 200);

  // Still listed by name once the employee record is gone; kept, not deleted: voided.
  auto listed = s.get(b.base, b.token);
  ASSERT_EQ(listed.status, 200);
  ASSERT_EQ(listed.body["data"]["contracts"].size(), 1u) << listed.raw;
  EXPECT_EQ(listed.body["data"]["contracts"][0]["person_name"], "Thandi Mokoena");
  EXPECT_EQ(s.del(item, b.token).status, 409);
  // A void without a reason is refused as bad input and must leave the contract as it was, since
  // the next call voids it with a reason. A second void then conflicts.
  EXPECT_EQ(s.post(item + "/void", json::object(), b.token).status, 422);
  auto voided = s.post(item + "/void", {{"reason", "Issued to the wrong branch"}}, b.token);
  ASSERT_EQ(voided.status, 200) << voided.raw;
  EXPECT_EQ(voided.body["data"]["contract"]["status"], "voided");
  EXPECT_TRUE(samePdf(s.get(pdfPath, b.token)));
  EXPECT_EQ(s.post(item + "/void", {{"reason", "again"}}, b.token).status, 409);
}

TEST_F(SigningTrailTest, RemindersReplaceTheLinkAndTheEmployerCounterSignsLast) {
  ServiceProcess s;
  auto b = business(s);
  long long id = contract(s, b);
  const std::string item = b.base + "/" + std::to_string(id);
  EXPECT_EQ(s.post(item + "/remind", json::object(), b.token).status, 409);  // nothing sent yet
  // No employer signature is named here, so the contract waits for one after the person has
  // signed.
  auto sent = s.post(item + "/send", {{"countersign", true}}, b.token);
  ASSERT_EQ(sent.status, 200) << sent.raw;
  std::string oldToken = sent.body["data"]["sign_token"];

  // The reminder answers with a fresh token. From then on the old one gets 404 both for viewing
  // and for signing.
  auto reminded = s.post(item + "/remind", json::object(), b.token);
  ASSERT_EQ(reminded.status, 200) << reminded.raw;
  std::string token = reminded.body["data"]["sign_token"];
  EXPECT_EQ(s.get("/contracts/sign?token=" + oldToken).status, 404);
  EXPECT_EQ(s.post("/contracts/sign?token=" + oldToken, signing(id)).status, 404);
  // Both marks must be in the same message, so the first invitation, which carries the old token,
  // can't satisfy the check.
  bool remindedByMail = false;
  for (const auto& m : outboxMessagesTo(s, "thandi@example.co.za"))
    remindedByMail |= m.find("Reminder: please sign") != std::string::npos && m.find(token) != std::string::npos;
  EXPECT_TRUE(remindedByMail);

  // Counter-signing waits for the person; the public link never counter-signs.
  EXPECT_EQ(s.post(item + "/countersign", {{"employer_signature_id", b.signature}}, b.token).status, 409);
  ASSERT_EQ(s.post("/contracts/sign?token=" + token, signing(id)).status, 200);
  // Between the two signatures the contract is not final: it has no hash and the owner has had no
  // mail. Both appear after the counter-signature below.
  auto waiting = s.get(item, b.token).body["data"]["contract"];
  EXPECT_TRUE(waiting["awaiting_countersignature"].get<bool>());
  EXPECT_TRUE(waiting["final_sha256"].is_null());
  EXPECT_TRUE(outboxMessagesTo(s, "owner@example.com").empty());

  auto countersigned = s.post(item + "/countersign", {{"employer_signature_id", b.signature}}, b.token);
  ASSERT_EQ(countersigned.status, 200) << countersigned.raw;
  auto done = countersigned.body["data"]["contract"];
  EXPECT_FALSE(done["awaiting_countersignature"].get<bool>());
  ASSERT_TRUE(done["final_sha256"].is_string());
  EXPECT_EQ(s.post(item + "/countersign", {{"employer_signature_id", b.signature}}, b.token).status, 409);
  // "viewed" is absent because the link was opened with the replaced token alone, and that request
  // was refused.
  EXPECT_EQ(eventNames(s, b, id), (std::vector<std::string>{"sent", "reminded", "signed", "countersigned"}));
  auto pdf = s.get("/contracts/" + std::to_string(id) + "/pdf?portfolio_id=" + b.portfolio, b.token);
  EXPECT_EQ(crypto::sha256Hex(pdf.raw), done["final_sha256"]);
  EXPECT_NE(pdfText(s, pdf.raw).find("Counter-signed"), std::string::npos);
  EXPECT_FALSE(outboxMessagesTo(s, "owner@example.com").empty());
}

TEST_F(SigningTrailTest, DecliningAndEditingEndTheLink) {
  ServiceProcess s;
  auto b = business(s);
  long long id = contract(s, b);
  const std::string item = b.base + "/" + std::to_string(id);
  auto sent = s.post(item + "/send", json::object(), b.token);
  std::string token = sent.body["data"]["sign_token"];

  // Editing what was sent withdraws the link: nobody signs a text they were not sent.
  auto version = s.get(item, b.token).body["data"]["contract"]["version"];
  auto edited = s.patch(item, {{"body_html", "<p>New terms</p>"}, {"version", version}}, b.token);
  ASSERT_EQ(edited.status, 200) << edited.raw;
  EXPECT_EQ(edited.body["data"]["contract"]["status"], "pending");
  EXPECT_EQ(s.get("/contracts/sign?token=" + token).status, 404);

  // An edited contract is pending and can be sent again, which gives a new link. A declined one
  // can't: the send further down gets 409.
  token = s.post(item + "/send", json::object(), b.token).body["data"]["sign_token"];
  auto declined = s.post("/contracts/sign/decline?token=" + token, {{"contract_id", id}, {"reason", "Wrong salary"}});
  ASSERT_EQ(declined.status, 200) << declined.raw;
  EXPECT_EQ(declined.body["data"]["status"], "declined");
  EXPECT_EQ(s.post("/contracts/sign?token=" + token, signing(id)).status, 404);
  EXPECT_EQ(s.post(item + "/send", json::object(), b.token).status, 409);
  auto trail = s.get(item + "/trail", b.token).body["data"]["events"];
  // Events run from oldest to newest, so the last one is the refusal, with the reason given as its
  // note.
  EXPECT_EQ(trail.back()["event"], "declined");
  EXPECT_EQ(trail.back()["note"], "Wrong salary");
  EXPECT_NE(trail.back()["at_local"].get<std::string>().find("SAST"), std::string::npos);
}

// An address that cannot take mail is refused in words, and nothing is sent or changed.
TEST_F(SigningTrailTest, AnInvalidAddressIsRefusedOnSend) {
  ServiceProcess s;
  auto b = business(s);
  long long id = contract(s, b);
  {
    // The bad address is written straight to the database, so the check made on sending is what
    // meets it. The update has no WHERE because this test adds just one employee, and the block
    // closes the store before the next request.
    Store store(s.database(), 1);
    store.write([&](soci::session& sql) { sql << "UPDATE employees SET email = 'thandi at example'"; });
  }
  auto sent = s.post(b.base + "/" + std::to_string(id) + "/send", json::object(), b.token);
  EXPECT_EQ(sent.status, 422) << sent.raw;
  EXPECT_NE(sent.raw.find("is not a valid address"), std::string::npos) << sent.raw;
  EXPECT_EQ(s.get(b.base + "/" + std::to_string(id), b.token).body["data"]["contract"]["status"], "pending");
  EXPECT_TRUE(outboxMessagesTo(s, "thandi at example").empty());
}

}  // namespace
}  // namespace vessra::test
