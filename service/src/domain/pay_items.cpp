/*
 * Manages a business's allowance, deduction and contribution types and their assignment to
 * employees, with a cash amount worked out for each assignment. A type holds the default
 * calculation and value, and an assignment may override either. Types are removed by marking them
 * deleted, and the queries here that join assignments to types then leave those assignments out.
 * Amounts depend on bases that are computed from the salary, this month's commissions and the
 * active allowances. Values are whole hundredths, of a rand or of a percent, until they go out as
 * JSON.
 */
#include "domain/pay_items.hpp"

#include "domain/money.hpp"
#include "domain/pay_bounds.hpp"
#include "domain/pay_kinds.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::pay_items {
namespace {

const RecordColumns<PayItemType>& typeColumns() {
  static const RecordColumns<PayItemType> c = {{"id", &PayItemType::id},
                                               {"portfolio_id", &PayItemType::portfolioId},
                                               {"kind", &PayItemType::kind},
                                               {"name", &PayItemType::name},
                                               {"description", &PayItemType::description},
                                               {"calc_type", &PayItemType::calcType},
                                               {"value_hundredths", &PayItemType::valueHundredths},
                                               {"basis", &PayItemType::basis},
                                               {"is_active", &PayItemType::isActive},
                                               {"created_at", &PayItemType::createdAt},
                                               {"updated_at", &PayItemType::updatedAt},
                                               {"version", &PayItemType::version},
                                               {"tax_kind", &PayItemType::taxKind}};
  return c;
}

// An assignment joined with its type: the name, basis and default calculation come from the type,
// the overrides from the employee's own row.
struct Assigned {
  std::int64_t id = 0, employeeId = 0, typeId = 0;
  std::string name, calcType, basis;
  std::int64_t typeValue = 0;
  std::optional<std::string> overrideType;
  std::optional<std::int64_t> overrideValue;
  bool isActive = true;
  std::string createdAt, updatedAt;
  // The two overrides fall back separately. A type of fixed 500.00 with only the value overridden
  // to 300.00 stays fixed and gives 300.00.
  std::string effType() const { return overrideType.value_or(calcType); }
  std::int64_t effValue() const { return overrideValue.value_or(typeValue); }
};

// The prefixes a and t are the table aliases set in kFrom, so the two have to change together.
const RecordColumns<Assigned>& assignedColumns() {
  static const RecordColumns<Assigned> c = {{"a.id", &Assigned::id},
                                            {"a.employee_id", &Assigned::employeeId},
                                            {"a.type_id", &Assigned::typeId},
                                            {"t.name", &Assigned::name},
                                            {"t.calc_type", &Assigned::calcType},
                                            {"t.basis", &Assigned::basis},
                                            {"t.value_hundredths", &Assigned::typeValue},
                                            {"a.override_type", &Assigned::overrideType},
                                            {"a.override_hundredths", &Assigned::overrideValue},
                                            {"a.is_active", &Assigned::isActive},
                                            {"a.created_at", &Assigned::createdAt},
                                            {"a.updated_at", &Assigned::updatedAt}};
  return c;
}

// The join condition on deleted_at drops assignments whose type has been removed, which is why
// removeType can leave those rows alone.
const char* kFrom =
    " FROM employee_pay_items a JOIN pay_item_types t ON t.id = a.type_id AND t.deleted_at IS NULL"
    " WHERE a.portfolio_id = :p AND a.employee_id = :e AND a.kind = :k";

std::vector<Assigned> assigned(soci::session& sql, const employees::Employee& e, Kind kind) {
  return assignedColumns().all(sql, std::string(kFrom) + " ORDER BY t.name, a.id",
                               {e.portfolioId, e.id, std::string(kindName(kind))});
}

using pay_kinds::amountOf;

// The figures the bases stand for, worked out by pay_kinds::basisCents as a payslip does:
// basic is the salary; allowances are the active ones (fixed first, then percentages of their
// basis); commissions are this month's approved commissions not yet paid; gross is all of them.
struct Bases {
  pay_kinds::Earnings earnings;
  std::int64_t of(const std::string& basis) const { return pay_kinds::basisCents(basis, earnings); }
};

// Works out allowances in two passes, because a percentage allowance may have a basis that itself
// contains allowances.
Bases basesOf(soci::session& sql, const employees::Employee& e) {
  Bases b;
  b.earnings.basic = e.salaryCents;
  std::string month = nowIso().substr(0, 7);
  // The pattern is the current month followed by a dash and a wildcard, such as 2025-03-%, so only
  // entries dated this month count. With none, COALESCE gives 0.
  b.earnings.commissions = selectNumber(
      sql,
      "SELECT CAST(COALESCE(SUM(amount_cents), 0) AS BIGINT) FROM employee_commissions WHERE portfolio_id = :p "
      "AND employee_id = :e AND status = 'approved' AND paid = 0 AND entry_date LIKE :m",
      {e.portfolioId, e.id, month + "-%"});
  auto allowances = assigned(sql, e, Kind::Allowance);
  std::int64_t fixed = 0;
  // First pass: anything that is not a percentage counts as a fixed amount, whatever its basis.
  for (const auto& a : allowances)
    if (a.isActive && a.effType() != "percent") fixed = pay_bounds::plus(fixed, a.effValue());
  // Percentages are taken on a copy that holds only the fixed allowances, so they do not build on
  // each other and their order does not matter. With a salary of 1 000 000 cents, a fixed 50 000,
  // no commissions and 10 % of gross, the basis is 1 050 000 and the percentage 105 000, which
  // brings allowances to 155 000.
  pay_kinds::Earnings others = b.earnings;
  others.allowances = fixed;
  std::int64_t total = 0;
  // Second pass: the total starts again from zero, so fixed allowances are added here too and the
  // first pass is not counted twice.
  for (const auto& a : allowances)
    if (a.isActive)
      total = pay_bounds::plus(total, amountOf(a.effType(), a.effValue(), pay_kinds::basisCents(a.basis, others)));
  b.earnings.allowances = total;
  return b;
}

// The limit of 10 000 is 100.00 % in hundredths. The percent case comes first, so a negative
// percentage gets the message about its range.
void checkValue(const std::string& type, std::int64_t value, const char* field) {
  if (type == "percent" && (value < 0 || value > 10000)) throw invalidField(field, "Percent must be between 0 and 100");
  if (value < 0) throw invalidField(field, "The value cannot be negative.");
}

// The kind is part of the lookup, so a deduction's id used where an allowance is expected is not
// found. Neither is a type that has been removed.
PayItemType requireType(soci::session& sql, std::int64_t portfolioId, Kind kind, std::int64_t typeId) {
  return requireRow(typeColumns().one(sql,
                                      " FROM pay_item_types WHERE id = :id AND portfolio_id = :p AND kind = :k "
                                      "AND deleted_at IS NULL",
                                      {typeId, portfolioId, std::string(kindName(kind))}),
                    std::string(kind == Kind::Contribution ? "Contribution"
                                : kind == Kind::Allowance  ? "Allowance"
                                                           : "Deduction") +
                        " type not found");
}

const std::vector<pay_kinds::KindInfo>& kindsOf(Kind kind) {
  return kind == Kind::Allowance   ? pay_kinds::earningKinds()
         : kind == Kind::Deduction ? pay_kinds::deductionKinds()
                                   : pay_kinds::contributionKinds();
}

// These values must be in the lists kindsOf returns and outside the refused ones, as createType
// sends the default through checkedTaxKind too.
std::string defaultTaxKind(Kind kind) { return kind == Kind::Allowance ? "other_allowance" : "other"; }

// Accepts a tax kind only from the list for this kind of item, and for allowances refuses those
// earnings that are not set up as items.
std::string checkedTaxKind(Kind kind, const std::string& taxKind) {
  const auto* k = pay_kinds::find(kindsOf(kind), taxKind);
  // Basic pay, overtime, commissions and holiday pay come from the employee and the run.
  if (!k || (kind == Kind::Allowance &&
             (taxKind == "basic" || taxKind == "overtime" || taxKind == "commission" || taxKind == "public_holiday")))
    throw invalidField("tax_kind", "Choose what this item is from the list.");
  return taxKind;
}

}  // namespace

