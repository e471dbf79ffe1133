// Payment reminders over HTTP: the latest step due of each open invoice is mailed once, across
// passes and a second service on the same books; steps passed over are skipped; opted-out
// clients, drafts and paid invoices get nothing; the steps are checked and versioned.
#include <ctime>

#include "support/fixture.hpp"
#include "support/outbox.hpp"

namespace vessra::test {
namespace {

// Sets up invoices around today's date, runs the reminder pass by request and checks both the
// outbox and the reminder rows kept for each invoice. Clients, invoices, the opt-out and the
// settings come first, because the pass acts on the state it finds. The first pass mails what is
// due; repeats, from this service and from a second one on the same database, must mail nothing.
// The settings version returned by the first save is then carried through the refused updates to
// the last one, which turns receipts on.
class PaymentRemindersTest : public ServiceTest {};

// Gives the date at UTC+2 whatever the machine's time zone: the offset is added first and the
// result is read as UTC. At 23:00 UTC, localDate(0) is therefore already the next day. Negative
// arguments give past dates.
std::string localDate(int daysFromToday) {
  std::time_t at = std::time(nullptr) + 2 * 3600 + static_cast<std::time_t>(daysFromToday) * 86400;
  std::tm t{};
  gmtime_r(&at, &t);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &t);
  return buf;
}

TEST_F(PaymentRemindersTest, EachInvoicesLatestStepIsMailedOnceAndNeverTwice) {
  ServiceProcess s;
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  const std::string token = accessToken(owner), base = "/portfolios/" + owner["portfolio"]["id"].dump();
  auto client = [&](const std::string& first, const std::string& email) {
    auto r = s.post(base + "/clients", {{"first_name", first}, {"last_name", "Test"}, {"email", email}}, token);
    return r.body["data"]["client"]["id"].get<std::int64_t>();
  };
  const auto keen = client("Keen", "keen@example.co.za"), quiet = client("Quiet", "quiet@example.co.za");
  // Issued 60 days ago, so even the invoice 30 days overdue has a due date after its issue date.
  // The id is returned as text for use in URLs.
  auto invoice = [&](std::int64_t clientId, const std::string& number, const std::string& status, int dueIn) {
    auto r = s.post(base + "/invoices",
                    {{"client_id", clientId},
                     {"invoice_number", number},
                     {"status", status},
                     {"issue_date", localDate(-60)},
                     {"due_date", localDate(dueIn)},
                     {"items", {{{"description", "Work"}, {"quantity", 1}, {"unit_price", 100}}}}},
                    token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["invoice"]["id"].dump();
  };
  const std::string weekLate = invoice(keen, "R-1", "sent", -7);   // step 7 today; -3 and 0 passed
  const std::string dueSoon = invoice(keen, "R-2", "sent", 3);     // step -3 today
  const std::string longLate = invoice(keen, "R-3", "sent", -30);  // step 14 was 16 days ago: too late
  // This invoice, the draft and the paid one are all due today and so match step 0; only the
  // opt-out, the status or the payment keeps each from being mailed.
  invoice(quiet, "R-4", "sent", 0);                                // opted out
  invoice(keen, "R-5", "draft", 0);                                // a draft
  const std::string paid = invoice(keen, "R-6", "sent", 0);
  // Settles the single line of 1 × 100 in full. Receipts are not on yet, so this payment adds no
  // mail to the counts below.
  s.post(base + "/invoices/" + paid + "/record-payment",
         {{"amount", "100.00"}, {"payment_date", localDate(0)}, {"payment_method", "eft"}}, token);
  ASSERT_EQ(
      s.send("PUT", base + "/clients/" + std::to_string(quiet) + "/reminders", R"({"opted_out": true})", token).status,
      200);

  // Steps are days relative to the due date, negative before it. They are sent out of order to
  // show that they come back sorted.
  auto saved = s.send("PUT", base + "/reminder-settings", R"({"enabled": true, "steps": [14, -3, 0, 7]})", token);
  ASSERT_EQ(saved.status, 200) << saved.raw;
  EXPECT_EQ(saved.body["data"]["settings"]["steps"], json({-3, 0, 7, 14}));

  auto first = s.post(base + "/reminders/run", json::object(), token);
  ASSERT_EQ(first.status, 200) << first.raw;
  // One mail each for R-1 at step 7 and R-2 at step −3.
  EXPECT_EQ(first.body["data"]["mailed"], 2);
  EXPECT_EQ(s.post(base + "/reminders/run", json::object(), token).body["data"]["mailed"], 0);
  {
    // Runs beside the first service on the same database and data directory, so what was already
    // mailed has to be known from shared storage, not from one process's memory.
    ServiceProcess second({{}, {"--db", s.database(), "--data", s.dataDir().string()}});
    EXPECT_EQ(second.post(base + "/reminders/run", json::object(), token).body["data"]["mailed"], 0);
  }
  auto mails = outboxMessagesTo(s, "keen@example.co.za");
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_TRUE(outboxMessagesTo(s, "quiet@example.co.za").empty());

  auto listed = s.get(base + "/invoices/" + weekLate + "/reminders", token);
  ASSERT_EQ(listed.status, 200) << listed.raw;
  json rows = listed.body["data"]["reminders"];
  // Rows exist for steps 7, 0 and −3, latest first. Step 14 is still ahead for this invoice and
  // has no row.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["step_days"], 7);
  EXPECT_EQ(rows[0]["outcome"], "sent");
  EXPECT_EQ(rows[0]["to_email"], "keen@example.co.za");
  EXPECT_EQ(rows[1]["outcome"], "skipped");
  EXPECT_EQ(s.get(base + "/invoices/" + dueSoon + "/reminders", token).body["data"]["reminders"][0]["step_days"], -3);
  auto skipped = s.get(base + "/invoices/" + longLate + "/reminders", token);
  // All four steps have passed, the last 16 days ago, so each is recorded as skipped and none is
  // mailed late.
  EXPECT_EQ(skipped.body["data"]["reminders"].size(), 4u);
  for (const auto& row : skipped.body["data"]["reminders"]) EXPECT_EQ(row["outcome"], "skipped");

  const auto version = saved.body["data"]["settings"]["version"];
  // A repeated step, an empty list, a step out of range and a value that is not a list. Each
  // carries the current version, so the refusal is about the steps and not a version conflict.
  for (const char* bad : {R"({"enabled": true, "steps": [7, 7]})", R"({"enabled": true, "steps": []})",
                          R"({"enabled": true, "steps": [400]})", R"({"enabled": true, "steps": "7"})"}) {
    json body = json::parse(bad);
    body["version"] = version;
    EXPECT_EQ(s.send("PUT", base + "/reminder-settings", body.dump(), token).status, 422) << bad;
  }
  // The content is valid; only the version does not match the saved one.
  auto stale = s.send("PUT", base + "/reminder-settings", R"({"enabled": false, "steps": [0], "version": 99})", token);
  EXPECT_EQ(stale.status, 409) << stale.raw;

  // With receipts on, a recorded payment mails the client a receipt.
  json receipts = {{"enabled", true}, {"receipts", true}, {"steps", {0}}, {"version", version}};
  ASSERT_EQ(s.send("PUT", base + "/reminder-settings", receipts.dump(), token).status, 200);
  // Pays 40 of 100, so a part payment earns a receipt too.
  auto paid2 = s.post(base + "/invoices/" + dueSoon + "/record-payment",
                      {{"amount", "40.00"}, {"payment_date", localDate(0)}, {"payment_method", "eft"}}, token);
  ASSERT_EQ(paid2.status, 200) << paid2.raw;
  EXPECT_NE(paid2.body["message"].get<std::string>().find("receipt sent to keen@example.co.za"), std::string::npos);
  auto all = outboxMessagesTo(s, "keen@example.co.za");
  // The two reminders plus this one receipt.
  ASSERT_EQ(all.size(), 3u);
  // Searches every mail, so the order in the outbox does not matter; both texts must appear in the
  // same message.
  bool receipted = false;
  for (const auto& m : all)
    receipted =
        receipted || (m.find("Payment received") != std::string::npos && m.find("ZAR 40.00") != std::string::npos);
  EXPECT_TRUE(receipted);
}

}  // namespace
}  // namespace vessra::test
