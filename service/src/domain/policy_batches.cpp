#include "domain/policy_batches.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "core/html_escape.hpp"
#include "domain/hr_documentation.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "files/embedded_images.hpp"
#include "security/html_sanitizer.hpp"
#include "store/bound_query.hpp"
#include "store/store.hpp"

namespace vessra::policy_batches {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The employees of the batch, in name order: id -> facts the placeholders read.
std::vector<std::map<std::string, std::string>> employeesOf(soci::session& sql, std::int64_t portfolioId,
                                                            const Issue& issue) {
  std::vector<std::map<std::string, std::string>> out;
  std::vector<SqlSlot> into(8);
  into[0].kind = SqlSlot::Kind::Number;
  std::set<std::int64_t> wanted(issue.employeeIds.begin(), issue.employeeIds.end());
  selectInto(sql,
             "SELECT id, first_name, last_name, COALESCE(employee_id, ''), COALESCE(position, ''), "
             "COALESCE(department, ''), COALESCE(start_date, ''), COALESCE(status, '') FROM employees "
             "WHERE portfolio_id = :p ORDER BY last_name, first_name, id",
             {portfolioId}, into, [&] {
               bool chosen = issue.everyone ? into[7].text != "terminated" && into[7].text != "inactive"
                                            : wanted.count(into[0].number) > 0;
               if (!chosen) return;
               out.push_back({{"id", std::to_string(into[0].number)},
                              {"first_name", into[1].text},
                              {"last_name", into[2].text},
                              {"employee_number", into[3].text},
                              {"position", into[4].text},
                              {"department", into[5].text},
                              {"start_date", into[6].text}});
             });
  return out;
}

json countsOf(soci::session& sql, std::int64_t batchId) {
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*) FROM policy_documents WHERE batch_id = :b", {batchId});
  std::int64_t acknowledged = selectNumber(
      sql, "SELECT COUNT(*) FROM policy_documents WHERE batch_id = :b AND acknowledged_at IS NOT NULL", {batchId});
  return {{"total", total}, {"acknowledged", acknowledged}, {"outstanding", total - acknowledged}};
}

}  // namespace

std::string fillPlaceholders(const std::string& html, const std::map<std::string, std::string>& e,
                             const std::string& business) {
  auto get = [&](const char* key) {
    auto it = e.find(key);
    return it == e.end() ? std::string() : it->second;
  };
  std::string full =
      get("first_name") + (get("first_name").empty() || get("last_name").empty() ? "" : " ") + get("last_name");
  std::string out;
  std::size_t at = 0;
  while (at < html.size()) {
    auto open = html.find('[', at);
    auto close = open == std::string::npos ? std::string::npos : html.find(']', open);
    if (close == std::string::npos || html.find('\n', open) < close || html.find('[', open + 1) < close) {
      out += html.substr(at, open == std::string::npos ? std::string::npos : open + 1 - at);
      if (open == std::string::npos) break;
      at = open + 1;
      continue;
    }
    out += html.substr(at, open - at);
    std::string inner = lower(html.substr(open + 1, close - open - 1)), value;
    bool known = true;
    if (inner.find("first name") != std::string::npos) value = get("first_name");
    else if (inner.find("last name") != std::string::npos) value = get("last_name");
    else if (inner == "employee name" || inner == "employee full name" || inner == "full name") value = full;
    else if (inner.find("employee id") != std::string::npos || inner.find("employee number") != std::string::npos)
      value = get("employee_number");
    else if (inner.find("position") != std::string::npos || inner.find("job title") != std::string::npos)
      value = get("position");
    else if (inner == "department") value = get("department");
    else if (inner.find("start date") != std::string::npos) value = calendar::longDate(get("start_date"));
    else if (inner.find("letterhead") != std::string::npos || inner == "company name" || inner == "business name")
      value = business;
    else if (inner == "date" || inner == "effective date" || inner == "today's date")
      value = calendar::longDate(calendar::today());
    else known = false;
    // A placeholder without a value stays, so the reader sees what is missing.
    out += known && !value.empty() ? escapeHtml(value) : html.substr(open, close - open + 1);
    at = close + 1;
  }
  return out;
}