// These words are stored in the kind columns and also form JSON keys such as deduction_types, so
// changing one would lose touch with stored rows and with clients.
const char* kindName(Kind k) {
  return k == Kind::Deduction ? "deduction" : k == Kind::Allowance ? "allowance" : "contribution";
}

// Basic and gross are open to all three kinds; the other bases are for contributions only, and an
// unknown word is refused.
bool basisAllowed(Kind kind, const std::string& basis) {
  if (basis == "basic" || basis == "gross") return true;
  return kind == Kind::Contribution && (basis == "allowances" || basis == "commissions" || basis == "all");
}

// The value has the same scale for money and percentages: 1 250 goes out as 12.5, and type tells
// which of the two it is.
json toJson(const PayItemType& t) {
  return {{"id", t.id},
          {"portfolio_id", t.portfolioId},
          {"name", t.name},
          {"description", t.description},
          {"type", t.calcType},
          {"value", money::scaledNumber(t.valueHundredths, 2)},
          {"basis", t.basis},
          {"tax_kind", t.taxKind},
          {"is_active", wire::flag(t.isActive, wire::Flag::Boolean)},
          {"created_at", t.createdAt},
          {"updated_at", t.updatedAt},
          {"version", t.version}};
}

json listTypes(soci::session& sql, std::int64_t portfolioId, Kind kind, const TypeQuery& query) {
  BoundQuery q;
  q.search({"name", "description"}, query.search);
  SqlValues values = {portfolioId, std::string(kindName(kind))};
  // The search values follow the portfolio and kind, in the order their placeholders appear in the
  // statement.
  values.insert(values.end(), q.values.begin(), q.values.end());
  // The count and the list share this text, so the total always reflects the same filter as the
  // rows.
  const std::string from =
      " FROM pay_item_types WHERE portfolio_id = :p AND kind = :k AND deleted_at IS NULL" + q.where;
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*)" + from, values);
  // The id settles the order of equal names, without which a row could appear on two pages or on
  // none.
  std::string rest = from + " ORDER BY name, id";
  // Without a requested page, one page of the full size is described and the query gets no LIMIT.
  paging::Page page = query.page.value_or(paging::everything(total));
  // Both numbers come from paging::read as validated integers.
  if (query.page) rest += " LIMIT " + std::to_string(page.perPage) + " OFFSET " + std::to_string(page.offset());
  json reply = wire::listReply("items", typeColumns().all(sql, rest, values), page, total);
  // The same rows go out under three keys, for deductions items, types and deduction_types.
  reply["types"] = reply["items"];
  reply[std::string(kindName(kind)) + "_types"] = reply["items"];
  return reply;
}

