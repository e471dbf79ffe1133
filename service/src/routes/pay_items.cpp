// Deduction, allowance and employer contribution types, and their assignments to employees.
#include "domain/pay_items.hpp"
#include "app.hpp"
#include "domain/money.hpp"
#include "domain/pay_bounds.hpp"
#include "http/page_query.hpp"
#include "routes/employee_paths.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

using pay_items::Kind;

constexpr std::int64_t kMaxValue = pay_bounds::kMaxAmountCents;  // R 100 000 000.00 (percentages: domain)

// Reads the fields for create and update alike. Bad values are gathered in f and not thrown here,
// so the caller must run f.check() before it uses the result.
pay_items::TypeFields readType(RequestContext& ctx, FieldReader& f, Kind kind) {
  pay_items::TypeFields t;
  t.name = f.text("name", {.maxLength = 100});
  t.description = f.text("description", {.maxLength = 2000, .multiline = true});
  // The request key "type" means fixed or percent here, while the type's id comes from the path.
  t.calcType = f.oneOf("type", {"fixed", "percent"});
  // Contributions may be based on allowances, commissions or all pay as well; the other kinds
  // accept just basic and gross.
  if (kind == Kind::Contribution) t.basis = f.oneOf("basis", {"basic", "gross", "allowances", "commissions", "all"});
  else t.basis = f.oneOf("basis", {"basic", "gross"});
  // The range of a percentage is checked with the type it ends up with (domain).
  t.valueHundredths = readHundredths(ctx, f, "value", 0, kMaxValue, "The value must be between 0 and 100 000 000.00.");
  t.isActive = f.boolean("is_active");
  t.taxKind = f.text("tax_kind", {.maxLength = 32});
  return t;
}

// Reads one assignment whose key names differ between routes, so the caller supplies them. As with
// readType, failures wait in f until the caller runs f.check().
pay_items::Assignment readAssignment(RequestContext& ctx, FieldReader& f, const char* typeKey,
                                     const char* overrideTypeKey, const char* valueKey) {
  pay_items::Assignment a;
  // The specific key wins over the general "type_id" when both are sent. The id is required, so
  // the 0 below is a filler for a request that f.check() is going to refuse.
  auto typeId = f.integer(f.has(typeKey) ? typeKey : "type_id", true);
  a.typeId = typeId.value_or(0);
  // Empty text is allowed and leaves the override unset, so a form can send the field blank.
  auto overrideType = f.oneOf(overrideTypeKey, {"fixed", "percent", ""});
  if (overrideType && !overrideType->empty()) a.overrideType = overrideType;
  a.overrideHundredths =
      readHundredths(ctx, f, valueKey, 0, kMaxValue, "The value must be between 0 and 100 000 000.00.");
  a.isActive = f.boolean("is_active");
  return a;
}

// Each item of an {items: [...]} body, read as one assignment; a wrong item fails the request.
std::vector<pay_items::Assignment> readItems(RequestContext& ctx, const char* typeKey) {
  // Unlike readAssignment, this throws at the first bad item, so a request with several mistakes
  // reports one of them. Since the whole list is read before it is returned, callers never write
  // part of it.
  const json& body = ctx.body();
  if (!body.contains("items") || !body["items"].is_array())
    throw invalidField("items", "The items field must be a list.");
  std::vector<pay_items::Assignment> out;
  for (const auto& item : body["items"]) {
    if (!item.is_object()) throw invalidField("items", "Each item must be an object.");
    pay_items::Assignment a;
    // A missing "type_id" yields json null, which the integer test below refuses. The object test
    // above is needed first, because value() throws on other kinds of json.
    auto typeId = item.contains(typeKey) ? item[typeKey] : item.value("type_id", json());
    if (!typeId.is_number_integer()) throw invalidField("items", "Each item needs its type id.");
    a.typeId = typeId.get<std::int64_t>();
    if (item.contains("type") && item["type"].is_string() && !item["type"].get<std::string>().empty())
      a.overrideType = item["type"].get<std::string>();
    if (item.contains("value") && !item["value"].is_null()) {
      // Values are held in hundredths: "12.5" becomes 1250. Empty text leaves the override unset,
      // like a missing or null value, while text that does not parse fails the request.
      auto text = money::decimalText(item["value"]);
      auto value = text && !text->empty() ? money::parseScaled(*text, 2) : std::nullopt;
      if (text && !text->empty() && !value) throw invalidField("items", "Each value must be a number.");
      a.overrideHundredths = value;
    }
    if (item.contains("is_active") && item["is_active"].is_boolean()) a.isActive = item["is_active"].get<bool>();
    out.push_back(a);
  }
  return out;
}

