// Recurring invoices over HTTP: a monthly schedule started in the past makes one invoice per
// due date, and passes run again (and a second service started on the same books) make none
// twice; a weekly schedule with a count ends and mails each invoice once; catalogue entries
// billed recurring start one.
#include <ctime>

#include "core/calendar.hpp"
#include "support/fixture.hpp"
#include "support/outbox.hpp"

namespace vessra::test {
namespace {

// Tests schedules that turn a template invoice or a catalogue entry into new invoices. seed
// registers a business with one client and the template; a test then posts a schedule, and that
// request already runs a pass, so overdue dates are made up at once and the reply carries the
// pass's counts. Later passes are asked for through the run endpoint and must find nothing left to
// do. Dates are worked out from today, because what is due depends on the day the test runs.
class RecurringInvoicesTest : public ServiceTest {};

// Two hours are added to the clock and the result is broken down as UTC, which gives the date at
// UTC+2 whatever the machine's time zone. At 23:00 UTC on 31 March this is already 1 April.
// Negative days go back in time.
std::string localDate(int daysFromToday) {
  std::time_t at = std::time(nullptr) + 2 * 3600 + static_cast<std::time_t>(daysFromToday) * 86400;
  std::tm t{};
  gmtime_r(&at, &t);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &t);
  return buf;
}

// The first day of the month `back` months before this one.
std::string monthStart(int back) {
  std::string today = localDate(0);
  // Months are counted as one number so that a step back can cross a year. For January 2026 and
  // back = 2: 2026 * 12 + 1 - 1 - 2 = 24310, and 24310 / 12 = 2025 with remainder 10, which is
  // month 11, so 2025-11-01. A negative back goes forward.
  int months = std::stoi(today.substr(0, 4)) * 12 + std::stoi(today.substr(5, 2)) - 1 - back;
  return calendar::format({months / 12, months % 12 + 1, 1});
}

// The client and invoice ids are kept as text for use in paths and turned into numbers again for
// request bodies.
struct Business {
  std::string token, base, client, invoice;
};

// The template is an ordinary invoice of the business and so is included in invoiceCount. A
// failure is reported with EXPECT, because ASSERT can only be used in functions that return void.
Business seed(ServiceProcess& s) {
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  Business b{accessToken(owner), "/portfolios/" + owner["portfolio"]["id"].dump(), "", ""};
  auto client =
      s.post(b.base + "/clients",
             {{"first_name", "Thandi"}, {"last_name", "Mokoena"}, {"email", "thandi@example.co.za"}}, b.token);
  b.client = client.body["data"]["client"]["id"].dump();
  // 2 x R 250 + 15% VAT = R 575.00
  auto invoice = s.post(b.base + "/invoices",
                        {{"client_id", std::stoll(b.client)},
                         {"invoice_number", "TEMPLATE-1"},
                         {"issue_date", "2026-01-01"},
                         {"due_date", "2026-01-31"},
                         {"tax_rate", 15},
                         {"items", {{{"description", "Hosting"}, {"quantity", 2}, {"unit_price", 250}}}}},
                        b.token);
  EXPECT_EQ(invoice.status, 201) << invoice.raw;
  b.invoice = invoice.body["data"]["invoice"]["id"].dump();
  return b;
}

// Reads the total from the pagination block, not the length of the page, so the count is right
// beyond 100 invoices too.
std::int64_t invoiceCount(ServiceProcess& s, const Business& b) {
  return s.get(b.base + "/invoices?per_page=100", b.token).body["data"]["pagination"]["total"].get<std::int64_t>();
}

// The same schedule is run at creation, twice on request and again by a second process. The count
// must stay at 4 throughout: the template and three made invoices.
TEST_F(RecurringInvoicesTest, MonthlyScheduleMakesOneInvoicePerDueDateAcrossPassesAndRestarts) {
  ServiceProcess s;
  Business b = seed(s);
  auto made = s.post(b.base + "/recurring-invoices",
                     {{"invoice_id", std::stoll(b.invoice)},
                      {"frequency", "monthly"},
                      {"day_of_month", 1},
                      {"start_date", monthStart(2)},
                      {"due_days", 14}},
                     b.token);
  ASSERT_EQ(made.status, 201) << made.raw;
  // The first of two months ago, of last month and of this month are all due.
  EXPECT_EQ(made.body["data"]["pass"]["invoices_made"], 3);
  json schedule = made.body["data"]["recurring_invoice"];
  EXPECT_EQ(schedule["run_count"], 3);
  // monthStart(-1) is the first of next month: the pass has moved the schedule past each date it
  // dealt with.
  EXPECT_EQ(schedule["next_run_date"], monthStart(-1));
  EXPECT_EQ(invoiceCount(s, b), 4);

  // Passes may be repeated at will. They answer 200 with a count of 0, not an error, when nothing
  // is due.
  for (int pass = 0; pass < 2; ++pass) {
    auto again = s.post(b.base + "/recurring-invoices/run", json::object(), b.token);
    ASSERT_EQ(again.status, 200) << again.raw;
    EXPECT_EQ(again.body["data"]["pass"]["invoices_made"], 0);
  }
  {
    // A second service on the same books: its start-up pass and a pass asked of it make nothing.
    ServiceProcess restarted({{}, {"--db", s.database(), "--data", s.dataDir().string()}});
    // The access token issued by the first process is used at the second one, which works on the
    // same database and data folder.
    auto run = restarted.post(b.base + "/recurring-invoices/run", json::object(), b.token);
    ASSERT_EQ(run.status, 200) << run.raw;
    EXPECT_EQ(run.body["data"]["pass"]["invoices_made"], 0);
    EXPECT_EQ(invoiceCount(restarted, b), 4);
  }
  // Counted again through the first process, after the block has ended the life of the second.
  EXPECT_EQ(invoiceCount(s, b), 4);

  auto one = s.get(b.base + "/recurring-invoices/" + schedule["id"].dump(), b.token);
  ASSERT_EQ(one.status, 200) << one.raw;
  json runs = one.body["data"]["runs"];
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0]["run_date"], monthStart(0));  // newest first
  EXPECT_EQ(runs[2]["run_date"], monthStart(2));
  EXPECT_EQ(runs[0]["outcome"], "created");
  auto invoice = s.get(b.base + "/invoices/" + runs[0]["invoice_id"].dump(), b.token);
  json inv = invoice.body["data"]["invoice"];
  // This schedule names no delivery, so its invoices wait as drafts; the weekly test asks for
  // "send" and gets them issued.
  EXPECT_EQ(inv["status"], "draft");
  EXPECT_EQ(inv["issue_date"], monthStart(0));
  // A negative number of days before a date is a date after it: with the first on 2026-03-01 this
  // gives 2026-03-15, the 14 due_days of the schedule.
  EXPECT_EQ(inv["due_date"], calendar::daysBefore(monthStart(0), -14));
  EXPECT_EQ(inv["total_amount"], "575.00");
  EXPECT_EQ(inv["invoice_number"], runs[0]["invoice_number"]);

  auto list = s.get(b.base + "/recurring-invoices", b.token);
  ASSERT_EQ(list.body["data"]["recurring_invoices"].size(), 1u);
  EXPECT_EQ(list.body["data"]["recurring_invoices"][0]["client_name"], "Thandi Mokoena");

  // Paused with the version it was loaded at; a stale version is refused.
  auto paused = s.patch(b.base + "/recurring-invoices/" + schedule["id"].dump(),
                        {{"status", "paused"}, {"version", schedule["version"]}}, b.token);
  ASSERT_EQ(paused.status, 200) << paused.raw;
  EXPECT_EQ(paused.body["data"]["recurring_invoice"]["status"], "paused");
  // The pause has moved the version on, so sending the old one again conflicts, and the schedule
  // is not set active by someone with an outdated copy.
  EXPECT_EQ(s.patch(b.base + "/recurring-invoices/" + schedule["id"].dump(),
                    {{"status", "active"}, {"version", schedule["version"]}}, b.token)
                .status,
            409);
}