// Fields left out become a fixed value of 0 on the basic salary, active, with the default tax
// kind. The checks all run before the insert, so a refused type leaves no row behind.
PayItemType createType(soci::session& sql, std::int64_t portfolioId, Kind kind, const TypeFields& f) {
  if (!f.name || f.name->empty()) throw invalidField("name", "Name is required");
  std::string type = f.calcType.value_or("fixed");
  std::string basis = f.basis.value_or("basic");
  if (!basisAllowed(kind, basis)) throw invalidField("basis", "This basis is not offered for this kind of item.");
  std::int64_t value = f.valueHundredths.value_or(0);
  checkValue(type, value, "value");
  Columns c;
  c.set("portfolio_id", portfolioId).set("kind", std::string(kindName(kind))).set("name", *f.name);
  c.set("description", f.description.value_or("")).set("calc_type", type).set("value_hundredths", value);
  c.set("basis", basis).set("is_active", f.isActive.value_or(true));
  // The default passes through the same check as a value sent by the client.
  c.set("tax_kind", checkedTaxKind(kind, f.taxKind.value_or(defaultTaxKind(kind))));
  auto id = insertRecord(sql, "pay_item_types", std::move(c));
  return requireType(sql, portfolioId, kind, id);
}

PayItemType updateType(soci::session& sql, std::int64_t portfolioId, Kind kind, std::int64_t typeId,
                       std::optional<std::int64_t> version, const TypeFields& f) {
  PayItemType before = requireType(sql, portfolioId, kind, typeId);
  checkVersion(before.version, version, "pay item");
  if (f.name && f.name->empty()) throw invalidField("name", "Name is required");
  if (f.basis && !basisAllowed(kind, *f.basis))
    throw invalidField("basis", "This basis is not offered for this kind of item.");
  // Type and value are checked as they will stand together after the change. Switching a fixed
  // 500.00 (50 000) to percent without sending a new value is refused, because 50 000 is above 10
  // 000.
  checkValue(f.calcType.value_or(before.calcType), f.valueHundredths.value_or(before.valueHundredths), "value");
  Columns c;
  c.setIf("name", f.name).setIf("description", f.description).setIf("calc_type", f.calcType);
  c.setIf("value_hundredths", f.valueHundredths).setIf("basis", f.basis).setIf("is_active", f.isActive);
  // Kept apart from the other fields because it needs its own check; when it is left out, the
  // stored tax kind stays as it is.
  if (f.taxKind) c.set("tax_kind", checkedTaxKind(kind, *f.taxKind));
  // The version is passed again so that a change made since the check above is caught when the row
  // is written.
  applyVersionedPatch(sql, {"pay_item_types", typeId, portfolioId, "Type not found"}, c, *version, "pay item");
  return requireType(sql, portfolioId, kind, typeId);
}

