#pragma once
// HR documents a portfolio issues to one employee: policies (and handbooks, procedures,
// notices, letters), warnings and terminations. The three kinds share one record shape and
// one life: draft, sent (an acknowledgement link was mailed), acknowledged (the employee
// followed the link). Each kind keeps its own table and fields.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vessra::hr_documentation {

using nlohmann::json;

enum class Kind { Policy, Warning, Termination };

struct KindInfo {
  Kind kind;
  const char* name;      // "policy": the acknowledgement page's `kind`, the link table's kind
  const char* plural;    // "policies": the path segment and the list key
  const char* table;     // "policy_documents"
  const char* resource;  // "Policy": the permission keys' resource
  const char* missing;   // "Policy not found"
};
const KindInfo& info(Kind kind);
const std::vector<Kind>& kinds();
std::optional<Kind> kindNamed(const std::string& name);

struct Document {
  Kind kind = Kind::Policy;
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::optional<std::int64_t> employeeId, templateId;
  std::optional<std::int64_t> batchId;  // a policy issued to many employees at once (policy_batches.hpp)
  std::string title, status;
  std::string policyType, bodyHtml;                   // policies
  std::string warningType, description;               // warnings
  std::string reason, effectiveDate, letterBodyHtml;  // terminations
  std::optional<std::string> sentAt, acknowledgedAt, acknowledgedByName;
  std::string createdAt, updatedAt;
  // Of the employee it was issued to.
  std::string firstName, lastName, employeeNumber, employeeEmail;

  bool acknowledged() const { return acknowledgedAt.has_value(); }
  std::string employeeName() const;
  // The body as sanitised HTML: the policy body, the warning's description as paragraphs,
  // the termination letter (else its reason as paragraphs).
  std::string displayHtml() const;
};

// What a create or update may name; absent members are left as they are.
struct DocumentFields {
  std::optional<std::int64_t> employeeId, templateId;
  bool clearTemplate = false;  // template_id sent as null or ""
  std::optional<std::string> title, policyType, bodyHtml, warningType, description, reason, effectiveDate,
      letterBodyHtml;
  std::optional<std::string> uifStatusCode;  // a termination's, for the employee's termination record
};

json toJson(const Document& d);

Document require(soci::session& sql, Kind kind, std::int64_t portfolioId, std::int64_t id);
// Newest first: {policies|warnings|terminations: [...], total}.
json list(soci::session& sql, Kind kind, std::int64_t portfolioId);
// The employee (and a policy's template) must be this portfolio's: 422 otherwise.
Document create(soci::session& sql, Kind kind, std::int64_t portfolioId, const DocumentFields& fields);
// A termination also ends the employment: recordEmployeeTermination, in the same write.
// An acknowledged document keeps what the employee acknowledged (409).
Document update(soci::session& sql, Kind kind, std::int64_t portfolioId, std::int64_t id, const DocumentFields& fields);
// The one place a termination letter changes the employee record. With a UIF status code it
// writes the employee's termination record (last day, reason, code), which ends and archives the
// employment as payroll and the returns read it; without one it sets the end date and status
// "terminated" only, for the record to be completed from the employee's page.
void recordEmployeeTermination(soci::session& sql, std::int64_t portfolioId, std::int64_t employeeId,
                               const std::string& lastDay, const std::string& reason,
                               const std::string& uifStatusCode = "");
// Also ends its acknowledgement link.
void remove(soci::session& sql, Kind kind, std::int64_t portfolioId, std::int64_t id);
// The caller's portfolios that hold the document.
std::vector<std::int64_t> portfoliosOfRecord(soci::session& sql, Kind kind, std::int64_t userId, std::int64_t id);

// The business name shown in mails and on the acknowledgement page.
std::string businessName(soci::session& sql, std::int64_t portfolioId);

}  // namespace vessra::hr_documentation
