/*
 * Turns a template into a list of permission keys by running one rule per template over the keys
 * it is given. A key is split into resource and action, and the rule decides on that pair, mostly
 * by how the resource name begins. Both public functions read the same static table, so a template
 * added there is listed and resolved at once.
 */
#include "domain/role_templates.hpp"

#include <algorithm>
#include <functional>

namespace vessra::role_templates {
namespace {

// Case-sensitive and anchored at the first character: "Invoice" matches "InvoiceItem" but not
// "RecurringInvoice".
bool startsWithAny(const std::string& text, std::initializer_list<const char*> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [&](const char* p) { return text.rfind(p, 0) == 0; });
}

bool reading(const std::string& action) {
  return action == "view" || action == "list" || action == "download" || action == "export";
}

// What everyone with a role of these can see of the business itself.
bool basics(const std::string& resource, const std::string& action) {
  return (resource == "Portfolio" || resource == "Dashboard") && action == "view";
}

bool sales(const std::string& resource) {
  return startsWithAny(resource, {"Invoice", "Quote", "Client", "Catalogue", "Payment", "Recurring", "Statement",
                                  "Reminder", "CreditNote"});
}

bool books(const std::string& resource) {
  return startsWithAny(resource, {"Bookkeeping", "Ledger", "Vat", "Bank", "Supplier", "Bill", "Journal", "Audit"});
}

bool payroll(const std::string& resource) {
  return startsWithAny(resource, {"Employee", "Payroll", "Payslip", "Leave", "Overtime", "Commission", "Emp", "Uif",
                                  "Eti", "Certificate"});
}

using Rule = std::function<bool(const std::string& resource, const std::string& action)>;

const std::vector<std::pair<Template, Rule>>& rules() {
  static const std::vector<std::pair<Template, Rule>> list = {
      {{"accountant", "Accountant", "The books, VAT and reports in full; sales to read only."},
       [](const std::string& r, const std::string& a) {
         // The reading test applies to sales and TaxRate alone, so Invoice.view passes and
         // Invoice.create does not, while every action on a Ledger resource passes.
         return basics(r, a) || books(r) || r == "Report" || (sales(r) && reading(a)) || (r == "TaxRate" && reading(a));
       }},
      {{"payroll_administrator", "Payroll administrator", "Employees, pay, leave and the payroll returns."},
       [](const std::string& r, const std::string& a) {
         return basics(r, a) || payroll(r) || (r == "Report" && a == "view");
       }},
      {{"sales", "Sales", "Invoices, quotes and clients; no books or payroll."},
       [](const std::string& r, const std::string& a) {
         return basics(r, a) || sales(r) || (r == "TaxRate" && reading(a));
       }},
  };
  return list;
}

}  // namespace

const std::vector<Template>& all() {
  // Copied from the rules once, on the first call, and kept in the same order.
  static const std::vector<Template> list = [] {
    std::vector<Template> out;
    for (const auto& [t, rule] : rules()) out.push_back(t);
    return out;
  }();
  return list;
}

std::vector<std::string> keysOf(const std::string& templateKey, const std::vector<std::string>& allKeys) {
  std::vector<std::string> out;
  for (const auto& [t, rule] : rules()) {
    if (t.key != templateKey) continue;
    for (const auto& key : allKeys) {
      const auto dot = key.rfind('.');
      // A key without a dot has no action to judge, so no template receives it.
      if (dot == std::string::npos) continue;
      // Managing members, roles and permissions is an owner's or admin's; no template holds it.
      const std::string resource = key.substr(0, dot), action = key.substr(dot + 1);
      // These names are compared whole, not as prefixes, and are skipped before the rule runs, so
      // a broader rule cannot let them in.
      if (resource == "Member" || resource == "Role" || resource == "Permission" || resource == "Settings") continue;
      if (rule(resource, action)) out.push_back(key);
    }
  }
  return out;
}

}  // namespace vessra::role_templates