// Marks the type deleted and inactive instead of deleting the row. Assignments stay in their table
// but drop out of the lists and the bases through kFrom.
void removeType(soci::session& sql, std::int64_t portfolioId, Kind kind, std::int64_t typeId) {
  // A type already removed is not found here, so a second removal gives a 404 and keeps the first
  // deletion time.
  requireType(sql, portfolioId, kind, typeId);
  applyPatch(sql, {"pay_item_types", typeId, portfolioId, "Type not found"},
             Columns().set("deleted_at", nowIso()).set("is_active", false));
}

// Returns the portfolio of the type if the user is a member there, and an empty list if the type
// does not exist or the user is not a member. It looks at neither the kind nor deleted_at, so a
// removed type still leads to its portfolio.
std::vector<std::int64_t> portfoliosOfType(soci::session& sql, std::int64_t userId, std::int64_t typeId) {
  std::vector<std::int64_t> out;
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT t.portfolio_id FROM pay_item_types t JOIN portfolio_members m ON m.portfolio_id = t.portfolio_id "
             "WHERE t.id = :id AND m.user_id = :u",
             {typeId, userId}, into, [&] { out.push_back(into[0].number); });
  return out;
}

json listAssigned(soci::session& sql, const employees::Employee& e, Kind kind) {
  // Worked out once for the whole list, since it takes queries of its own.
  Bases bases = basesOf(sql, e);
  const std::string typeKey =
      kind == Kind::Contribution ? "contribution_type_id" : std::string(kindName(kind)) + "_type_id";
  json items = json::array();
  for (const auto& a : assigned(sql, e, kind)) {
    // Sent as both value and eff_value, after any override; the raw overrides go out separately
    // and are null when not set.
    double effValue = money::scaledNumber(a.effValue(), 2);
    // The amount is worked out for inactive assignments too, so a client adding up the list has to
    // look at is_active.
    items.push_back(
        {{"id", a.id},
         {"portfolio_id", e.portfolioId},
         {"employee_id", e.id},
         {"type_id", a.typeId},
         {typeKey, a.typeId},
         {"name", a.name},
         {"type", a.effType()},
         {"basis", a.basis},
         {"value", effValue},
         {"override_type", a.overrideType ? json(*a.overrideType) : json(nullptr)},
         {"override_value", a.overrideValue ? json(money::scaledNumber(*a.overrideValue, 2)) : json(nullptr)},
         {"eff_type", a.effType()},
         {"eff_value", effValue},
         {"amount", money::scaledNumber(amountOf(a.effType(), a.effValue(), bases.of(a.basis)), 2)},
         {"is_active", wire::flag(a.isActive, wire::Flag::Boolean)},
         {"created_at", a.createdAt},
         {"updated_at", a.updatedAt},
         {"deleted_at", nullptr}});
  }
  // The same list appears under items and under the plural of the kind, such as allowances.
  return {{"items", items}, {std::string(kindName(kind)) + "s", items}};
}