// Anything but "allowances" maps to deductions, so this suits just the two segments looped over in
// registerPayItemRoutes. Contributions never pass through it.
Kind kindOf(const std::string& segment) { return segment == "allowances" ? Kind::Allowance : Kind::Deduction; }

// Registers list, create, update and delete for one kind of type under base. The handlers outlive
// this call, so they capture kind by value and hold no reference to the parameters.
void registerTypeRoutes(RouteTable& routes, const std::string& base, Kind kind, json example) {
  routes.portfolio("GET", base, "PayrollSetup.view", [kind](RequestContext& ctx) {
    pay_items::TypeQuery q;
    q.search = ctx.query("search");
    // The page is set only when the request asks for one; otherwise the query keeps its default,
    // so callers that send no paging are served too.
    if (paging::requested(ctx)) q.page = paging::read(ctx, 50, 200);
    ctx.ok(ctx.app.store->read([&](soci::session& sql) { return pay_items::listTypes(sql, ctx.portfolioId, kind, q); }),
           "Types retrieved");
  });
  routes.portfolio(
      "POST", base, "PayrollSetup.create",
      [kind](RequestContext& ctx) {
        FieldReader f(ctx);
        auto fields = readType(ctx, f, kind);
        // Stops a request with bad fields before the store is opened for writing.
        f.check();
        auto t = ctx.app.store->write(
            [&](soci::session& sql) { return pay_items::createType(sql, ctx.portfolioId, kind, fields); });
        ctx.ok({{"type", toJson(t)}}, "Type created", 201);
      },
      std::move(example));
  // One handler serves both PUT and PATCH, so the two behave the same. The version sent in the
  // body goes to updateType together with the fields.
  auto update = [kind](RequestContext& ctx) {
    auto id = ctx.idParam("type");
    auto version = bodyVersion(ctx);
    FieldReader f(ctx);
    auto fields = readType(ctx, f, kind);
    f.check();
    auto t = ctx.app.store->write(
        [&](soci::session& sql) { return pay_items::updateType(sql, ctx.portfolioId, kind, id, version, fields); });
    ctx.ok({{"type", toJson(t)}}, "Type updated");
  };
  auto remove = [kind](RequestContext& ctx) {
    auto id = ctx.idParam("type");
    ctx.app.store->write([&](soci::session& sql) { pay_items::removeType(sql, ctx.portfolioId, kind, id); });
    ctx.ok(nullptr, "Type removed");
  };
  // The base path for contributions has no {portfolio} segment, so these routes need a resolver
  // that works out the portfolio from the type's id. The other kinds carry it in the path.
  if (kind == Kind::Contribution) {
    PortfolioResolver ofType = [](soci::session& sql, std::int64_t userId,
                                  const std::map<std::string, std::string>& p) {
      const std::string& id = p.at("type");
      // This runs on raw path text, so it is checked before std::stoll, which throws on text
      // without digits and on overflow. Eighteen digits at most reach 999999999999999999, which
      // fits in 64 bits. A bad id gives an empty list of portfolios, not an exception.
      if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos)
        return std::vector<std::int64_t>{};
      return pay_items::portfoliosOfType(sql, userId, std::stoll(id));
    };
    routes.portfolioOfRecord("PUT", base + "/{type}", "PayrollSetup.update", ofType, update);
    routes.portfolioOfRecord("PATCH", base + "/{type}", "PayrollSetup.update", ofType, update);
    routes.portfolioOfRecord("DELETE", base + "/{type}", "PayrollSetup.delete", ofType, remove);
  } else {
    routes.portfolio("PUT", base + "/{type}", "PayrollSetup.update", update);
    routes.portfolio("PATCH", base + "/{type}", "PayrollSetup.update", update);
    routes.portfolio("DELETE", base + "/{type}", "PayrollSetup.delete", remove);
  }
}