// Starting 20 days ago, a weekly schedule has dates 20, 13 and 6 days back. All three have come,
// so the two invoices made show that the count ends the schedule and not a lack of due dates.
TEST_F(RecurringInvoicesTest, ACountedWeeklyScheduleIssuesMailsEachInvoiceOnceAndEnds) {
  ServiceProcess s;
  Business b = seed(s);
  auto made = s.post(b.base + "/recurring-invoices",
                     {{"invoice_id", std::stoll(b.invoice)},
                      {"frequency", "weekly"},
                      {"start_date", localDate(-20)},
                      {"count", 2},
                      {"delivery", "send"}},
                     b.token);
  ASSERT_EQ(made.status, 201) << made.raw;
  // The whole object is compared, so the number mailed and the number failed are checked together
  // with the invoices made.
  EXPECT_EQ(made.body["data"]["pass"], json({{"invoices_made", 2}, {"mailed", 2}, {"mail_failed", 0}}));
  EXPECT_EQ(made.body["data"]["recurring_invoice"]["status"], "ended");
  EXPECT_TRUE(made.body["data"]["recurring_invoice"]["next_run_date"].is_null());
  // This extra pass comes before the outbox is read, so a second mailing of either invoice would
  // show up in the count of messages below.
  s.post(b.base + "/recurring-invoices/run", json::object(), b.token);

  auto mails = outboxMessagesTo(s, "thandi@example.co.za");
  ASSERT_EQ(mails.size(), 2u);
  auto runs = s.get(b.base + "/recurring-invoices/" + made.body["data"]["recurring_invoice"]["id"].dump(), b.token)
                  .body["data"]["runs"];
  ASSERT_EQ(runs.size(), 2u);
  for (const auto& run : runs) {
    EXPECT_EQ(run["outcome"], "sent");
    auto invoice = s.get(b.base + "/invoices/" + run["invoice_id"].dump(), b.token).body["data"]["invoice"];
    EXPECT_EQ(invoice["status"], "sent");
    // Each run looks for a mail whose attachment is named after its own invoice number. With two
    // runs and just two mails, a mail sent twice for one invoice would leave the other run without
    // a match.
    bool mailed = false;
    for (const auto& m : mails)
      mailed = mailed || attachment(m, run["invoice_number"].get<std::string>() + ".pdf").rfind("%PDF", 0) == 0;
    EXPECT_TRUE(mailed) << run["invoice_number"];
  }
}

