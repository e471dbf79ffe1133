/*
 * Turns booked time into draft invoices and into reports. A rate is looked up from the task, then
 * its project, then its client, both when invoicing and when valuing time not yet billed.
 * invoiceEntries checks all the chosen entries before it creates anything, then marks each with
 * the invoice's id and its billed cents; report later reads those marks to tell billed from
 * unbilled time. The CSV and the PDF are both built from report's JSON, so its keys and text
 * formats are shared by all three.
 */
#include "domain/time_billing.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "core/calendar.hpp"
#include "core/html_escape.hpp"
#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "domain/time_entries.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::time_billing {
namespace {

// A time entry joined with what is needed to bill it. The optional fields stay empty when the
// entry is unbilled, has no client through a project, or no rate is set at that level.
struct Billable {
  std::int64_t id = 0;
  std::int64_t seconds = 0;
  std::optional<std::int64_t> invoiceId, clientId, taskRate;
  std::int64_t projectRate = 0;
  std::optional<std::int64_t> clientRate;
  std::string taskTitle, workDate, note;
};

// The names are SQL expressions using the aliases te, t, p and cr, so a query run through these
// columns must define all four.
const RecordColumns<Billable>& billableColumns() {
  static const RecordColumns<Billable> c = {{"te.id", &Billable::id},
                                            {"te.seconds", &Billable::seconds},
                                            {"te.invoice_id", &Billable::invoiceId},
                                            {"p.client_id", &Billable::clientId},
                                            {"t.hourly_rate_cents", &Billable::taskRate},
                                            {"COALESCE(p.hourly_rate_cents, 0)", &Billable::projectRate},
                                            {"cr.hourly_rate_cents", &Billable::clientRate},
                                            {"t.title", &Billable::taskTitle},
                                            {"te.work_date", &Billable::workDate},
                                            {"te.note", &Billable::note}};
  return c;
}

// A task or project rate of zero counts as not set and falls through to the next level; a client's
// rate is taken as it stands. With a task at 0, a project at 45000 and a client at 30000, the
// result is 45000. taskRates repeats this order for reports, so change the two together.
std::optional<std::int64_t> rateOf(const Billable& b) {
  if (b.taskRate && *b.taskRate > 0) return b.taskRate;
  if (b.projectRate > 0) return b.projectRate;
  return b.clientRate;
}

// Each task's billing rate in cents an hour (its own, its project's, its client's); tasks with
// none are left out.
std::map<std::int64_t, std::int64_t> taskRates(soci::session& sql, std::int64_t portfolioId) {
  std::map<std::int64_t, std::int64_t> out;
  std::vector<SqlSlot> into(4);
  for (auto& slot : into) slot.kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT t.id, t.hourly_rate_cents, p.hourly_rate_cents, cr.hourly_rate_cents FROM tasks t"
             " LEFT JOIN projects p ON p.id = t.project_id AND p.portfolio_id = t.portfolio_id"
             " LEFT JOIN client_rates cr ON cr.client_id = p.client_id AND cr.portfolio_id = p.portfolio_id"
             " WHERE t.portfolio_id = :p",
             {portfolioId}, into, [&] {
               // The slots follow the SELECT's order: task id, task rate, project rate, client
               // rate. The left joins keep tasks without a project or client, whose missing rates
               // arrive as null.
               if (!into[1].isNull() && into[1].number > 0) out[into[0].number] = into[1].number;
               else if (!into[2].isNull() && into[2].number > 0) out[into[0].number] = into[2].number;
               else if (!into[3].isNull()) out[into[0].number] = into[3].number;
             });
  return out;
}

std::string csvCell(const std::string& text) {
  std::string cell = text;
  // Spreadsheets may run a cell that starts with one of these characters as a formula; the leading
  // apostrophe makes it plain text. The name =A1 is written as "'=A1".
  if (!cell.empty() && std::string("=+-@\t\r").find(cell[0]) != std::string::npos) cell = "'" + cell;
  std::string out = "\"";
  // Inside a quoted cell a quote is written twice, which also lets commas and line breaks stand in
  // names.
  for (char ch : cell) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return out + "\"";
}

}  // namespace

