// Overtime and commissions of one employee: lists for a period, entries, approval, summaries.
#include "app.hpp"
#include "domain/commissions.hpp"
#include "domain/holidays.hpp"
#include "domain/overtime.hpp"
#include "domain/pay_bounds.hpp"
#include "routes/employee_paths.hpp"
#include "routes/routes.hpp"

namespace vessra {
namespace {

// Lets a business keep the overtime and commission entries of one employee, with matching routes
// for the two kinds. Query values or body fields are read and checked first, outside the database.
// withEmployee then opens a read or write, finds the employee in that session and hands it to a
// small callback that calls the domain. The JSON the callback returns becomes the reply. Amounts,
// hours and rates travel as whole hundredths, so no fractions reach the domain.
std::string queryDate(RequestContext& ctx, const std::string& key) {
  std::string v = ctx.query(key);
  // An empty date is allowed and passes on as an empty string. Anything else has to parse, but the
  // text itself is returned, not the parsed date.
  if (!v.empty() && !holidays::parse(v)) throw invalidField(key, "The date must be written YYYY-MM-DD.");
  return v;
}

overtime::Period period(RequestContext& ctx) {
  overtime::Period p;
  p.from = queryDate(ctx, "from");
  p.to = queryDate(ctx, "to");
  // Paid entries are included unless the query says exactly "0". A missing value, or one such as
  // "false", leaves them in.
  p.includePaid = ctx.query("include_paid") != "0";
  return p;
}

// Shared by create and update, so the fields are optional and nothing is demanded here. Errors
// gather in f, and the caller must run f.check() before using the result.
overtime::Fields readOvertime(RequestContext& ctx, FieldReader& f) {
  overtime::Fields o;
  // Both names are accepted for the date; "date" is used when both are sent.
  o.date = f.date(f.has("date") ? "date" : "entry_date");
  // Limits are in hundredths of an hour: 1 is 0.01 hours and 2400 is 24.00. An entry of 2.5 hours
  // becomes 250.
  o.hours = readHundredths(ctx, f, "hours", 1, 2400, "Enter the hours worked: more than 0 and at most 24.");
  o.rateMode = f.oneOf("rate_mode", {"fixed", "multiplier"});
  // The multiplier's narrower range is checked with the mode the entry ends up with (domain).
  o.rate = readHundredths(ctx, f, "rate_value", 1, pay_bounds::kMaxAmountCents,
                          "The rate must be above zero and at most 100 000 000.00.");
  o.description = f.text("description", {.maxLength = 2000, .multiline = true});
  o.approved = f.boolean("approved");
  return o;
}

commissions::Filter filter(RequestContext& ctx) {
  commissions::Filter c;
  c.from = queryDate(ctx, "from");
  c.to = queryDate(ctx, "to");
  c.status = ctx.query("status");
  // An empty status means no filter. Only the two known words pass; any other text is an error
  // rather than an empty list.
  if (!c.status.empty() && c.status != "pending" && c.status != "approved")
    throw invalidField("status", "The status must be pending or approved.");
  // Off unless asked for with "1" or "true", the opposite default of include_paid for overtime.
  c.unpaidOnly = ctx.query("unpaid_only") == "1" || ctx.query("unpaid_only") == "true";
  return c;
}

// Shared by create and update like readOvertime, with the same duty on the caller to run
// f.check(). The status can be set here too, so an entry can become approved or pending through an
// ordinary update.
commissions::Fields readCommission(RequestContext& ctx, FieldReader& f) {
  commissions::Fields c;
  c.date = f.date(f.has("date") ? "date" : "entry_date");
  // Held in cents: 1250.5 becomes 125050. The lower limit of 1 refuses zero and negative amounts.
  c.amountCents = readHundredths(ctx, f, "amount", 1, pay_bounds::kMaxAmountCents,
                                 "The amount must be above zero and at most R 100 000 000.00.");
  c.description = f.text("description", {.maxLength = 2000, .multiline = true});
  c.status = f.oneOf("status", {"pending", "approved"});
  return c;
}

// Runs work with the employee named in the path. The lookup and the work share one session, so a
// failed lookup stops the request before work is called. Callers must pass write as true when work
// changes anything, since it alone decides between a store read and a store write.
template <class Work>
void withEmployee(RequestContext& ctx, bool write, const char* message, int status, Work work) {
  auto run = [&](soci::session& sql) { return work(sql, employeeAt(sql, ctx)); };
  json reply = write ? ctx.app.store->write(run) : ctx.app.store->read(run);
  // Reached only when the store call returned normally; an exception from the lookup or the work
  // leaves no success reply.
  ctx.ok(reply, message, status);
}

}  // namespace

void registerPayrollEntryRoutes(RouteTable& routes) {
  const std::string ot = "/portfolios/{portfolio}/employees/{employee}/overtime";
  routes.portfolio("GET", ot, "Overtime.read", [](RequestContext& ctx) {
    // Read before withEmployee, so a badly written date is refused without opening the database.
    auto p = period(ctx);
    withEmployee(ctx, false, "Overtime retrieved", 200,
                 [&](soci::session& sql, const employees::Employee& e) { return overtime::list(sql, e, p); });
  });
  routes.portfolio("GET", ot + "/summary", "Overtime.read", [](RequestContext& ctx) {
    auto p = period(ctx);
    withEmployee(ctx, false, "Overtime summary retrieved", 200,
                 [&](soci::session& sql, const employees::Employee& e) { return overtime::summary(sql, e, p); });
  });
  routes.portfolio("POST", ot, "Overtime.create",
                   [](RequestContext& ctx) {
                     // Comes before the body is read, so a problem with the employee is reported
                     // ahead of any field errors. withEmployee still looks the employee up again
                     // in the session that does the writing.
                     requireEmployee(ctx);
                     FieldReader f(ctx);
                     auto fields = readOvertime(ctx, f);
                     f.check();
                     withEmployee(ctx, true, "Overtime logged", 201,
                                  [&](soci::session& sql, const employees::Employee& e) {
                                    return json{{"entry", overtime::create(sql, e, fields)}};
                                  });
                   },
                   {{"date", "2025-03-14"}, {"hours", 2.5}, {"rate_mode", "multiplier"}, {"rate_value", 1.5}});
  // PATCH and PUT share this handler, so PUT is no full replacement of its own: a field left out
  // reaches the domain as unset under either verb.
  auto updateOvertime = [](RequestContext& ctx) {
    auto id = ctx.idParam("entry");
    requireEmployee(ctx);
    FieldReader f(ctx);
    auto fields = readOvertime(ctx, f);
    f.check();
    withEmployee(ctx, true, "Overtime updated", 200, [&](soci::session& sql, const employees::Employee& e) {
      return json{{"entry", overtime::update(sql, e, id, fields)}};
    });
  };
  routes.portfolio("PATCH", ot + "/{entry}", "Overtime.update", updateOvertime);
  routes.portfolio("PUT", ot + "/{entry}", "Overtime.update", updateOvertime);
  routes.portfolio("POST", ot + "/{entry}/approve", "Overtime.approve", [](RequestContext& ctx) {
    auto id = ctx.idParam("entry");
    requireEmployee(ctx);
    FieldReader f(ctx);
    auto approved = f.boolean("approved");
    f.check();
    withEmployee(ctx, true, "Overtime updated", 200, [&](soci::session& sql, const employees::Employee& e) {
      // With no value sent, the entry is approved. Sending "approved" as false withdraws the
      // approval through the same path.
      return json{{"entry", overtime::setApproved(sql, e, id, approved.value_or(true))}};
    });
  });
  routes.portfolio("DELETE", ot + "/{entry}", "Overtime.delete", [](RequestContext& ctx) {
    auto id = ctx.idParam("entry");
    // There is no body to check first, so the employee lookup inside withEmployee is enough and
    // requireEmployee is not called.
    withEmployee(ctx, true, "Overtime deleted", 200, [&](soci::session& sql, const employees::Employee& e) {
      overtime::remove(sql, e, id);
      // Nothing is left to show after a delete, so the reply carries null as its data.
      return json(nullptr);
    });
  });

  const std::string cm = "/portfolios/{portfolio}/employees/{employee}/commissions";
  routes.portfolio("GET", cm, "Commission.read", [](RequestContext& ctx) {
    // As with the overtime period, a wrong date or status is refused before the database is
    // opened.
    auto c = filter(ctx);
    withEmployee(ctx, false, "Commissions retrieved", 200,
                 [&](soci::session& sql, const employees::Employee& e) { return commissions::list(sql, e, c); });
  });
  routes.portfolio("GET", cm + "/summary", "Commission.read", [](RequestContext& ctx) {
    auto c = filter(ctx);
    withEmployee(ctx, false, "Commission summary retrieved", 200,
                 [&](soci::session& sql, const employees::Employee& e) { return commissions::summary(sql, e, c); });
  });
  routes.portfolio("POST", cm, "Commission.create",
                   [](RequestContext& ctx) {
                     requireEmployee(ctx);
                     FieldReader f(ctx);
                     auto fields = readCommission(ctx, f);
                     f.check();
                     withEmployee(ctx, true, "Commission logged", 201,
                                  [&](soci::session& sql, const employees::Employee& e) {
                                    return json{{"entry", commissions::create(sql, e, fields)}};
                                  });
                   },
                   {{"amount", 1250.5}, {"description", "March sales"}, {"date", "2025-03-31"}});
  // Serves PATCH and PUT alike, as updateOvertime does.
  auto updateCommission = [](RequestContext& ctx) {
    auto id = ctx.idParam("entry");
    requireEmployee(ctx);
    FieldReader f(ctx);
    auto fields = readCommission(ctx, f);
    f.check();
    withEmployee(ctx, true, "Commission updated", 200, [&](soci::session& sql, const employees::Employee& e) {
      return json{{"entry", commissions::update(sql, e, id, fields)}};
    });
  };
  routes.portfolio("PATCH", cm + "/{entry}", "Commission.update", updateCommission);
  routes.portfolio("PUT", cm + "/{entry}", "Commission.update", updateCommission);
  // Unlike overtime approval this takes no body and can only approve. Setting an entry back to
  // pending goes through the update route.
  routes.portfolio("POST", cm + "/{entry}/approve", "Commission.approve", [](RequestContext& ctx) {
    auto id = ctx.idParam("entry");
    withEmployee(ctx, true, "Commission approved", 200, [&](soci::session& sql, const employees::Employee& e) {
      return json{{"entry", commissions::approve(sql, e, id)}};
    });
  });
  routes.portfolio("DELETE", cm + "/{entry}", "Commission.delete", [](RequestContext& ctx) {
    auto id = ctx.idParam("entry");
    withEmployee(ctx, true, "Commission deleted", 200, [&](soci::session& sql, const employees::Employee& e) {
      commissions::remove(sql, e, id);
      return json(nullptr);
    });
  });
}

}  // namespace vessra
