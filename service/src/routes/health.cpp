/*
 * Answers a public health request by pinging the database once; a failed ping gives 503, with the
 * same data block naming the status and the kind of database.
 */
#include "app.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"

namespace vessra {

void registerHealthRoutes(RouteTable& routes) {
  routes.publicRoute("GET", "/health", [](RequestContext& ctx) {
    bool up = ctx.app.store->ping();
    json data = {{"status", up ? "ok" : "unavailable"},
                 {"database", ctx.app.store->isPostgres() ? "postgresql" : "sqlite"}};
    if (up) ctx.ok(data, "Service is running");
    else ctx.reply(503, {{"success", false}, {"message", "Database unreachable"}, {"data", data}, {"errors", nullptr}});
  });
}

}  // namespace vessra