namespace {
void requireClient(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId) {
  if (selectNumber(sql, "SELECT COUNT(*) FROM clients WHERE id = :c AND portfolio_id = :p", {clientId, portfolioId}) ==
      0)
    throw notFound("Client not found");
}
}  // namespace

void setClientRate(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId,
                   std::optional<std::int64_t> rateCents) {
  requireClient(sql, portfolioId, clientId);
  // The old row is removed first, so setting a rate works whether or not one existed and leaves
  // one row; with no rate given, the delete alone clears it.
  execute(sql, "DELETE FROM client_rates WHERE client_id = :c AND portfolio_id = :p", {clientId, portfolioId});
  if (rateCents)
    execute(
        sql,
        "INSERT INTO client_rates (client_id, portfolio_id, hourly_rate_cents, updated_at) VALUES (:c, :p, :r, :at)",
        {clientId, portfolioId, *rateCents, nowIso()});
}

std::optional<std::int64_t> clientRate(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId) {
  requireClient(sql, portfolioId, clientId);
  // Counting first keeps "no rate set" (nullopt) apart from a stored rate of zero.
  if (selectNumber(sql, "SELECT COUNT(*) FROM client_rates WHERE client_id = :c AND portfolio_id = :p",
                   {clientId, portfolioId}) == 0)
    return std::nullopt;
  return selectNumber(sql, "SELECT hourly_rate_cents FROM client_rates WHERE client_id = :c AND portfolio_id = :p",
                      {clientId, portfolioId});
}

invoices::Invoice invoiceEntries(soci::session& sql, std::int64_t portfolioId,
                                 const std::vector<std::int64_t>& entryIds, const std::optional<std::string>& dueDate) {
  if (entryIds.empty()) throw invalidField("entry_ids", "Choose the time entries to invoice.");
  // The set drops repeated ids, so no entry is billed twice on one invoice, and puts them in
  // ascending order, which the invoice lines follow: 7, 3, 7 becomes 3, 7.
  std::set<std::int64_t> unique(entryIds.begin(), entryIds.end());
  std::vector<Billable> chosen;
  for (std::int64_t id : unique) {
    // Project and client rate are left joins so that an entry lacking them is still found and gets
    // its own message below, not the one for an unknown entry.
    auto b = billableColumns().one(
        sql,
        " FROM time_entries te JOIN tasks t ON t.id = te.task_id AND t.portfolio_id = te.portfolio_id"
        " LEFT JOIN projects p ON p.id = t.project_id AND p.portfolio_id = t.portfolio_id"
        " LEFT JOIN client_rates cr ON cr.client_id = p.client_id AND cr.portfolio_id = p.portfolio_id"
        " WHERE te.id = :id AND te.portfolio_id = :p",
        {id, portfolioId});
    if (!b) throw invalidField("entry_ids", "A chosen time entry is not one of this business's.");
    if (b->invoiceId) throw ApiError(409, "Some of the chosen time has already been invoiced.");
    if (!b->clientId) throw invalidField("entry_ids", "Time on \"" + b->taskTitle + "\" has no client to bill.");
    if (!rateOf(*b))
      throw invalidField("entry_ids", "Set an hourly rate for \"" + b->taskTitle + "\", its project or its client.");
    chosen.push_back(*b);
  }
  // Runs once each entry is known to have a client, so both dereferences hold. Comparing with the
  // first entry is enough to show that all share one client.
  for (const auto& b : chosen)
    if (*b.clientId != *chosen.front().clientId)
      throw invalidField("entry_ids", "The chosen time belongs to more than one client; invoice each client apart.");

  invoices::InvoiceFields fields;
  fields.clientId = chosen.front().clientId;

  fields.status = "draft";
  fields.issueDate = calendar::today();
  if (dueDate && !dueDate->empty()) fields.dueDate = *dueDate;
  std::vector<invoices::LineInput> lines;
  for (const auto& b : chosen) {
    invoices::LineInput line;
    line.description = b.taskTitle + " (" + b.workDate + ")" + (b.note.empty() ? "" : ": " + b.note);
    // Quantity is in thousandths of an hour: 5400 seconds gives 1500 (1.5 hours), and 100 seconds
    // gives 28. One second would round to 0, so the minimum of 1 keeps the line from having no
    // quantity.
    line.quantityMilli = std::max<std::int64_t>(1, (b.seconds * 1000 + 1800) / 3600);  // hours, half-up
    // Cents become ten-thousandths of a rand: 45000 cents (R450.00) gives 4500000. The loop above
    // has already refused entries without a rate, so rateOf has a value here.
    line.unitPriceE4 = *rateOf(b) * 100;
    lines.push_back(line);
  }
  fields.lines = lines;
  // Created before the entries are marked, because marking needs the invoice's id and line totals.
  invoices::Invoice invoice = invoices::create(sql, portfolioId, fields);

  // Conditional on still being unbilled: two invoicings racing each other bill the time once,
  // and the loser's invoice goes with its transaction.
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    // Items are matched to entries by position, so the invoice's items must keep the order of the
    // lines passed in. The amount is copied to the entry, which lets reports show what was billed
    // even after rates change.
    std::int64_t cents = i < invoice.items.size() ? invoice.items[i].totalCents : 0;
    long long marked = execute(sql,
                               "UPDATE time_entries SET invoice_id = :i, billed_cents = :c, updated_at = :at,"
                               " version = version + 1 WHERE id = :id AND portfolio_id = :p AND invoice_id IS NULL",
                               {invoice.id, cents, nowIso(), chosen[i].id, portfolioId});
    if (marked == 0) throw ApiError(409, "Some of the chosen time has already been invoiced.");
  }
  return invoice;
}