// GET …/employees/{employee}/deductions|allowances
Handler listAssigned(Kind kind) {
  // The kind is fixed when the route is registered, while the employee is looked up for each
  // request inside the same read as the list.
  return [kind](RequestContext& ctx) {
    ctx.ok(ctx.app.store->read(
               [&](soci::session& sql) { return pay_items::listAssigned(sql, employeeAt(sql, ctx), kind); }),
           "Assignments retrieved");
  };
}

// Builds the handler that saves one assignment. The mode is passed on to the domain and also picks
// the status: Create answers 201, the other modes 200.
Handler assignOne(Kind kind, pay_items::Mode mode) {
  return [kind, mode](RequestContext& ctx) {
    // Called ahead of the body, so a problem with the employee is answered before any field
    // errors. The employee is fetched again inside the write below, which keeps the lookup and the
    // change in one store call.
    requireEmployee(ctx);
    FieldReader f(ctx);
    // The two kinds name their keys differently: an allowance sends its override as "type", a
    // deduction as "override_type". Both send the amount as "value".
    auto a = kind == Kind::Allowance ? readAssignment(ctx, f, "allowance_type_id", "type", "value")
                                     : readAssignment(ctx, f, "deduction_type_id", "override_type", "value");
    f.check();
    auto reply = ctx.app.store->write([&](soci::session& sql) {
      auto e = employeeAt(sql, ctx);
      pay_items::assign(sql, e, kind, a, mode);
      return pay_items::listAssigned(sql, e, kind);
    });
    ctx.ok(reply, "Assignment saved", mode == pay_items::Mode::Create ? 201 : 200);
  };
}

// Swaps the employee's assignments of this kind for the list in the body. An empty "items" list is
// accepted and passed on as such, while a missing one is refused by readItems before the write
// begins.
Handler replaceAll(Kind kind) {
  return [kind](RequestContext& ctx) {
    requireEmployee(ctx);
    auto items = readItems(ctx, kind == Kind::Allowance ? "allowance_type_id" : "deduction_type_id");
    auto reply = ctx.app.store->write([&](soci::session& sql) {
      auto e = employeeAt(sql, ctx);
      pay_items::replaceAll(sql, e, kind, items);
      return pay_items::listAssigned(sql, e, kind);
    });
    ctx.ok(reply, "Assignments replaced");
  };
}

// The {type} in the path is the id of the pay item type, not of an assignment; with the employee
// and the kind it tells the domain what to remove.
Handler unassignOne(Kind kind) {
  return [kind](RequestContext& ctx) {
    auto typeId = ctx.idParam("type");
    auto reply = ctx.app.store->write([&](soci::session& sql) {
      auto e = employeeAt(sql, ctx);
      pay_items::unassign(sql, e, kind, typeId);
      return pay_items::listAssigned(sql, e, kind);
    });
    ctx.ok(reply, "Assignment removed");
  };
}

// The employer contribution routes name the employee by record id, in the body or the path.
employees::Employee employeeOfBody(soci::session& sql, RequestContext& ctx, std::int64_t id) {
  // The id comes from the request body, so it is looked up together with ctx.portfolioId and not
  // on its own.
  return employees::require(sql, ctx.portfolioId, id);
}

// Assigning is an Upsert, so the same route serves a first assignment and a later change. The
// override is read from "override_type" and "override_value" here, and the specific type key is
// the same as the fallback, "type_id".
void contributionAssign(RequestContext& ctx) {
  FieldReader f(ctx);
  auto employeeId = f.integer("employee_id", true);
  auto a = readAssignment(ctx, f, "type_id", "override_type", "override_value");
  f.check();
  auto reply = ctx.app.store->write([&](soci::session& sql) {
    auto e = employeeOfBody(sql, ctx, *employeeId);
    pay_items::assign(sql, e, Kind::Contribution, a, pay_items::Mode::Upsert);
    return pay_items::listAssigned(sql, e, Kind::Contribution);
  });
  ctx.ok(reply, "Contribution assigned");
}