Issued issue(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const Issue& in) {
  if (in.title.empty()) throw invalidField("title", "Title required");
  if (!in.everyone && in.employeeIds.empty()) throw invalidField("employee_ids", "Choose at least one employee.");
  if (in.templateId && selectNumber(sql, "SELECT COUNT(*) FROM document_templates WHERE id = :id AND portfolio_id = :p",
                                    {*in.templateId, portfolioId}) == 0)
    throw invalidField("template_id", "The template was not found in this business.");
  auto employees = employeesOf(sql, portfolioId, in);
  if (!in.everyone && employees.size() != std::set<std::int64_t>(in.employeeIds.begin(), in.employeeIds.end()).size())
    throw invalidField("employee_ids", "Some of the employees were not found in this business.");
  if (employees.empty()) throw invalidField("employee_ids", "This business has no active employee to issue it to.");
  std::string body = html::sanitize(in.bodyHtml);
  images::checkEmbeddedImages(body, "body_html");
  std::string business = hr_documentation::businessName(sql, portfolioId);

  Issued out;
  out.batchId = insertRecord(sql, "policy_batches",
                             Columns()
                                 .set("portfolio_id", portfolioId)
                                 .set("title", in.title)
                                 .set("policy_type", in.policyType)
                                 .set("template_id", nullable(in.templateId))
                                 .set("created_by", userId));
  for (const auto& e : employees) {
    Columns values;
    values.set("portfolio_id", portfolioId).set("employee_id", std::stoll(e.at("id"))).set("title", in.title);
    values.set("status", std::string("draft")).set("policy_type", in.policyType);
    values.set("body_html", fillPlaceholders(body, e, business)).set("batch_id", out.batchId);
    if (in.templateId) values.set("template_id", *in.templateId);
    out.documentIds.push_back(insertRecord(sql, "policy_documents", std::move(values)));
  }
  return out;
}

json report(soci::session& sql, std::int64_t portfolioId, std::int64_t batchId) {
  json batch;
  std::vector<SqlSlot> into(4);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql, "SELECT id, title, policy_type, created_at FROM policy_batches WHERE id = :id AND portfolio_id = :p",
             {batchId, portfolioId}, into, [&] {
               batch = {{"id", into[0].number},
                        {"title", into[1].text},
                        {"policy_type", into[2].text},
                        {"created_at", into[3].text}};
             });
  if (batch.is_null()) throw notFound("Policy batch not found");
  batch.update(countsOf(sql, batchId));
  json documents = json::array();
  json all = hr_documentation::list(sql, hr_documentation::Kind::Policy, portfolioId);
  for (const auto& d : all["policies"])
    if (d.value("batch_id", json()) == json(batchId)) documents.push_back(d);
  return {{"batch", batch}, {"documents", documents}};
}

json list(soci::session& sql, std::int64_t portfolioId) {
  json items = json::array();
  std::vector<SqlSlot> into(4);
  into[0].kind = SqlSlot::Kind::Number;
  std::vector<json> found;
  selectInto(sql,
             "SELECT id, title, policy_type, created_at FROM policy_batches WHERE portfolio_id = :p ORDER BY id DESC",
             {portfolioId}, into, [&] {
               found.push_back({{"id", into[0].number},
                                {"title", into[1].text},
                                {"policy_type", into[2].text},
                                {"created_at", into[3].text}});
             });
  for (auto& b : found) {
    b.update(countsOf(sql, b["id"].get<std::int64_t>()));
    items.push_back(std::move(b));
  }
  return wire::listReply("batches", std::move(items));
}

}  // namespace vessra::policy_batches
