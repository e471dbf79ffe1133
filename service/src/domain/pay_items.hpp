#pragma once
// Pay item types (deductions, allowances, employer contributions), each a fixed amount or a
// percentage of a basis, and their assignments to employees with optional overrides. The
// effective type, value and amount of an assignment are worked out here, never by a client.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/employees.hpp"
#include "domain/paging.hpp"

namespace vessra::pay_items {

using nlohmann::json;

enum class Kind { Deduction, Allowance, Contribution };
const char* kindName(Kind k);  // "deduction", "allowance", "contribution"

// Values are hundredths: cents for "fixed", hundredths of a percent for "percent".
struct PayItemType {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::string kind, name, description, calcType;
  std::int64_t valueHundredths = 0;
  std::string basis;
  bool isActive = true;
  std::string createdAt, updatedAt;
  std::int64_t version = 1;
  std::string taxKind;  // from pay_kinds' list for the item's kind
};

struct TypeFields {
  std::optional<std::string> name, description, calcType, basis, taxKind;
  std::optional<std::int64_t> valueHundredths;
  std::optional<bool> isActive;
};

// The bases a kind may use: deductions and allowances "basic" or "gross"; contributions also
// "allowances", "commissions" and "all".
bool basisAllowed(Kind kind, const std::string& basis);

json toJson(const PayItemType& t);

struct TypeQuery {
  std::string search;
  std::optional<paging::Page> page;
};
// {items, types, <kind>_types, total, pagination}; soft-deleted types are left out.
json listTypes(soci::session& sql, std::int64_t portfolioId, Kind kind, const TypeQuery& query);
PayItemType createType(soci::session& sql, std::int64_t portfolioId, Kind kind, const TypeFields& fields);
// 409 when the type has changed since the editor loaded `version`.
PayItemType updateType(soci::session& sql, std::int64_t portfolioId, Kind kind, std::int64_t typeId,
                       std::optional<std::int64_t> version, const TypeFields& fields);
// Marks the type deleted; it leaves the lists and the assignments that use it.
void removeType(soci::session& sql, std::int64_t portfolioId, Kind kind, std::int64_t typeId);
// The portfolio of a contribution type, when `userId` belongs to it.
std::vector<std::int64_t> portfoliosOfType(soci::session& sql, std::int64_t userId, std::int64_t typeId);

// One assignment as a request names it. No override type: the type's own; no value: the
// type's default.
struct Assignment {
  std::int64_t typeId = 0;
  std::optional<std::string> overrideType;
  std::optional<std::int64_t> overrideHundredths;
  std::optional<bool> isActive;
};

enum class Mode { Create, Update, Upsert };

// {items, <kind>s}: each with its effective type, value and amount.
json listAssigned(soci::session& sql, const employees::Employee& e, Kind kind);
void assign(soci::session& sql, const employees::Employee& e, Kind kind, const Assignment& a, Mode mode);
void unassign(soci::session& sql, const employees::Employee& e, Kind kind, std::int64_t typeId);
// Replaces the employee's whole set of this kind; run inside one transaction, so a refused
// item leaves the earlier set as it was.
void replaceAll(soci::session& sql, const employees::Employee& e, Kind kind, const std::vector<Assignment>& items);

}  // namespace vessra::pay_items