// Adds or changes one employee's assignment of a type. Create refuses a type that is already
// assigned, Update refuses one that is not, and any other mode takes whichever case it finds.
void assign(soci::session& sql, const employees::Employee& e, Kind kind, const Assignment& a, Mode mode) {
  PayItemType type = requireType(sql, e.portfolioId, kind, a.typeId);
  if (a.overrideType && *a.overrideType != "fixed" && *a.overrideType != "percent")
    throw invalidField("type", "The type must be fixed or percent.");
  // The override value is held to the type it will be used with. On a percent type, 20 000 alone
  // is refused, but together with an override to fixed it passes as 200.00.
  if (a.overrideHundredths) checkValue(a.overrideType.value_or(type.calcType), *a.overrideHundredths, "value");
  // The query gives 0 when there is no assignment, and the tests below read that as none.
  std::int64_t existing =
      selectNumber(sql, "SELECT COALESCE(MAX(id), 0) FROM employee_pay_items WHERE employee_id = :e AND type_id = :t",
                   {e.id, a.typeId});
  if (existing && mode == Mode::Create) throw ApiError(409, type.name + " is already assigned to this employee.");
  if (!existing && mode == Mode::Update) throw notFound("This item is not assigned to the employee.");
  Columns c;
  // Both overrides are written each time, so leaving one out clears it and the type's own setting
  // applies again.
  c.set("override_type", nullable(a.overrideType)).set("override_hundredths", nullable(a.overrideHundredths));
  if (existing) {
    // Unlike the overrides, the active flag keeps its stored value when it is left out.
    c.setIf("is_active", a.isActive);
    applyPatch(sql, {"employee_pay_items", existing, e.portfolioId, "Assignment not found"}, c);
    return;
  }
  c.set("portfolio_id", e.portfolioId).set("employee_id", e.id).set("type_id", a.typeId);
  // The kind is copied onto the assignment because the queries for lists and deletion filter on it
  // there.
  c.set("kind", std::string(kindName(kind))).set("is_active", a.isActive.value_or(true));
  insertRecord(sql, "employee_pay_items", std::move(c));
}

// Deletes the row for good and takes zero affected rows to mean it was not assigned. The type
// itself is not looked up, so an assignment whose type has been removed can still be deleted.
void unassign(soci::session& sql, const employees::Employee& e, Kind kind, std::int64_t typeId) {
  if (execute(sql,
              "DELETE FROM employee_pay_items WHERE portfolio_id = :p AND employee_id = :e AND type_id = :t "
              "AND kind = :k",
              {e.portfolioId, e.id, typeId, std::string(kindName(kind))}) == 0)
    throw notFound("This item is not assigned to the employee.");
}

// Makes the given list the employee's whole set for this kind; an empty list removes them all. Old
// overrides and active flags go with the deleted rows, so an item sent without a flag comes back
// active.
void replaceAll(soci::session& sql, const employees::Employee& e, Kind kind, const std::vector<Assignment>& items) {
  execute(sql, "DELETE FROM employee_pay_items WHERE portfolio_id = :p AND employee_id = :e AND kind = :k",
          {e.portfolioId, e.id, std::string(kindName(kind))});
  // Create mode means a type listed twice fails with a 409 on the second. An error here comes
  // after the delete has run, so the old set survives only if the caller's transaction is rolled
  // back.
  for (const auto& a : items) assign(sql, e, kind, a, Mode::Create);
}

}  // namespace vessra::pay_items
