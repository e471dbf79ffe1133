#pragma once
// A policy issued to many employees at once: one policy document per employee, its
// placeholders filled for each, grouped in a batch whose report shows who acknowledged it
// and who did not.
#include "store/soci.hpp"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vessra::policy_batches {

using nlohmann::json;

// Employees one batch may name (a business's whole staff fits many times over).
inline constexpr std::size_t kMaxEmployees = 2000;

struct Issue {
  std::string title, policyType, bodyHtml;
  std::optional<std::int64_t> templateId;
  std::vector<std::int64_t> employeeIds;  // empty with `everyone`: every active employee
  bool everyone = false;
};

struct Issued {
  std::int64_t batchId = 0;
  std::vector<std::int64_t> documentIds;
};

// 422 without a title, without any employee, or naming another business's employee or template.
Issued issue(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const Issue& issue);

// {batch: {id, title, policy_type, created_at, total, acknowledged, outstanding},
//  documents: [{id, employee_id, employee_name, employee_email, status, sent_at, acknowledged_at, ...}]}
json report(soci::session& sql, std::int64_t portfolioId, std::int64_t batchId);
// {batches: [{id, title, created_at, total, acknowledged, outstanding}], total}
json list(soci::session& sql, std::int64_t portfolioId);

// The bracketed placeholders of a policy body filled for one employee and the business
// (values escaped); unknown placeholders stay.
std::string fillPlaceholders(const std::string& html, const std::map<std::string, std::string>& employee,
                             const std::string& business);

}  // namespace vessra::policy_batches