void contributionUnassign(RequestContext& ctx) {
  FieldReader f(ctx);
  auto employeeId = f.integer("employee_id", true);
  auto typeId = f.integer("type_id", true);
  // Both ids are required, and this check must come before they are dereferenced inside the write.
  f.check();
  auto reply = ctx.app.store->write([&](soci::session& sql) {
    auto e = employeeOfBody(sql, ctx, *employeeId);
    pay_items::unassign(sql, e, Kind::Contribution, *typeId);
    return pay_items::listAssigned(sql, e, Kind::Contribution);
  });
  ctx.ok(reply, "Contribution unassigned");
}

void contributionsOfEmployee(RequestContext& ctx) {
  auto id = ctx.idParam("employee");
  ctx.ok(ctx.app.store->read([&](soci::session& sql) {
    json reply = pay_items::listAssigned(sql, employees::require(sql, ctx.portfolioId, id), Kind::Contribution);
    // The list is repeated under "contributions" next to "items", so both keys hold the same
    // entries.
    reply["contributions"] = reply["items"];
    return reply;
  }),
         "Contributions retrieved");
}

}  // namespace

void registerPayItemRoutes(RouteTable& routes) {
  // The example goes to two calls, each of which takes its own copy. It shows a fixed value of
  // 850, which readType would hold as 85000 hundredths.
  json typeExample = {
      {"name", "Medical aid"}, {"type", "fixed"}, {"value", 850}, {"basis", "basic"}, {"is_active", true}};
  registerTypeRoutes(routes, "/portfolios/{portfolio}/deductions/types", Kind::Deduction, typeExample);
  registerTypeRoutes(routes, "/portfolios/{portfolio}/allowances/types", Kind::Allowance, typeExample);
  // Contributions are registered without a portfolio in the path, which goes with the resolver
  // branch in registerTypeRoutes.
  registerTypeRoutes(routes, "/employer-contributions/types", Kind::Contribution,
                     {{"name", "UIF"}, {"type", "percent"}, {"value", 1}, {"basis", "gross"}});

  const std::string employee = "/portfolios/{portfolio}/employees/{employee}";
  // Holds the routes that deductions and allowances share. On these paths PATCH replaces the whole
  // list, just as POST to /replace does.
  for (const char* segment : {"deductions", "allowances"}) {
    Kind kind = kindOf(segment);
    const std::string base = employee + "/" + segment;
    routes.portfolio("GET", base, "Employee.read", listAssigned(kind));
    routes.portfolio("PATCH", base, "Employee.update", replaceAll(kind));
    routes.portfolio("POST", base + "/replace", "Employee.update", replaceAll(kind));
    routes.portfolio("DELETE", base + "/{type}", "Employee.update", unassignOne(kind));
  }
  // Kept out of the loop because the modes differ: posting a deduction uses Create and answers
  // 201, while posting an allowance uses Upsert and answers 200.
  routes.portfolio("POST", employee + "/deductions", "Employee.update",
                   assignOne(Kind::Deduction, pay_items::Mode::Create));
  routes.portfolio("POST", employee + "/allowances", "Employee.update",
                   assignOne(Kind::Allowance, pay_items::Mode::Upsert));
  // Paths without the portfolio: the employee key finds it among the caller's businesses.
  routes.portfolioOfRecord("PATCH", "/employees/{employee}/deductions", "Employee.update", byEmployeeKey(),
                           assignOne(Kind::Deduction, pay_items::Mode::Update));
  routes.portfolioOfRecord("POST", "/employees/{employee}/allowances", "Employee.update", byEmployeeKey(),
                           assignOne(Kind::Allowance, pay_items::Mode::Upsert));
  // PATCH differs between the two short paths: for deductions it updates one assignment, for
  // allowances it replaces the whole list and so expects an "items" body.
  routes.portfolioOfRecord("PATCH", "/employees/{employee}/allowances", "Employee.update", byEmployeeKey(),
                           replaceAll(Kind::Allowance));

  // The employee in this path is a record id, unlike the employee key of the routes above, hence
  // the different resolver.
  routes.portfolioOfRecord("GET", "/employer-contributions/employee/{employee}", "Employee.read", byEmployeeRecord(),
                           contributionsOfEmployee);
  // No employee appears in these two paths; the handlers take employee_id from the body and look
  // it up within the request's portfolio.
  routes.portfolio("POST", "/employer-contributions/assign", "Employee.update", contributionAssign);
  routes.portfolio("POST", "/employer-contributions/unassign", "Employee.update", contributionUnassign);
}

}  // namespace vessra