// Groups by project, by client or, for any other group value, by member. Entries are summed into
// rows first and formatted afterwards, so rounding to hours happens on sums and not on single
// entries.
json report(soci::session& sql, std::int64_t portfolioId, const ReportQuery& q) {
  time_entries::ListFilter filter;
  filter.from = q.from;
  filter.to = q.to;
  auto entries = time_entries::list(sql, portfolioId, filter);
  auto rates = taskRates(sql, portfolioId);
  struct Row {
    std::string name;
    std::int64_t seconds = 0, unbilledSeconds = 0, billedCents = 0, actualCents = 0;
    std::optional<std::int64_t> budgetCents;
  };
  // Keyed by the id as text, with "" gathering entries that have none. Rows therefore come out in
  // text order: "" first, and "10" before "2".
  std::map<std::string, Row> rows;
  for (const auto& e : entries) {
    std::string key, name;
    if (q.group == "project") {
      key = e.projectId ? std::to_string(*e.projectId) : "";
      name = e.projectId ? e.projectName : "No project";
    } else if (q.group == "client") {
      key = e.clientId ? std::to_string(*e.clientId) : "";
      name = e.clientId ? e.clientName : "No client";
    } else {
      key = e.userId ? std::to_string(*e.userId) : "";
      name = e.userId ? (e.userName.empty() ? "Member " + key : e.userName) : "Former member";
    }
    Row& r = rows[key];
    r.name = name;
    r.seconds += e.seconds;
    if (!e.invoiceId) r.unbilledSeconds += e.seconds;
    r.billedCents += e.billedCents;
    // Actual: what billed time was billed at; unbilled time at today's rate (none: nothing).
    auto rate = rates.find(e.taskId);
    // Rounded half-up to the cent for each entry: 900 seconds at 45050 cents an hour is 11262.5,
    // and (900 * 45050 * 2 + 3600) / 7200 gives 11263.
    r.actualCents +=
        e.invoiceId ? e.billedCents : (rate == rates.end() ? 0 : (e.seconds * rate->second * 2 + 3600) / 7200);
  }
  // Only projects have budgets. The "No project" row is skipped, as its empty key is no id and
  // std::stoll would throw on it.
  if (q.group == "project")
    for (auto& [key, r] : rows)
      if (!key.empty())
        r.budgetCents = selectNumber(sql, "SELECT budget_cents FROM projects WHERE id = :id AND portfolio_id = :p",
                                     {std::stoll(key), portfolioId});
  json out = json::array();
  // Totals add raw seconds, not the rounded hours, so they can differ from the sum of the printed
  // rows: three rows of 600 seconds show 0.17 each, but the total is 0.50.
  std::int64_t totalSeconds = 0, totalBilled = 0, totalActual = 0;
  for (const auto& [key, r] : rows) {
    totalSeconds += r.seconds;
    totalBilled += r.billedCents;
    totalActual += r.actualCents;
    // Hours are rounded half-up to hundredths and the budget percentage to a whole number: 1250
    // cents of a 10000 budget is 12.5 and shows as 13. A missing or zero budget gives a null
    // percentage, which avoids dividing by zero.
    json row = {{"key", key.empty() ? json(nullptr) : json(std::stoll(key))},
                {"name", r.name},
                {"seconds", r.seconds},
                {"hours", money::formatScaled((r.seconds * 100 + 1800) / 3600, 2)},
                {"unbilled_hours", money::formatScaled((r.unbilledSeconds * 100 + 1800) / 3600, 2)},
                {"billed_amount", money::centsText(r.billedCents)},
                {"actual_amount", money::centsText(r.actualCents)},
                {"budget", r.budgetCents ? json(money::centsText(*r.budgetCents)) : json(nullptr)},
                {"budget_used_percent", r.budgetCents && *r.budgetCents > 0
                                            ? json((r.actualCents * 100 + *r.budgetCents / 2) / *r.budgetCents)
                                            : json(nullptr)}};
    out.push_back(row);
  }
  return {{"group", q.group},
          {"from", q.from ? json(*q.from) : json(nullptr)},
          {"to", q.to ? json(*q.to) : json(nullptr)},
          {"rows", out},
          {"total_hours", money::formatScaled((totalSeconds * 100 + 1800) / 3600, 2)},
          {"total_billed", money::centsText(totalBilled)},
          {"total_actual", money::centsText(totalActual)}};
}