// One schedule is started from a catalogue entry, then a table of bad requests is tried, each
// expected to blame one given field.
TEST_F(RecurringInvoicesTest, RecurringCatalogueEntriesStartOneAndBadSchedulesAreRefused) {
  ServiceProcess s;
  Business b = seed(s);
  // The billing period is sent only for the recurring type. The type is also part of the name,
  // which is how the schedule's name is recognised below.
  auto product = [&](const std::string& type) {
    json body = {{"name", "Support plan " + type}, {"unit_price", 1200}, {"billing_type", type}};
    if (type == "recurring") body["billing_period"] = "yearly";
    auto r = s.post(b.base + "/products", body, b.token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["product"]["id"].get<std::int64_t>();
  };
  auto yearly =
      s.post(b.base + "/recurring-invoices",
             {{"product_id", product("recurring")}, {"client_id", std::stoll(b.client)}, {"start_date", "2099-03-01"}},
             b.token);
  ASSERT_EQ(yearly.status, 201) << yearly.raw;
  // The request gave neither frequency nor name, so both are taken from the catalogue entry. As
  // the start lies far ahead, the first run date is the start date itself.
  EXPECT_EQ(yearly.body["data"]["recurring_invoice"]["frequency"], "yearly");
  EXPECT_EQ(yearly.body["data"]["recurring_invoice"]["name"], "Support plan recurring");
  EXPECT_EQ(yearly.body["data"]["recurring_invoice"]["next_run_date"], "2099-03-01");

  const std::int64_t invoice = std::stoll(b.invoice), client = std::stoll(b.client);
  // Each row breaks one rule and names the field the error must be filed under. The first row
  // gives no source at all, which is reported on invoice_id. The last row's entry is created while
  // the table is being built.
  const struct {
    json body;
    const char* field;
  } refused[] = {
      {{{"frequency", "monthly"}, {"start_date", "2099-01-01"}}, "invoice_id"},
      {{{"invoice_id", invoice}, {"frequency", "daily"}, {"start_date", "2099-01-01"}}, "frequency"},
      {{{"invoice_id", invoice}, {"frequency", "monthly"}}, "start_date"},
      {{{"invoice_id", invoice}, {"frequency", "monthly"}, {"start_date", "2099-01-01"}, {"day_of_month", 32}},
       "day_of_month"},
      {{{"invoice_id", invoice}, {"frequency", "monthly"}, {"start_date", "2099-01-01"}, {"end_date", "2098-01-01"}},
       "end_date"},
      {{{"product_id", product("one_off")}, {"client_id", client}, {"start_date", "2099-01-01"}}, "product_id"},
  };
  for (const auto& c : refused) {
    auto r = s.post(b.base + "/recurring-invoices", c.body, b.token);
    EXPECT_EQ(r.status, 422) << c.body.dump() << " " << r.raw;
    // The status alone would also pass if the wrong rule had refused the request, so the field is
    // checked too.
    EXPECT_TRUE(r.body["errors"].contains(c.field)) << c.body.dump() << " " << r.raw;
  }
}

}  // namespace
}  // namespace vessra::test
