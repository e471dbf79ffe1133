/*
 * Runs each register function listed under each family that families() returns, in order.
 */
#include "routes/routes.hpp"

#include "families.hpp"

namespace vessra {

void registerAllRoutes(RouteTable& routes) {
  for (const auto& family : families())
    for (auto registerRoutes : family.routes) registerRoutes(routes);
}

}  // namespace vessra