// Column order must match the header line. Just the name goes through csvCell, since the other
// cells are numbers that report formatted; null budgets become empty cells. The totals are not
// written.
std::string reportCsv(const json& report) {
  std::string out = "Name,Hours,Unbilled hours,Billed,Actual,Budget,Budget used %\r\n";
  for (const auto& r : report["rows"]) {
    out += csvCell(r["name"].get<std::string>()) + "," + r["hours"].get<std::string>() + "," +
           r["unbilled_hours"].get<std::string>() + "," + r["billed_amount"].get<std::string>() + "," +
           r["actual_amount"].get<std::string>() + "," + (r["budget"].is_null() ? "" : r["budget"].get<std::string>()) +
           "," + (r["budget_used_percent"].is_null() ? "" : std::to_string(r["budget_used_percent"].get<long long>())) +
           "\r\n";
  }
  return out;
}

pdf::Document reportDocument(const json& report) {
  // Names are free text going into HTML, so values are escaped here; null becomes an empty cell.
  auto text = [](const json& v) { return v.is_null() ? std::string() : escapeHtml(v.get<std::string>()); };
  pdf::Document doc;
  doc.title = "Booked time by " + report["group"].get<std::string>();
  // An open end of the period is null in the report and is put into words here, where the cells
  // leave null blank.
  doc.stamp = "Period: " + (report["from"].is_null() ? std::string("the beginning") : text(report["from"])) + " to " +
              (report["to"].is_null() ? std::string("today") : text(report["to"]));
  std::string html =
      "<table><tr><th>Name</th><th>Hours</th><th>Unbilled hours</th><th>Billed (R)</th><th>Actual (R)</th>"
      "<th>Budget (R)</th>"
      "<th>Budget used</th></tr>";
  for (const auto& r : report["rows"])
    html += "<tr><td>" + text(r["name"]) + "</td><td>" + text(r["hours"]) + "</td><td>" + text(r["unbilled_hours"]) +
            "</td><td>" + text(r["billed_amount"]) + "</td><td>" + text(r["actual_amount"]) + "</td><td>" +
            text(r["budget"]) + "</td><td>" +
            (r["budget_used_percent"].is_null() ? std::string()
                                                : std::to_string(r["budget_used_percent"].get<long long>()) + "%") +
            "</td></tr>";
  html +=
      "</table><p>Total " + text(report["total_hours"]) + " hours, billed R " + text(report["total_billed"]) + ".</p>";
  doc.bodyHtml = html;
  return doc;
}

}  // namespace vessra::time_billing
