/*
 * Seeds the demo business with a leave policy template, a contract template and one contract for
 * an employee. Template and contract get their text from the same function, once with neutral
 * wording and once with real values, so their clauses cannot drift apart.
 */
#include "demo_hr.hpp"

#include "domain/contracts.hpp"
#include "domain/templates.hpp"
#include "store/bound_query.hpp"

namespace vessra {
namespace {

// The template's body, and the contract's once the names are filled in.
std::string contractBody(const std::string& company, const std::string& employee, const std::string& position) {
  // The values are put into the markup as given, so callers must pass text that is valid inside
  // HTML.
  return "<h2>Contract of Employment</h2><p>This contract is between " + company + " and " + employee +
         ".</p><h3>1. Duties</h3><p>The employee works as " + position +
         " and reports to the managing director.</p><h3>2. Hours</h3><p>Monday to Friday, 08:00 to 17:00, with "
         "an hour for lunch.</p><h3>3. Leave</h3><p>15 working days of paid annual leave a year.</p>";
}

}  // namespace

void seedHrDemo(soci::session& sql, std::int64_t portfolioId) {
  templates::TemplateFields policy;
  policy.title = "Leave Policy";
  policy.policyType = "Leave";
  policy.bodyHtml =
      "<h2>Leave Policy</h2><p>[Company Letterhead]</p><p>Employees earn 15 working days of paid annual leave a "
      "year.</p><ul><li>Apply for leave at least two weeks ahead.</li><li>Sick leave longer than two days needs a "
      "medical certificate.</li></ul>";
  templates::create(sql, portfolioId, templates::Kind::Policy, policy);

  templates::TemplateFields contract;
  contract.title = "Employment Contract";
  contract.defaultOrientation = "portrait";
  contract.bodyHtml = contractBody("[Company Letterhead]", "the employee", "agreed in the letter of appointment");
  auto contractTemplate = templates::create(sql, portfolioId, templates::Kind::Contract, contract);

  contracts::ContractFields c;
  c.contractType = "employee";
  // The lowest id is the employee inserted first. The title and body below spell out that person's
  // name, so a change to the order or names of the seeded employees has to be repeated here.
  c.employeeId = selectNumber(sql, "SELECT MIN(id) FROM employees WHERE portfolio_id = :p", {portfolioId});
  c.templateId = contractTemplate.id;
  c.title = "Employment Contract - Lerato Nkosi";
  c.bodyHtml = contractBody("Demo Trading (Pty) Ltd", "Lerato Nkosi", "Office Manager");
  contracts::create(sql, portfolioId, c);
}

}  // namespace vessra
